#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace quorvel {

class AddressOpener;
class DesktopNotifications;
class Interface;
class SingleInstance;

// The program among the desktop's others: addresses from its command line and from later starts
// are opened in its window, which comes to the front when asked; Changes that could not sync
// while the window was away are announced to the desktop.
class DesktopSession : public QObject {
    Q_OBJECT
public:
    // `instance` may be null (no session bus, or a test that only opens addresses).
    DesktopSession(Interface *ui, QQmlEngine *engine, QQuickWindow *window, SingleInstance *instance,
                   QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~DesktopSession() override;

    void open(const QStringList &addresses);
    void bringToFront(const QString &activationToken = {});
    // Selects the board and opens its list of Changes that could not sync.
    void openReview(const QString &projectId);

    [[nodiscard]] AddressOpener *opener() const { return m_opener; }
    [[nodiscard]] DesktopNotifications *notifications() const { return m_notifications; }
    // What the window says about the last address it could not open (empty once dismissed).
    [[nodiscard]] QString notice() const;

private:
    void say(const QString &text);
    void expandReview(int attemptsLeft);

    QPointer<Interface> m_ui;
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    AddressOpener *m_opener = nullptr;
    DesktopNotifications *m_notifications = nullptr;
    QPointer<QQuickItem> m_notice;
};

} // namespace quorvel
