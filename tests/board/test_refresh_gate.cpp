/*
 * Tests the gate that decides when cached queries may refetch on their own: a pure priority
 * function picks one blocker from the gate's inputs, and the gate combines holds, queue state, the
 * token, the cache's online flag and running mutations. Each scenario builds a Fixture, drives
 * time with the manual clock and window events through the focus source, and counts fetches to see
 * which refreshes the gate lets through or replays once it opens.
 */
#include "board/query_cache.h"
#include "board/refresh_gate.h"
#include "board_test_support.h"
#include "github/demo_backend.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using board_test::immediate;

namespace {

// A cache with one entry in use that goes stale after 120000 ms, counting its fetches.
struct Fixture {
    std::shared_ptr<ManualQueryClock> clock = std::make_shared<ManualQueryClock>();
    QueryCache cache{clock};
    RefreshGate gate{&cache};
    WindowFocusSource focus{&cache, &gate};
    QueryObserver observer{&cache};
    int fetches = 0;

    Fixture()
    {
        focus.start(true);
        observer.setQuery(QueryKey{QStringLiteral("project-items"), QStringLiteral("P")},
                          immediate(QVariant::fromValue(CardList{}), &fetches));
        // The interval is longer than the stale time, so by the time it fires the entry is always
        // stale.
        observer.setRefetchInterval(300000);
    }
};

} // namespace

class TestRefreshGate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blockerOrder_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<int>("mutations");
        QTest::addColumn<int>("holds");
        QTest::addColumn<QString>("blocker");
        QTest::newRow("all clear") << false << true << false << 0 << 0 << "";
        // Every input is set to block here, so each row shows which blocker wins: demo, then
        // offline, queue, saving and busy in that order. The all-clear row expects an empty name.
        QTest::newRow("demo first") << true << false << true << 1 << 1 << "demo";
        QTest::newRow("offline before queue") << false << false << true << 1 << 1 << "offline";
        QTest::newRow("queue before saving") << false << true << true << 1 << 1 << "queue";
        // Two mutations against one hold still reads "saving", so any mutation count above zero
        // outranks holds.
        QTest::newRow("saving before busy") << false << true << false << 2 << 1 << "saving";
        QTest::newRow("busy") << false << true << false << 0 << 3 << "busy";
    }

    void blockerOrder()
    {
        QFETCH(bool, demo);
        QFETCH(bool, online);
        QFETCH(bool, queue);
        QFETCH(int, mutations);
        QFETCH(int, holds);
        QFETCH(QString, blocker);
        QCOMPARE(blockerName(autoRefreshBlocker(RefreshGateInputs{demo, online, queue, mutations, holds})),
                 blocker);
    }

    void gateFollowsItsInputs()
    {
        Fixture f;
        QSignalSpy changed(&f.gate, &RefreshGate::gateChanged);
        QVERIFY(f.gate.isAllowed());
        auto release = f.gate.holdAutoRefresh();
        auto release2 = f.gate.holdAutoRefresh();
        // Holds are counted: a second hold keeps the gate closed until both are released.
        QCOMPARE(f.gate.blockerText(), QStringLiteral("busy"));
        QVERIFY(!f.cache.isAutoRefreshAllowed());
        release();
        release(); // twice: nothing
        QCOMPARE(f.gate.holdCount(), 1);
        release2();
        QVERIFY(f.gate.isAllowed());
        // Only the closing and the reopening emit; the second hold changes nothing visible, so it
        // adds no signal.
        QCOMPARE(changed.count(), 2);

        f.cache.setOnline(false);
        QCOMPARE(f.gate.blockerText(), QStringLiteral("offline"));
        f.cache.setOnline(true);
        // The demo token blocks even while online.
        f.gate.setToken(QString::fromLatin1(kDemoToken));
        QCOMPARE(f.gate.blockerText(), QStringLiteral("demo"));
        f.gate.setToken(QStringLiteral("ghp_real"));
        QVERIFY(f.gate.isAllowed());

        // A running mutation of the cache blocks as "saving".
        QString during;
        auto mutation = f.cache.runMutation(MutationNetworkMode::OnlineOnly, [&]() -> QCoro::Task<> {
            during = f.gate.blockerText();
            co_return;
        });
        // The mutation body runs synchronously, so the task is already finished and its "saving"
        // state has ended.
        QVERIFY(mutation.isReady());
        QCOMPARE(during, QStringLiteral("saving"));
        QVERIFY(f.gate.isAllowed());
    }

    void holdStopsIntervalAndFocusAndCatchesUp()
    {
        Fixture f;
        // Setting the query fetches once at once.
        QCOMPARE(f.fetches, 1);
        auto release = f.gate.holdAutoRefresh(); // the user types a new card's title
        f.clock->advance(600000);
        QCOMPARE(f.fetches, 1); // no interval while held
        f.focus.handleVisibilityChanged(false);
        f.focus.handleVisibilityChanged(true); // away and back: no focus refresh while held
        QCOMPARE(f.fetches, 1);
        // The missed interval and focus return leave a catch-up for the release to run.
        QVERIFY(f.gate.isCatchUpPending());
        release(); // the catch-up: stale entries refetch at once
        QCOMPARE(f.fetches, 2);
        QVERIFY(!f.gate.isCatchUpPending());
        f.clock->advance(300000);
        // The interval resumes from the release at 600000 ms, so 300000 ms more brings the next
        // fetch.
        QCOMPARE(f.fetches, 3); // and the interval runs again
    }

    void catchUpAfterLongBlock_data()
    {
        QTest::addColumn<qint64>("blockedMs");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("refetches");
        QTest::newRow("six minutes, visible") << qint64(360000) << true << 1;
        // The threshold is inclusive: a block of exactly 300000 ms triggers the catch-up, while
        // 60000 ms does not, even though the data is already stale.
        QTest::newRow("exactly five minutes") << qint64(300000) << true << 1;
        QTest::newRow("one minute") << qint64(60000) << true << 0;
        // A hidden window gets no catch-up, however long the block.
        QTest::newRow("six minutes, hidden") << qint64(360000) << false << 0;
    }

    void catchUpAfterLongBlock()
    {
        QFETCH(qint64, blockedMs);
        QFETCH(bool, visible);
        QFETCH(int, refetches);
        Fixture f;
        f.clock->advance(200000); // the data is stale from here on
        f.gate.setQueueBusy(true);
        if (!visible)
            f.focus.handleVisibilityChanged(false);
        f.clock->advance(blockedMs);
        const int before = f.fetches;
        f.gate.setQueueBusy(false);
        QCOMPARE(f.fetches - before, refetches);
    }

    void focusWithinASecondIsIgnored()
    {
        Fixture f;
        QSignalSpy returns(&f.focus, &WindowFocusSource::windowReturned);
        f.clock->advance(200000); // stale
        f.focus.handleFocusGained(true);
        // The entry is 200000 ms old, past its 120000 ms stale time, so the return refetches.
        QCOMPARE(f.fetches, 2);
        f.clock->advance(500);
        f.focus.handleFocusGained(true);
        // The second focus comes only 500 ms after the first return, so it counts as no return.
        QCOMPARE(returns.count(), 1);
        f.clock->advance(500);
        f.focus.handleFocusGained(true); // 1000 ms after the last return: a new return
        QCOMPARE(returns.count(), 2);
        // The refetch at 200000 ms is only 1000 ms old, well inside the stale time, so the new
        // return fetches nothing.
        QCOMPARE(f.fetches, 2); // the data is fresh again

        // Focus arriving before the visibility event counts as becoming visible.
        f.focus.handleVisibilityChanged(false);
        QVERIFY(!f.cache.isWindowVisible());
        f.clock->advance(10);
        f.focus.handleFocusGained(true);
        QVERIFY(f.cache.isWindowVisible());
        // Although it comes only 10 ms after the last return, this focus counts as a return
        // because it makes the hidden window visible.
        QCOMPARE(returns.count(), 3);
        f.focus.handleFocusGained(false); // focus without a visible page: nothing
        QCOMPARE(returns.count(), 3);
    }
};

// The tests need no widgets, so they run under a non-GUI application.
QTEST_GUILESS_MAIN(TestRefreshGate)
#include "test_refresh_gate.moc"
