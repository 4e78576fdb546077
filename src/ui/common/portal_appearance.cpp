/*
 * Follows the desktop's colour-scheme and animation settings through the freedesktop settings
 * portal on the session bus, and keeps each as an optional that stays empty until known. start()
 * subscribes to SettingChanged, then awaits two Read calls one after the other. Both the live
 * signal and the read replies go through applySetting, which unwraps nested variants, maps the
 * value and emits changed only when the stored value actually changes. Settings outside the two
 * keys are ignored.
 */
#include "portal_appearance.h"

#include <QCoroDBusPendingCall>
#include <QCoroDBusPendingReply>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QPointer>

namespace quorvel {

namespace {
const auto kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const auto kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const auto kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const auto kAppearance = QStringLiteral("org.freedesktop.appearance");
const auto kColorScheme = QStringLiteral("color-scheme");
const auto kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const auto kEnableAnimations = QStringLiteral("enable-animations");

// The portal wraps values in one or two variants depending on its version; peel them all.
QVariant unwrap(QVariant value)
{
    // Peels one layer per pass, so variant(variant(uint 1)) ends as uint 1; a value with no
    // wrapper is returned as it is.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

PortalAppearance::PortalAppearance(QObject *parent) : AppearanceSource(parent) {}

QCoro::Task<> PortalAppearance::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no session bus, nothing is subscribed and both optionals stay empty, so the Theme falls
    // back to its own rules.
    if (!bus.isConnected())
        co_return;
    // Subscribing before reading means a change that arrives while a Read is still pending is
    // still delivered.
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // The object may be destroyed while suspended; the QPointer turns null and the second read is
    // skipped.
    QPointer<PortalAppearance> self(this);
    co_await readOne(kAppearance, kColorScheme);
    if (!self)
        co_return;
    co_await readOne(kGnomeInterface, kEnableAnimations);
}

// Parameters are taken by value so the coroutine frame owns them; references could dangle after
// the first suspension.
QCoro::Task<> PortalAppearance::readOne(QString nameSpace, QString key)
{
    QPointer<PortalAppearance> self(this);
    // "Read" exists in every version of the portal; its answer is a variant inside a variant.
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    call << nameSpace << key;
    // A 2000 ms timeout. A timeout, a missing portal or an unknown key all give an error reply,
    // which leaves the value unset.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 2000);
    QDBusPendingReply<QDBusVariant> reply = co_await pending;
    // Checked after resuming, because the object may have been destroyed while waiting for the
    // reply.
    if (!self || reply.isError())
        co_return;
    applySetting(nameSpace, key, reply.value().variant());
}

void PortalAppearance::onSettingChanged(const QString &nameSpace, const QString &key,
                                        const QDBusVariant &value)
{
    applySetting(nameSpace, key, value.variant());
}

void PortalAppearance::applySetting(const QString &nameSpace, const QString &key, const QVariant &value)
{
    const QVariant plain = unwrap(value);
    if (nameSpace == kAppearance && key == kColorScheme) {
        // 0: no preference, 1: prefer dark, 2: prefer light.
        const uint scheme = plain.toUInt();
        // 1 gives dark, 2 gives light, and 0 or any other number gives nullopt, so the Theme falls
        // back to the palette.
        const std::optional<bool> dark = scheme == 1   ? std::optional(true)
                                         : scheme == 2 ? std::optional(false)
                                                       : std::nullopt;
        // Repeated signals with the same value emit nothing.
        if (dark != m_dark) {
            m_dark = dark;
            Q_EMIT changed();
        }
    } else if (nameSpace == kGnomeInterface && key == kEnableAnimations) {
        // Any reply makes this non-empty, so once read the animation setting is never unknown
        // again.
        const std::optional<bool> animations = plain.toBool();
        if (animations != m_animations) {
            m_animations = animations;
            Q_EMIT changed();
        }
    }
}

} // namespace quorvel
