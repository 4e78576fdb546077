#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace quorvel {

// The program's one instance on the session bus: the first start owns the application id's bus
// name and answers org.freedesktop.Application there; a later start hands its addresses to it and
// ends. Without a session bus every start runs on its own, as before.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Role {
        First,  // this start owns the name (or there is no bus): it runs the program
        Handed, // another instance runs and took the addresses: this start ends
    };

    // Takes the name, or gives `addresses` to the instance that has it. `busName` and `objectPath`
    // default to the application id's.
    [[nodiscard]] Role claim(const QStringList &addresses);
    void setBusName(const QString &busName) { m_busName = busName; }
    [[nodiscard]] QString busName() const { return m_busName; }
    [[nodiscard]] static QString objectPath();
    // Whether this start owns the name.
    [[nodiscard]] bool owning() const { return m_owning; }

public Q_SLOTS:
    // org.freedesktop.Application, as desktops and other starts call it.
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData);
    Q_SCRIPTABLE void ActivateAction(const QString &name, const QVariantList &parameter,
                                     const QVariantMap &platformData);

Q_SIGNALS:
    // Bring the window to the front (`activationToken` lets a Wayland compositor allow it).
    void activationRequested(const QString &activationToken);
    // Open these addresses, after bringing the window to the front.
    void openRequested(const QStringList &addresses);

private:
    void noteActivationToken(const QVariantMap &platformData);

    QString m_busName;
    bool m_owning = false;
};

// What a start passes so that the running window may take the focus: the token the desktop gave it.
[[nodiscard]] QVariantMap activationPlatformData();

} // namespace quorvel
