#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

namespace quorvel {

class ChangeQueue;
class SyncScheduler;
struct DrainResult;

// What the notifications ask of the rest of the program.
struct NotificationHooks {
    // Whether the user is looking at the window: then the board's own strip says it.
    std::function<bool()> windowActive;
    // Whether the demo board is open: its changes never leave the computer.
    std::function<bool()> demo;
    // A board's title by its id (empty when unknown).
    std::function<QString(const QString &projectId)> boardTitle;
};

// Tells the desktop (org.freedesktop.Notifications on the session bus) when replaying the queue
// leaves Changes that could not sync or are in conflict and the window is not in front: one
// notification per drain, whose action opens the review of that board.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    DesktopNotifications(ChangeQueue *queue, SyncScheduler *scheduler, NotificationHooks hooks,
                         QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

Q_SIGNALS:
    // The user asked to see the Changes of this board that could not sync.
    void reviewRequested(const QString &projectId);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void drainStarted();
    void drainFinished(const DrainResult &result);
    [[nodiscard]] QSet<QString> problemIds() const;
    void send(const QString &projectId, const QString &summary, const QString &body);

    QPointer<ChangeQueue> m_queue;
    NotificationHooks m_hooks;
    QDBusConnection m_bus;
    QSet<QString> m_problemsBefore;
    QHash<uint, QString> m_shown; // notification id -> board id
    bool m_bodyMarkup = true;     // until the server says otherwise, escape
};

} // namespace quorvel
