// The open board refreshing itself while the program runs, wired as the program wires itself: the
// window going out of sight and coming back, and edits waiting in the queue. The query cache's time
// is stepped by the test; GitHub is the fake on loopback and counts what it is asked.
#include "board/query_clock.h"
#include "board_driving.h"
#include "changes/change_queue.h"
#include "github/connectivity_monitor.h"
#include "ui/shell/interface_setup.h"
#include "ui_harness.h"

#include <QQuickWindow>
#include <QTest>

using namespace quorvel;
using namespace quorvel::driving;

namespace {

constexpr qint64 kMinute = 60000;

bool activate(QQuickWindow *window)
{
    window->show();
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

// Starts with a token and the Roadmap board open, its cards on screen and the window in front.
void openInFront(UiHarness &h, const Roadmap &roadmap)
{
    QVERIFY(openRoadmap(h, roadmap, QStringLiteral("ghp_autorefresh_token")));
    QVERIFY(activate(h.window()));
    // Whatever the start asked for has been answered.
    QTest::qWait(300);
}

int itemFetches(UiHarness &h)
{
    return h.server().requestCount(QStringLiteral("GetProjectItems"));
}

} // namespace

class AutoRefreshTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boardIsRefetchedWhenTheUserComesBack_data();
    void boardIsRefetchedWhenTheUserComesBack();
    void queuedEditsHoldRefreshUntilTheyAreSent();
};

void AutoRefreshTest::boardIsRefetchedWhenTheUserComesBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint64>("awayMs");
    // Long enough for the board's five-minute refresh to fall due while nobody can see it.
    QTest::newRow("minimised") << QStringLiteral("minimised") << 6 * kMinute;
    QTest::newRow("hidden") << QStringLiteral("hidden") << 6 * kMinute;
    // Still on screen behind another window: the cards went stale (two minutes), no refresh fell due.
    QTest::newRow("another window in front") << QStringLiteral("inactive") << 3 * kMinute;
}

void AutoRefreshTest::boardIsRefetchedWhenTheUserComesBack()
{
    QFETCH(QString, how);
    QFETCH(qint64, awayMs);
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    ManualQueryClock &clock = h.useManualClock();
    openInFront(h, roadmap);
    const int before = itemFetches(h);

    QQuickWindow other;
    if (how == QLatin1String("minimised")) {
        h.window()->showMinimized();
    } else if (how == QLatin1String("hidden")) {
        h.window()->hide();
    } else {
        other.resize(200, 200);
        QVERIFY(activate(&other));
        QVERIFY(!h.window()->isActive());
    }
    QTest::qWait(100);
    // Time passes away from the window: nothing is asked of GitHub for a board nobody sees.
    clock.advance(awayMs);
    QTest::qWait(500);
    QCOMPARE(itemFetches(h), before);

    // Back: the stale cards are fetched again at once, once (the window shows and gains focus
    // together).
    other.hide();
    h.window()->showNormal();
    QVERIFY(activate(h.window()));
    QTRY_COMPARE_WITH_TIMEOUT(itemFetches(h), before + 1, kWait);
    QTest::qWait(500);
    QCOMPARE(itemFetches(h), before + 1);
    QVERIFY(cardItem(h.window(), QStringLiteral("Fix login")));
}

void AutoRefreshTest::queuedEditsHoldRefreshUntilTheyAreSent()
{
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    ManualQueryClock &clock = h.useManualClock();
    openInFront(h, roadmap);

    // Offline, a card is moved: the move waits on this computer.
    h.ui()->connectivity()->setSimulateOffline(true);
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("offlineStrip")), kWait);
    dragCardToLane(h, QStringLiteral("Fix login"), roadmap.options.at(1));
    QTRY_VERIFY_WITH_TIMEOUT(chipShown(h, QStringLiteral("Fix login"), QStringLiteral("Waiting to sync")),
                             kWait);

    // Back online, GitHub takes its time over the move: the queue is being sent.
    fakegithub::Fault slow;
    slow.headDelayMs = 3000;
    slow.times = 1;
    h.server().setFault(QStringLiteral("UpdateItemStatus"), slow);
    h.ui()->connectivity()->setSimulateOffline(false);
    QTRY_COMPARE_WITH_TIMEOUT(h.server().requestCount(QStringLiteral("UpdateItemStatus")), 1, kWait);
    const int items = itemFetches(h);
    const int boards = h.server().requestCount(QStringLiteral("ListViewerBoards"));

    // Six minutes pass meanwhile: the board's timed refresh does not run while the move is on its way.
    clock.advance(6 * kMinute);
    QTest::qWait(300);
    QCOMPARE(itemFetches(h), items);
    QVERIFY(!h.ui()->queue()->getOps().isEmpty());

    // Sent: the queue is empty, and what went stale while it was held is fetched again at once.
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.server().requestCount(QStringLiteral("ListViewerBoards")) > boards, kWait);
    QCOMPARE(statusOfIssue(h.github(), roadmap, 1), roadmap.options.at(1));
}

QTEST_MAIN(AutoRefreshTest)
#include "auto_refresh_test.moc"
