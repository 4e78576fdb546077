/*
 * Posts one desktop notification over D-Bus for each sync drain that leaves new conflicting or
 * failed Changes, but only while the window is not active and the demo board is not open.
 * `drainStarted` records the ids of the problem Changes already in the queue. `drainFinished`
 * compares the queue with that record and writes a summary plus a short body, and `send` calls
 * `Notify` without waiting. Each reply stores the notification id with its board id. An action on
 * one of those ids emits `reviewRequested`, and a close removes the id.
 */
#include "app/desktop_notifications.h"

#include "changes/change_queue.h"
#include "changes/sync_scheduler.h"
#include "shell/app_paths.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quorvel {

namespace {

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
constexpr auto kReviewAction = "review";
constexpr auto kDefaultAction = "default"; // a click on the notification itself
// At most this many Changes are named in a body. Any further ones are counted in a single closing
// line.
constexpr int kListedChanges = 3;

// Only these two states count as problems. No other state of a Change ever leads to a
// notification.
bool isProblem(const Change &change)
{
    return change.state == ChangeState::Conflict || change.state == ChangeState::Failed;
}

} // namespace

DesktopNotifications::DesktopNotifications(ChangeQueue *queue, SyncScheduler *scheduler,
                                           NotificationHooks hooks, QDBusConnection bus, QObject *parent)
    : QObject(parent), m_queue(queue), m_hooks(std::move(hooks)), m_bus(std::move(bus))
{
    // Only the switch to running marks the start of a drain. The end of a drain is handled by
    // `drainFinished`.
    connect(scheduler, &SyncScheduler::runningChanged, this, [this](bool running) {
        if (running)
            drainStarted();
    });
    connect(scheduler, &SyncScheduler::drainFinished, this, &DesktopNotifications::drainFinished);
    // With no bus connection nothing is subscribed, and `send` returns at once, so no
    // notifications appear.
    if (m_bus.isConnected()) {
        // These subscriptions receive the signals of every notification at this path, not only
        // ours. The slot signatures must match the D-Bus arguments: (uint, string) and (uint,
        // uint).
        m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                      QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                      QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
        // A server that reads markup in bodies must get GitHub's titles escaped; others show them as they
        // are.
        const QDBusMessage ask =
            QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                           QLatin1String(kInterface), QStringLiteral("GetCapabilities"));
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            const QDBusPendingReply<QStringList> reply = *w;
            // An error reply also sets this to false, so bodies are then sent unescaped. Until any
            // reply arrives, bodies are escaped.
            m_bodyMarkup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
            w->deleteLater();
        });
    }
}

// Returns the ids of the Changes now in the queue that are in conflict or failed. The set is empty
// once the queue is gone.
QSet<QString> DesktopNotifications::problemIds() const
{
    QSet<QString> ids;
    if (m_queue)
        for (const Change &change : m_queue->getOps())
            if (isProblem(change))
                ids.insert(change.id);
    return ids;
}

void DesktopNotifications::drainStarted()
{
    // Only what this drain newly stopped is news: a conflict already shown stays quiet.
    m_problemsBefore = problemIds();
}

void DesktopNotifications::drainFinished(const DrainResult &)
{
    // An early return leaves the record from `drainStarted` in place. Problems that arise while
    // the window is active therefore count as old once the next drain takes its record.
    if (!m_queue || (m_hooks.windowActive && m_hooks.windowActive()) || (m_hooks.demo && m_hooks.demo()))
        return;
    QList<Change> fresh;
    for (const Change &change : m_queue->getOps())
        if (isProblem(change) && !m_problemsBefore.contains(change.id))
            fresh.append(change);
    // Taking the record again here means a second finish without a new start does not announce the
    // same Changes twice.
    m_problemsBefore = problemIds();
    if (fresh.isEmpty())
        return;

    const QString projectId = fresh.constFirst().projectId;
    // The board's title is used only when every fresh Change belongs to one board. For example,
    // two Changes on board A and one on board B give "3 changes couldn't sync to GitHub", and
    // `send` gets an empty board id.
    const bool oneBoard =
        std::all_of(fresh.cbegin(), fresh.cend(), [&](const Change &c) { return c.projectId == projectId; });
    QString board = oneBoard && m_hooks.boardTitle ? m_hooks.boardTitle(projectId) : QString();
    if (board.isEmpty())
        board = QStringLiteral("GitHub");
    const int n = int(fresh.size());
    const QString summary = n == 1 ? tr("1 change couldn't sync to %1").arg(board)
                                   : tr("%n changes couldn't sync to %1", nullptr, n).arg(board);
    QStringList lines;
    // Each line is the card's title, followed by ": " and the message when one is given. With five
    // fresh Changes this gives three lines plus "and 2 more".
    for (const Change &change : fresh.mid(0, kListedChanges)) {
        const QString why = change.message.value_or(QString());
        lines << (why.isEmpty() ? change.cardTitle : tr("%1: %2").arg(change.cardTitle, why));
    }
    if (n > kListedChanges)
        lines << tr("and %n more", nullptr, n - kListedChanges);
    send(oneBoard ? projectId : QString(), summary, lines.join(QLatin1Char('\n')));
}

void DesktopNotifications::send(const QString &projectId, const QString &summary, const QString &body)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    // Keys and labels alternate in this list. A click on the body ("default") and the Review
    // button lead to the same review.
    const QStringList actions{QLatin1String(kDefaultAction), tr("Review"), QLatin1String(kReviewAction),
                              tr("Review")};
    // A card's title is GitHub's data and may look like markup.
    const QString plainBody = m_bodyMarkup ? body.toHtmlEscaped() : body;
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QLatin1String(kAppId)},
                            {QStringLiteral("category"), QStringLiteral("transfer.error")}};
    // These are `Notify`'s arguments in order. A replaced id of 0 asks for a new notification, and
    // a timeout of -1 leaves the expiry to the server.
    call << QLatin1String(kProductName) << uint(0) << QLatin1String(kAppId) << summary << plainBody << actions
         << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, projectId](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        // Only a successful reply records the id. A notification whose reply failed cannot open a
        // review.
        if (!reply.isError())
            m_shown.insert(reply.value(), projectId);
        w->deleteLater();
    });
}

void DesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.cend())
        return; // another program's notification
    if (actionKey == QLatin1String(kReviewAction) || actionKey == QLatin1String(kDefaultAction))
        Q_EMIT reviewRequested(*shown);
}

void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    m_shown.remove(id);
}

} // namespace quorvel
