/*
 * Joins the running window to the desktop. Addresses from this start or from a later start go to
 * an `AddressOpener`, whose messages appear in a notice item built from QML on first use.
 * Notifications about unsynced Changes get hooks that read the window's focus, the demo mode and
 * the cached board list. A review request raises the window, selects the board and shows the board
 * view. It then polls the item tree until the board's strips exist and opens their list of
 * problems.
 */
#include "app/desktop_session.h"

#include "board/board_queries.h"
#include "board/query_cache.h"
#include "board/query_kinds.h"
#include "app/address_opener.h"
#include "app/desktop_notifications.h"
#include "app/single_instance.h"
#include "state/selection_state.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/sidebar_model.h"
#include "ui/shell/interface_setup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace quorvel {

namespace {

constexpr auto kNoticeUrl = "qrc:/Quorvel/Desktop/AddressNotice.qml";
// The board view is made a moment after its board is selected; its review strip is looked for
// this often, for up to five seconds.
constexpr int kReviewPollMs = 100;
constexpr int kReviewPolls = 50;

// Returns `nullopt` when the board list is not in the cache yet or holds no board with this id.
std::optional<Project> boardById(QueryCache *cache, const QString &projectId)
{
    const auto list = cache->dataAs<BoardList>(query_keys::boards());
    if (!list)
        return std::nullopt;
    for (const Board &board : list->boards)
        if (board.project.id == projectId)
            return board.project;
    return std::nullopt;
}

// The board's strips, which keep whether the list of Changes that could not sync is open.
QQuickItem *boardStrips(QQuickWindow *window)
{
    // Searches depth first with an explicit stack and returns the first visible item that declares
    // `problemsExpanded`. The children of hidden items are still searched.
    QList<QQuickItem *> todo{window->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeLast();
        if (item->isVisible() && item->metaObject()->indexOfProperty("problemsExpanded") >= 0)
            return item;
        todo.append(item->childItems());
    }
    return nullptr;
}

} // namespace

DesktopSession::DesktopSession(Interface *ui, QQmlEngine *engine, QQuickWindow *window,
                               SingleInstance *instance, QDBusConnection bus, QObject *parent)
    : QObject(parent), m_ui(ui), m_engine(engine), m_window(window)
{
    m_opener = new AddressOpener(
        ui->cache(), ui->selection(), ui->board(), [this](const QString &text) { say(text); }, this);
    m_opener->setBoardAddress(ui->sidebar()->boardAddress());

    NotificationHooks hooks;
    hooks.windowActive = [this] { return m_window && m_window->isActive(); };
    hooks.demo = [this] { return m_ui && m_ui->shell()->demoMode(); };
    // When the board is not in the user's list, the title falls back to the selected board, if it
    // has this id.
    hooks.boardTitle = [this](const QString &projectId) {
        if (!m_ui)
            return QString();
        const auto project = boardById(m_ui->cache(), projectId);
        if (project)
            return project->title;
        const auto &selected = m_ui->selection()->state().selectedProject;
        return selected && selected->id == projectId ? selected->title : QString();
    };
    m_notifications = new DesktopNotifications(ui->queue(), ui->scheduler(), hooks, std::move(bus), this);
    connect(m_notifications, &DesktopNotifications::reviewRequested, this, &DesktopSession::openReview);

    // Without an instance, only the addresses of this start are ever opened.
    if (instance) {
        connect(instance, &SingleInstance::activationRequested, this, &DesktopSession::bringToFront);
        connect(instance, &SingleInstance::openRequested, this, &DesktopSession::open);
    }
}

DesktopSession::~DesktopSession()
{
    // The notice is given only a visual parent, not a QObject owner, so the session deletes it
    // here.
    delete m_notice;
}

void DesktopSession::open(const QStringList &addresses)
{
    for (const QString &address : addresses)
        m_opener->open(address);
}

void DesktopSession::bringToFront(const QString &activationToken)
{
    if (!m_window)
        return;
    // On Wayland the compositor lets a window take the focus only with the token of the start
    // that asked for it.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    // Only the minimized flag is cleared, so a maximized or fullscreen state is kept.
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void DesktopSession::openReview(const QString &projectId)
{
    bringToFront();
    if (!m_ui)
        return;
    SelectionState *selection = m_ui->selection();
    // An empty id (a notification covering several boards) or an id missing from the cached list
    // keeps the current board.
    if (!projectId.isEmpty() && selection->selectedProjectId() != projectId) {
        if (const auto project = boardById(m_ui->cache(), projectId))
            selection->setSelectedProject(*project);
    }
    selection->setActiveView(ActiveView::Board);
    expandReview(kReviewPolls);
}

void DesktopSession::expandReview(int attemptsLeft)
{
    if (!m_window || attemptsLeft <= 0)
        return;
    if (QQuickItem *strips = boardStrips(m_window)) {
        strips->setProperty("problemsExpanded", true);
        return;
    }
    // Each retry has one attempt fewer. When the attempts run out, the list simply stays closed.
    // The timer is bound to the session, so retries stop if it is destroyed.
    QTimer::singleShot(kReviewPollMs, this, [this, attemptsLeft] { expandReview(attemptsLeft - 1); });
}

QString DesktopSession::notice() const
{
    // Empty until something has been said.
    return m_notice ? m_notice->property("text").toString() : QString();
}

void DesktopSession::say(const QString &text)
{
    // The notice is made on the first message. If creating it fails, the message is dropped after
    // a warning, and the next message tries again.
    if (!m_notice && m_engine && m_window) {
        QQmlComponent component(m_engine, QUrl(QLatin1String(kNoticeUrl)));
        auto *item = qobject_cast<QQuickItem *>(component.create());
        if (!item) {
            qWarning("Quorvel: %s", qPrintable(component.errorString()));
            return;
        }
        item->setParentItem(m_window->contentItem());
        m_notice = item;
    }
    if (m_notice)
        m_notice->setProperty("text", text);
}

} // namespace quorvel
