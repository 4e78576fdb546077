/*
 * Exercises QueryCache and QueryObserver against a ManualQueryClock and a ScriptedLoader, so
 * nothing here waits on real time or a real network. Time only moves when a test calls advance(),
 * and a fetch only finishes when the test answers it with succeed() or fail(). Each test builds a
 * fresh Fixture, subscribes observers to keys and checks loader call counts and observer or cache
 * state after every step. Together the tests cover which errors are retried, pausing while offline
 * or hidden, one shared fetch per key, cancel, invalidate and refetch, focus and interval
 * refetches, removal of unused entries, direct writes and mutations by network mode.
 */
#include "board/query_cache.h"
#include "board_test_support.h"
#include "github/errors.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using board_test::immediate;
using board_test::ScriptedLoader;

namespace {

// Builds a two-part key of kind and project, with P1 as the default; keys that differ only in the
// project are separate cache entries, as oneFetchPerKeyShared checks.
QueryKey itemsKey(const QString &project = QStringLiteral("P1"))
{
    return QueryKey{QStringLiteral("project-items"), project};
}

// Each card carries only its itemId, in the order given; the tests compare lists by their first id
// alone.
CardList cards(std::initializer_list<const char *> ids)
{
    CardList out;
    for (const char *id : ids) {
        Card c;
        c.itemId = QString::fromLatin1(id);
        out.append(c);
    }
    return out;
}

// Gives an empty string both when there is no data and when the list is empty, so tests check for
// missing data with !data() rather than through this helper.
QString firstId(const std::optional<QVariant> &data)
{
    if (!data)
        return {};
    const CardList list = data->value<CardList>();
    return list.isEmpty() ? QString() : list.first().itemId;
}

// The cache holds the same clock through the shared pointer, so advancing f.clock drives its
// retry, staleness, collection and interval timers; the clock is declared first because members
// are built in order.
struct Fixture {
    std::shared_ptr<ManualQueryClock> clock = std::make_shared<ManualQueryClock>();
    QueryCache cache{clock};
};

} // namespace

class TestQueryCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // kind selects the error thrown by failOnce, and attempts is the total number of loader calls
    // expected before the query gives up.
    void retriesOnlyNetworkErrors_data()
    {
        QTest::addColumn<int>("kind"); // 0 404, 1 network, 2 timeout, 3 bad JSON
        QTest::addColumn<int>("attempts");
        QTest::newRow("404 fails at once") << 0 << 1;
        QTest::newRow("network error retried twice") << 1 << 3;
        QTest::newRow("timeout retried twice") << 2 << 3;
        QTest::newRow("unparsable answer fails at once") << 3 << 1;
    }

    // Each pass checks that call number attempt has started and then fails it. While retries
    // remain, the query stays Fetching and counts failures, and the next call starts exactly at
    // its delay. For the network row: after the first failure, advancing 999 ms leaves calls at 1
    // and one more ms starts call 2; after the second failure, 1999 ms then 1 ms starts call 3,
    // and the third failure ends it.
    void retriesOnlyNetworkErrors()
    {
        QFETCH(int, kind);
        QFETCH(int, attempts);
        Fixture f;
        ScriptedLoader loader;
        QueryObserver observer(&f.cache);
        observer.setQuery(itemsKey(), loader.loader());
        const auto failOnce = [&] {
            switch (kind) {
            case 0:
                loader.fail(GitHubApiError(404, QStringLiteral("Not Found")));
                break;
            case 1:
                loader.fail(NetworkError());
                break;
            case 2:
                loader.fail(TimeoutError());
                break;
            default:
                loader.fail(JsonParseError(QStringLiteral("bad")));
            }
        };
        // Indexed by attempt - 1, so the rows can ask for at most three attempts.
        const qint64 delays[] = {1000, 2000};
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            QCOMPARE(loader.calls(), attempt);
            failOnce();
            if (attempt == attempts)
                break;
            // Still fetching while it waits; the next attempt starts exactly after the delay.
            QCOMPARE(observer.state().fetchStatus, FetchStatus::Fetching);
            QCOMPARE(observer.state().fetchFailureCount, attempt);
            f.clock->advance(delays[attempt - 1] - 1);
            QCOMPARE(loader.calls(), attempt);
            f.clock->advance(1);
        }
        // A further minute with no new call shows that retries have stopped after the last
        // failure.
        f.clock->advance(60000);
        QCOMPARE(loader.calls(), attempts);
        const QueryState st = observer.state();
        QCOMPARE(st.status, QueryStatus::Error);
        QCOMPARE(st.fetchStatus, FetchStatus::Idle);
        QCOMPARE(st.fetchFailureCount, attempts);
        QVERIFY(!st.errorMessage().isEmpty());
    }

    // A retry that falls due while offline is held and reported as Paused. It stays held after the
    // network returns while the window is hidden, and it runs as soon as the window is shown. The
    // success that follows resets the failure count to zero.
    void retryWaitsForNetworkAndWindow()
    {
        Fixture f;
        ScriptedLoader loader;
        QueryObserver observer(&f.cache);
        observer.setQuery(itemsKey(), loader.loader());
        loader.fail(NetworkError());
        // Going offline before the 1000 ms delay runs out is what turns the retry into a pause.
        f.cache.setOnline(false);
        f.clock->advance(1000);
        QCOMPARE(loader.calls(), 1);
        QCOMPARE(observer.state().fetchStatus, FetchStatus::Paused);
        f.cache.setWindowVisible(false);
        f.cache.setOnline(true);
        QCOMPARE(loader.calls(), 1); // online, but the window is not in front
        f.cache.setWindowVisible(true);
        QCOMPARE(loader.calls(), 2);
        loader.succeed(QVariant::fromValue(cards({"a"})));
        QCOMPARE(observer.state().status, QueryStatus::Success);
        QCOMPARE(observer.state().fetchFailureCount, 0);
    }

    // Two observers and a direct fetchQuery on the same key make one loader call. That single
    // answer finishes the direct task and updates both observers, and a later observer finds fresh
    // data and does not fetch.
    void oneFetchPerKeyShared()
    {
        Fixture f;
        ScriptedLoader loader;
        QueryObserver a(&f.cache), b(&f.cache);
        a.setQuery(itemsKey(), loader.loader());
        b.setQuery(itemsKey(), loader.loader());
        auto direct = f.cache.fetchQuery(itemsKey(), loader.loader());
        QCOMPARE(loader.calls(), 1);
        QSignalSpy changed(&b, &QueryObserver::changed);
        loader.succeed(QVariant::fromValue(cards({"x"})));
        // The task is ready right after succeed(), so answering the loader finishes the waiting
        // fetches in the same call.
        QVERIFY(direct.isReady());
        QCOMPARE(firstId(QCoro::waitFor(direct)), QStringLiteral("x"));
        QCOMPARE(firstId(b.data()), QStringLiteral("x"));
        QVERIFY(changed.count() >= 1);
        // Fresh data is used as it is.
        QueryObserver c(&f.cache);
        c.setQuery(itemsKey(), loader.loader());
        QCOMPARE(loader.calls(), 1);
        // Different parameters are different entries.
        QueryObserver d(&f.cache);
        // Only the project differs, yet this starts a second call, for a new entry.
        d.setQuery(itemsKey(QStringLiteral("P2")), loader.loader());
        QCOMPARE(loader.calls(), 2);
    }

    // The seeded entry is made stale, so subscribing starts a fetch. A cancel by the one-element
    // prefix stops it and leaves the fetch Idle. The late answer is then dropped in favour of the
    // data written after the cancel, and the status stays Success because the entry already had
    // data.
    void cancelDropsTheAnswer()
    {
        Fixture f;
        f.cache.setData(itemsKey(), QVariant::fromValue(cards({"old"})));
        f.clock->advance(200000); // stale
        ScriptedLoader loader;
        QueryObserver observer(&f.cache);
        observer.setQuery(itemsKey(), loader.loader());
        QCOMPARE(loader.calls(), 1);
        f.cache.cancel(QueryKey{QStringLiteral("project-items")}); // a prefix reaches every board
        QCOMPARE(observer.state().fetchStatus, FetchStatus::Idle);
        f.cache.setData(itemsKey(), QVariant::fromValue(cards({"optimistic"})));
        loader.succeed(QVariant::fromValue(cards({"late"})));
        QCOMPARE(firstId(observer.data()), QStringLiteral("optimistic"));
        QCOMPARE(observer.state().status, QueryStatus::Success);
    }

    // invalidate() during a running fetch starts a second call. The answer to the first call
    // (index 0) is dropped, so the observer still has no data. The answer to the second call is
    // used and clears isInvalidated.
    void invalidateRestartsARunningFetch()
    {
        Fixture f;
        ScriptedLoader loader;
        QueryObserver observer(&f.cache);
        observer.setQuery(itemsKey(), loader.loader());
        f.cache.invalidate(itemsKey());
        QCOMPARE(loader.calls(), 2);
        loader.succeed(QVariant::fromValue(cards({"before-edit"})), 0);
        QVERIFY(!observer.data());
        loader.succeed(QVariant::fromValue(cards({"after-edit"})), 1);
        QCOMPARE(firstId(observer.data()), QStringLiteral("after-edit"));
        QVERIFY(!observer.state().isInvalidated);

        // An entry nobody uses is only marked stale.
        f.cache.setData(itemsKey(QStringLiteral("P9")), QVariant::fromValue(cards({"z"})));
        // With no observer on P9, invalidate() makes no call and only marks the entry stale.
        f.cache.invalidate(itemsKey(QStringLiteral("P9")));
        QCOMPARE(loader.calls(), 2);
        QVERIFY(f.cache.isStale(itemsKey(QStringLiteral("P9"))));
    }

    // After both entries hold data, a refetch by prefix restarts both, taking calls from 2 to 4.
    // The returned task waits for every answer, the failing one included.
    void refetchWaitsForAnswers()
    {
        Fixture f;
        ScriptedLoader loader;
        QueryObserver a(&f.cache), b(&f.cache);
        a.setQuery(itemsKey(QStringLiteral("P1")), loader.loader());
        b.setQuery(itemsKey(QStringLiteral("P2")), loader.loader());
        loader.succeed(QVariant::fromValue(cards({"1"})));
        loader.succeed(QVariant::fromValue(cards({"2"})));
        auto task = f.cache.refetch(QueryKey{QStringLiteral("project-items")});
        QCOMPARE(loader.calls(), 4);
        // Answers go in the order the calls were made, so this one reaches a's refetch and the
        // failure below reaches b's.
        loader.succeed(QVariant::fromValue(cards({"1b"})));
        QVERIFY(!task.isReady());
        loader.fail(GitHubApiError(500, QStringLiteral("x")));
        QVERIFY(task.isReady());
        QCOMPARE(firstId(a.data()), QStringLiteral("1b"));
        QCOMPARE(firstId(b.data()), QStringLiteral("2")); // a failed refetch keeps the data
        QCOMPARE(b.state().status, QueryStatus::Error);
    }

    // Offline, a hydrated entry an hour old is shown as it is, with no call and fetchStatus
    // Paused. Reconnecting refetches only stale entries that an observer uses. The entry hydrated
    // at time 0 has no observer and gets no call.
    void offlineShowsCachedDataAndReconnectRefetches()
    {
        Fixture f;
        f.cache.setOnline(false);
        // The third argument is the entry's dataUpdatedAt; now - 3600000 makes it one hour old.
        f.cache.hydrate(itemsKey(), QVariant::fromValue(cards({"cached"})), f.clock->now() - 3600000);
        f.cache.hydrate(itemsKey(QStringLiteral("unused")), QVariant::fromValue(cards({"u"})), 0);
        ScriptedLoader loader;
        QueryObserver observer(&f.cache);
        observer.setQuery(itemsKey(), loader.loader());
        QCOMPARE(firstId(observer.data()), QStringLiteral("cached"));
        QCOMPARE(loader.calls(), 0);
        QCOMPARE(observer.state().fetchStatus, FetchStatus::Paused);
        f.cache.setOnline(true);
        QCOMPARE(loader.calls(), 1); // the stale entry in use, not the unused one
        loader.succeed(QVariant::fromValue(cards({"fresh"})));
        QCOMPARE(firstId(observer.data()), QStringLiteral("fresh"));

        // A fresh entry is not refetched on reconnection.
        f.cache.setOnline(false);
        f.cache.setOnline(true);
        QCOMPARE(loader.calls(), 1);
    }

    // immediate() answers each fetch at once and counts it in calls. Focus does nothing while the
    // entry is fresh. After 300000 ms it is stale, yet focus still waits until auto refresh is
    // allowed again. An observer created with enabled false never fetches, even on focus, and
    // enabling it fetches at once.
    void focusRefetchesStaleEntriesWhenAllowed()
    {
        Fixture f;
        int calls = 0;
        QueryObserver observer(&f.cache);
        observer.setQuery(QueryKey{QStringLiteral("boards")},
                          immediate(QVariant::fromValue(BoardList{}), &calls));
        QCOMPARE(calls, 1);
        f.cache.windowFocused();
        QCOMPARE(calls, 1); // fresh
        f.clock->advance(300000);
        f.cache.setAutoRefreshAllowed(false);
        f.cache.windowFocused();
        QCOMPARE(calls, 1);
        f.cache.setAutoRefreshAllowed(true);
        f.cache.windowFocused();
        QCOMPARE(calls, 2);
        // Disabled observers ("runs only when" not met) never fetch.
        int other = 0;
        QueryObserver disabled(&f.cache);
        disabled.setQuery(QueryKey{QStringLiteral("repos")}, immediate(QJsonArray(), &other), false);
        f.cache.windowFocused();
        QCOMPARE(other, 0);
        disabled.setEnabled(true);
        QCOMPARE(other, 1);
    }

    // The entry outlives kGcTimeMs while an observer uses it. Its countdown starts only when the
    // observer is destroyed at the end of the block. It is still present at kGcTimeMs - 1 and
    // removed at exactly kGcTimeMs, which emits a Removed event.
    void unusedEntriesGoAfterSevenDays()
    {
        Fixture f;
        QSignalSpy events(&f.cache, &QueryCache::entryEvent);
        {
            QueryObserver observer(&f.cache);
            observer.setQuery(itemsKey(), immediate(QVariant::fromValue(cards({"a"}))));
            f.clock->advance(QueryCache::kGcTimeMs); // in use: kept
            QVERIFY(f.cache.state(itemsKey()));
        }
        f.clock->advance(QueryCache::kGcTimeMs - 1);
        QVERIFY(f.cache.state(itemsKey()));
        f.clock->advance(1);
        QVERIFY(!f.cache.state(itemsKey()));
        QCOMPARE(events.last().at(0).value<QueryEventType>(), QueryEventType::Removed);
    }

    // With a 300000 ms interval, a tick fetches only while the window is visible and auto refresh
    // is allowed. Ticks skipped while hidden are not made up. Showing the window again refetches
    // once because the data is stale, and 900000 ms of disallowed time bring no call. Once allowed
    // again, the next 300000 ms tick fetches, making call 4.
    void intervalRunsOnlyWhenAllowedAndInFront()
    {
        Fixture f;
        int calls = 0;
        QueryObserver observer(&f.cache);
        observer.setQuery(itemsKey(), immediate(QVariant::fromValue(cards({"a"})), &calls));
        observer.setRefetchInterval(300000);
        QCOMPARE(calls, 1);
        f.clock->advance(300000);
        QCOMPARE(calls, 2);
        f.cache.setWindowVisible(false);
        f.clock->advance(300000);
        QCOMPARE(calls, 2);
        f.cache.setWindowVisible(true); // a return: the data is stale, so it refetches once
        QCOMPARE(calls, 3);
        f.cache.setAutoRefreshAllowed(false);
        f.clock->advance(900000);
        QCOMPARE(calls, 3);
        f.cache.setAutoRefreshAllowed(true);
        f.clock->advance(300000);
        QCOMPARE(calls, 4);
    }

    // The updater gets the current value or nullopt and returns the new value, or nullopt to leave
    // the entry alone. The first update has no entry, so it writes a one-card list stamped with
    // now. The second returns nullopt, which emits no event and keeps the card, and dataAs on a
    // key never written gives an empty optional.
    void writesAndUpdates()
    {
        Fixture f;
        QSignalSpy events(&f.cache, &QueryCache::entryEvent);
        f.cache.updateData(itemsKey(), [](const std::optional<QVariant> &old) -> std::optional<QVariant> {
            if (old)
                return std::nullopt;
            return QVariant::fromValue(cards({"new"}));
        });
        QCOMPARE(firstId(f.cache.data(itemsKey())), QStringLiteral("new"));
        QCOMPARE(f.cache.state(itemsKey())->dataUpdatedAt, f.clock->now());
        const int before = int(events.count());
        f.cache.updateData(itemsKey(),
                           [](const std::optional<QVariant> &) { return std::optional<QVariant>(); });
        QCOMPARE(events.count(), before); // unchanged, no event
        QCOMPARE(f.cache.dataAs<CardList>(itemsKey())->size(), 1);
        QVERIFY(!f.cache.dataAs<CardList>(QueryKey{QStringLiteral("nothing")}));
    }

    // clear() drops every entry along with the running fetch, so its late answer is lost. The
    // observer's key is present again, empty, without any new call. Only an explicit refetch
    // fetches, and its task finishes with that answer.
    void clearDropsEverythingRunning()
    {
        Fixture f;
        ScriptedLoader loader;
        QueryObserver observer(&f.cache);
        observer.setQuery(itemsKey(), loader.loader());
        f.cache.setData(QueryKey{QStringLiteral("boards")}, QVariant::fromValue(BoardList{}));
        f.cache.clear();
        loader.succeed(QVariant::fromValue(cards({"other-token"})));
        QVERIFY(!observer.data());
        QCOMPARE(f.cache.keys().size(), 1); // the observer's fresh, empty entry
        QCOMPARE(loader.calls(), 1);        // nothing refetched by itself
        auto task = observer.refetch();
        QCOMPARE(loader.calls(), 2);
        loader.succeed(QVariant::fromValue(cards({"mine"})));
        QVERIFY(task.isReady());
        QCOMPARE(firstId(observer.data()), QStringLiteral("mine"));
    }

    // While offline, an Always mutation runs at once and finishes. An OnlineOnly mutation waits,
    // counted in runningMutations, until the network returns. It then runs exactly once, its
    // thrown error ends its task without a retry, and the last runningMutationsChanged reports
    // zero.
    void mutationsFollowTheirNetworkMode()
    {
        Fixture f;
        QSignalSpy running(&f.cache, &QueryCache::runningMutationsChanged);
        f.cache.setOnline(false);
        int ranAlways = 0, ranOnline = 0;
        auto queueable = f.cache.runMutation(MutationNetworkMode::Always, [&]() -> QCoro::Task<> {
            ++ranAlways;
            co_return;
        });
        QVERIFY(queueable.isReady());
        QCOMPARE(ranAlways, 1);
        auto deleting = f.cache.runMutation(MutationNetworkMode::OnlineOnly, [&]() -> QCoro::Task<> {
            ++ranOnline;
            throw GitHubApiError(403, QStringLiteral("Forbidden"));
            co_return;
        });
        QCOMPARE(ranOnline, 0);
        QCOMPARE(f.cache.runningMutations(), 1);
        f.cache.setOnline(true);
        QCOMPARE(ranOnline, 1); // run once, never retried
        QVERIFY(deleting.isReady());
        QCOMPARE(f.cache.runningMutations(), 0);
        QVERIFY(board_test::endedWith<GitHubApiError>(deleting));
        QCOMPARE(running.last().at(0).toInt(), 0);
    }

    // Two fetchQuery calls on one key share one loader call, and both tasks end with its 404
    // error. A fetchQuery that is cancelled ends with QueryCancelledError.
    void fetchQueryThrowsAndShares()
    {
        Fixture f;
        ScriptedLoader loader;
        auto first = f.cache.fetchQuery(itemsKey(), loader.loader());
        auto second = f.cache.fetchQuery(itemsKey(), loader.loader());
        QCOMPARE(loader.calls(), 1);
        loader.fail(GitHubApiError(404, QStringLiteral("gone")));
        QVERIFY(first.isReady() && second.isReady());
        QVERIFY(board_test::endedWith<GitHubApiError>(first));
        QVERIFY(board_test::endedWith<GitHubApiError>(second));

        auto cancelled = f.cache.fetchQuery(itemsKey(), loader.loader());
        f.cache.cancel(itemsKey());
        QVERIFY(board_test::endedWith<QueryCancelledError>(cancelled));
    }
};

// Runs the tests with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestQueryCache)
#include "test_query_cache.moc"
