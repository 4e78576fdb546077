/*
 * Drives the real QML interface offscreen for UI tests. The constructor builds the program's
 * facilities once: a fake token keyring, a store in a temporary folder, and a link opener that
 * records URLs instead of opening them. start() joins them with the fake GitHub's base URL in a
 * new QML engine and waits for the window; tests then find visible items by object name, read
 * visible texts, and click and type through QTest. restart() drops the engine, flushes store
 * writes and rebuilds only the store, so state comes back from disk. The engine must always go
 * before the facilities it uses.
 */
#include "ui_harness.h"

#include "board/query_clock.h"
#include "github/connectivity_monitor.h"
#include "shell/command_bridge.h"
#include "shell/external_links.h"
#include "shell/facilities.h"
#include "shell/http_facility.h"
#include "shell/key_value_store.h"
#include "state/local_storage.h"
#include "ui/common/portal_appearance.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/interface_setup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QTest>

namespace quorvel {

// Every call is counted, rejected ones included. The stored token is trimmed, so "  abc " becomes
// "abc". A rejection throws before the assignment and leaves the earlier token in place.
void FakeTokenCommands::setPat(const QString &value)
{
    ++calls;
    if (value.trimmed() == QLatin1String("quorvel-demo-board"))
        throw CommandError(QStringLiteral("That's not a GitHub token."));
    token = value.trimmed();
}

namespace {

// Depth-first, pruning invisible subtrees: a hidden parent hides every descendant, so no match
// beneath it is returned. The first match in child order wins.
QQuickItem *findVisible(QQuickItem *item, const QString &objectName)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisible(child, objectName))
            return found;
    }
    return nullptr;
}

// Items with zero opacity are skipped together with their children, since nothing under them can
// be seen. Texts are appended in depth-first child order.
void collectTexts(QQuickItem *item, QStringList &texts)
{
    if (!item || !item->isVisible() || item->opacity() <= 0)
        return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextInput"))
        texts.append(item->property("text").toString());
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

} // namespace

UiHarness::UiHarness() : m_storage(std::make_shared<MemoryLocalStorage>())
{
    m_github.start(0);
    m_facilities = std::make_unique<Facilities>();
    m_facilities->store = std::make_unique<KeyValueStoreFacility>(m_dir.path());
    m_facilities->http = std::make_unique<HttpFacility>(new QNetworkAccessManager);
    // Reporting success without opening anything lets tests check openedLinks() with no browser.
    m_facilities->links = std::make_unique<ExternalLinkOpener>([this](const QUrl &url) {
        m_opened.append(url.toString(QUrl::FullyEncoded));
        return true;
    });
    m_facilities->linkHandler = std::make_unique<ExternalLinks>(*m_facilities->links);
    // The raw pointer is taken before ownership moves into the facilities, so tokens() can reach
    // the fake's fields for as long as the facilities keep it.
    auto tokens = std::make_unique<FakeTokenCommands>();
    m_tokens = tokens.get();
    m_facilities->tokens = std::move(tokens);
    // The bridge takes the token commands by reference, so it is built only after they are in
    // place.
    m_facilities->commands = std::make_unique<CommandBridge>(*m_facilities->tokens);
}

UiHarness::~UiHarness()
{
    // The engine goes first so the interface can't queue more writes; the wait then lets pending
    // store files land before the temporary folder is removed.
    m_engine.reset();
    if (m_facilities && m_facilities->store)
        m_facilities->store->waitForWrites();
}

ManualQueryClock &UiHarness::useManualClock()
{
    // Created once; later calls return the same clock. start() copies it into the options, so it
    // takes effect from the next start.
    if (!m_clock)
        m_clock = std::make_shared<ManualQueryClock>(QDateTime::currentMSecsSinceEpoch());
    return *m_clock;
}

bool UiHarness::start(bool online)
{
    const QUrl base = m_github.baseUrl();
    // Set before the engine exists, so anything reading it during setup already sees the fake
    // server.
    qputenv("QUORVEL_DEV_API_URL", base.toString().toUtf8());
    m_engine = std::make_unique<QQmlApplicationEngine>();
    InterfaceOptions options;
    options.localStorage = m_storage;
    options.apiBase = base;
    // Not following the host's appearance or network keeps the host's settings from changing what
    // tests see.
    options.followDesktopAppearance = false;
    options.followSystemNetwork = false;
    options.clock = m_clock;
    m_ui = setupInterface(*m_engine, *m_facilities, options);
    // Set before the QML loads, so the first frame already counts as offline.
    if (!online)
        m_ui->connectivity()->setSimulateOffline(true);
    m_engine->load(QUrl(QLatin1String(kMainQmlUrl)));
    // A failed load leaves no root objects.
    if (m_engine->rootObjects().isEmpty())
        return false;
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    if (!m_window)
        return false;
    // For looking at pictures only: the dark scheme and another window size.
    if (qEnvironmentVariableIsSet("QUORVEL_UI_SHOTS_DARK"))
        m_ui->appearance()->applySetting(QStringLiteral("org.freedesktop.appearance"),
                                         QStringLiteral("color-scheme"), 1u);
    // "1280x800" splits into two parts and resizes the window to 1280 by 800; any other shape
    // leaves the size alone.
    const QStringList size = qEnvironmentVariable("QUORVEL_UI_SHOTS_SIZE").split(QLatin1Char('x'));
    if (size.size() == 2)
        m_window->resize(size[0].toInt(), size[1].toInt());
    return QTest::qWaitForWindowExposed(m_window);
}

bool UiHarness::restart(bool online)
{
    // Cleared before the engine goes, so nothing reaches the torn-down window or interface.
    m_window = nullptr;
    m_ui = nullptr;
    m_engine.reset();
    // Flushing first lets the new store facility read everything the old one wrote.
    m_facilities->store->waitForWrites();
    // A new store facility reads the files afresh, as a new process would.
    m_facilities->store = std::make_unique<KeyValueStoreFacility>(m_dir.path());
    return start(online);
}

void UiHarness::shot(const QString &name) const
{
    const QString dir = qEnvironmentVariable("QUORVEL_UI_SHOTS");
    if (dir.isEmpty() || !m_window)
        return;
    // mkpath creates nested folders and succeeds when they already exist.
    QDir().mkpath(dir);
    m_window->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

QString UiHarness::screen() const
{
    return m_ui ? m_ui->shell()->screen() : QString();
}

QQuickItem *UiHarness::item(const QString &objectName) const
{
    return m_window ? findVisible(m_window->contentItem(), objectName) : nullptr;
}

QStringList UiHarness::texts() const
{
    QStringList list;
    if (m_window)
        collectTexts(m_window->contentItem(), list);
    return list;
}

bool UiHarness::shows(const QString &text) const
{
    return texts().contains(text);
}

bool UiHarness::click(const QString &objectName)
{
    QQuickItem *target = item(objectName);
    // The warning lists at most the first 8 visible texts, to keep failure output short.
    if (!target || !target->isEnabled()) {
        qWarning("click: %s is %s (screen %s; shown: %s)", qPrintable(objectName),
                 target ? "disabled" : "not shown", qPrintable(screen()),
                 qPrintable(texts().mid(0, 8).join(QLatin1Char('|'))));
        return false;
    }
    // A page that slides in or a list that is still laid out moves its items: a press aimed at
    // where the item was would land on its neighbour. Wait until it stands still, as a user does.
    QPointer<QQuickItem> guard(target);
    // Reads the origin if the item was destroyed during the wait.
    const auto centreOf = [&guard] {
        return guard ? guard->mapToScene(QPointF(guard->width() / 2, guard->height() / 2)) : QPointF();
    };
    QPointF centre = centreOf();
    // Polls every 25 ms, up to 80 times (about two seconds), until two readings match. If the item
    // never settles, the last position is used.
    for (int i = 0; i < 80; ++i) {
        QTest::qWait(25);
        const QPointF now = centreOf();
        if (now == centre)
            break;
        centre = now;
    }
    if (!guard || !guard->isVisible() || !guard->isEnabled()) {
        qWarning("click: %s went away before it could be pressed", qPrintable(objectName));
        return false;
    }
    // The centre is rounded to whole pixels.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool UiHarness::clickWhenShown(const QString &objectName, int timeoutMs)
{
    (void)QTest::qWaitFor(
        [&] {
            QQuickItem *target = item(objectName);
            return target && target->isEnabled();
        },
        timeoutMs);
    // The wait's result is ignored: click() makes the final check and warns when the item never
    // appeared or stayed disabled.
    return click(objectName);
}

void UiHarness::type(const QString &text)
{
    // QChar::toLatin1 gives 0 for characters outside Latin-1, so only Latin-1 text types as
    // written.
    for (const QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
}

void UiHarness::key(Qt::Key key)
{
    QTest::keyClick(m_window, key);
}

QByteArray UiHarness::storeFile(const QString &name) const
{
    // A missing or unreadable file yields an empty array.
    m_facilities->store->waitForWrites();
    QFile file(m_dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace quorvel
