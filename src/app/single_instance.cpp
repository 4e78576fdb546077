#include "app/single_instance.h"

#include "shell/app_paths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace quorvel {

namespace {

constexpr auto kApplicationInterface = "org.freedesktop.Application";
// Long enough for a running instance busy loading a board; a hung one must not hold this start.
constexpr int kHandOverTimeoutMs = 5000;

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), m_busName(QLatin1String(kAppId)) {}

SingleInstance::~SingleInstance()
{
    if (!m_owning)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath());
    bus.unregisterService(m_busName);
}

QString SingleInstance::objectPath()
{
    // The id with its dots as slashes, as org.freedesktop.Application asks.
    return QLatin1Char('/') + QString::fromLatin1(kAppId).replace(QLatin1Char('.'), QLatin1Char('/'));
}

SingleInstance::Role SingleInstance::claim(const QStringList &addresses)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Role::First;
    if (!bus.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots))
        return Role::First;
    // Taking the name is what decides, atomically on the bus: two starts at once cannot both win.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(m_busName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owning = true;
        return Role::First;
    }
    bus.unregisterObject(objectPath());
    if (!reply.isValid())
        return Role::First; // a bus that will not say: run on our own rather than not at all

    QDBusMessage call =
        addresses.isEmpty()
            ? QDBusMessage::createMethodCall(m_busName, objectPath(), QLatin1String(kApplicationInterface),
                                             QStringLiteral("Activate"))
            : QDBusMessage::createMethodCall(m_busName, objectPath(), QLatin1String(kApplicationInterface),
                                             QStringLiteral("Open"));
    if (addresses.isEmpty())
        call << activationPlatformData();
    else
        call << addresses << activationPlatformData();
    const QDBusMessage answer = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        // The owner does not answer (hung, or another program under our name): this start runs
        // after all, without the name.
        return Role::First;
    }
    return Role::Handed;
}

void SingleInstance::Activate(const QVariantMap &platformData)
{
    noteActivationToken(platformData);
}

void SingleInstance::Open(const QStringList &uris, const QVariantMap &platformData)
{
    noteActivationToken(platformData);
    Q_EMIT openRequested(uris);
}

void SingleInstance::ActivateAction(const QString &, const QVariantList &, const QVariantMap &platformData)
{
    // No actions are offered; a call still brings the window up.
    noteActivationToken(platformData);
}

void SingleInstance::noteActivationToken(const QVariantMap &platformData)
{
    QString token = platformData.value(QStringLiteral("activation-token")).toString();
    if (token.isEmpty())
        token = platformData.value(QStringLiteral("desktop-startup-id")).toString();
    Q_EMIT activationRequested(token);
}

QVariantMap activationPlatformData()
{
    QVariantMap data;
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!wayland.isEmpty())
        data.insert(QStringLiteral("activation-token"), wayland);
    const QString x11 = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (!x11.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), x11);
    return data;
}

} // namespace quorvel
