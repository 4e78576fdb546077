// Draining 1000 queued moves against the fake GitHub with GitHub's limits switched on: 5000 points
// an hour (a mutation costs 5) and the secondary limit of 80 content-creating requests a minute.
// Time is simulated (the replay's waits pass at once, the fake's clock moves with them), so the
// figure shows both the program's own time and the time a user would wait.
#include "board/query_cache.h"
#include "changes/change_queue.h"
#include "changes/paced_sync_api.h"
#include "changes/sync_scheduler.h"
#include "fake_github.h"
#include "github/connectivity_monitor.h"
#include "github/rate_limit.h"
#include "github/transport.h"
#include "shell/http_facility.h"
#include "shell/key_value_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;

namespace {

// Simulated time: calls wait in a list and the bench moves time to the earliest one whenever the
// program has nothing else to do, so an hour's wait for GitHub's reset passes in a moment and
// every timer still fires in its order.
class SimulatedClock : public QueryClock {
public:
    explicit SimulatedClock(qint64 start) : m_now(start) {}
    [[nodiscard]] qint64 now() const override { return m_now; }
    [[nodiscard]] ClockTimerHandle schedule(qint64 delayMs, std::function<void()> fire) override
    {
        auto timer = std::make_unique<Timer>();
        m_pending.push_back(
            {m_now + std::max<qint64>(0, delayMs), m_order++, std::move(fire), timer->cancelled});
        return timer;
    }
    // GitHub's reset is at most an hour away.
    static constexpr qint64 kLongestWaitMs = 2 * 3600 * 1000;
    // Runs the earliest call, moving time to it; false when none is waiting.
    bool fireNext()
    {
        std::erase_if(m_pending, [](const Pending &p) { return *p.cancelled; });
        if (m_pending.empty())
            return false;
        const auto next =
            std::min_element(m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        // The cache's days-long timers are not the drain's business and never fall due here.
        if (next->due - m_now > kLongestWaitMs)
            return false;
        Pending call = *next;
        m_pending.erase(next);
        m_now = std::max(m_now, call.due);
        *call.cancelled = true;
        call.fire();
        return true;
    }

private:
    struct Timer : ClockTimer {
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
        void cancel() override { *cancelled = true; }
        [[nodiscard]] bool isActive() const override { return !*cancelled; }
        ~Timer() override { *cancelled = true; }
    };
    struct Pending {
        qint64 due;
        quint64 order;
        std::function<void()> fire;
        std::shared_ptr<bool> cancelled;
    };
    qint64 m_now;
    quint64 m_order = 0;
    std::vector<Pending> m_pending;
};

template <typename T> T runToEnd(QCoro::Task<T> task)
{
    std::optional<T> out;
    bool done = false;
    auto wrap = [](QCoro::Task<T> t, std::optional<T> *o, bool *d) -> QCoro::Task<> {
        T value = co_await t;
        o->emplace(std::move(value));
        *d = true;
    };
    auto running = wrap(std::move(task), &out, &done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return std::move(*out);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The number of moves may be given (a quick run under a memory checker, say).
    const int kMoves = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1000;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    auto clock = std::make_shared<SimulatedClock>(start);

    fakegithub::FakeGitHub fake;
    if (!fake.start()) {
        std::printf("the fake GitHub could not listen\n");
        return 1;
    }
    qputenv("QUORVEL_DEV_API_URL", fake.baseUrl().toString().toUtf8());
    auto &d = fake.data();
    d.addRepo(QStringLiteral("octo"), QStringLiteral("repo"));
    fakegithub::Project &project = d.addProject(QStringLiteral("Bench"));
    const QString projectId = project.id;
    const fakegithub::Field *status = fakegithub::Data::statusField(project);
    const QString fieldId = status->id;
    const QString todo = status->options[0].id;
    const QString done = status->options[2].id;
    QStringList items;
    for (int i = 0; i < kMoves; ++i) {
        fakegithub::Repo *r = d.repo(QStringLiteral("octo"), QStringLiteral("repo"));
        const fakegithub::Issue issue = d.addIssue(*r, QStringLiteral("Issue %1").arg(i));
        items << d.addIssueItem(*d.project(projectId), issue, todo).id;
    }
    fakegithub::RateLimitRules rules; // GitHub's figures
    rules.nowMs = [clock] { return clock->now(); };
    fake.setRateLimits(rules);

    QNetworkAccessManager network;
    HttpFacility http(&network);
    ConnectivityMonitor monitor(&http, githubApiBase());
    GitHubTransport transport(&http, githubApiBase(), &monitor);
    QueryCache cache(clock);
    followRateLimits(monitor.rateLimits(), &cache, nullptr);
    QTemporaryDir dir;
    KeyValueStoreFacility stores(dir.path());
    const QString token = QStringLiteral("ghp_benchtoken0123456789");
    ChangeQueue queue(stores.open(QStringLiteral("offline-queue.json")), [token] { return token; });
    runToEnd([](ChangeQueue *q) -> QCoro::Task<bool> {
        co_await q->load(QStringLiteral("queue:bench"));
        co_return true;
    }(&queue));
    for (const QString &item : std::as_const(items)) {
        Change c;
        c.kind = ChangeKind::Move;
        c.projectId = projectId;
        c.itemId = item;
        c.fieldId = fieldId;
        c.toOptionId = done;
        c.toOptionName = QStringLiteral("Done");
        c.baseOptionId = todo;
        c.baseOptionName = QStringLiteral("Todo");
        queue.enqueue(stampChange(c, start));
    }
    runToEnd([](ChangeQueue *q) -> QCoro::Task<bool> {
        co_await q->flush();
        co_return true;
    }(&queue));

    int longestPauseS = 0;
    QObject::connect(monitor.rateLimits(), &RateLimits::waitingChanged, [&] {
        if (monitor.rateLimits()->isWaiting())
            longestPauseS =
                std::max(longestPauseS, int((monitor.rateLimits()->resumeAt() - clock->now()) / 1000));
    });
    auto api = pacedGitHubSyncApi(&transport, &cache, monitor.rateLimits(), token);
    SyncScheduler scheduler(&queue, &monitor);
    QElapsedTimer wall;
    wall.start();
    int drains = 0;
    int synced = 0;
    QObject::connect(&scheduler, &SyncScheduler::drainFinished, [&](const DrainResult &r) {
        ++drains;
        synced += int(r.synced.size());
    });
    scheduler.bind(&cache, api);
    int quiet = 0;
    int seen = fake.totalRequests();
    while (scheduler.isRunning() || queue.hasPending()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!scheduler.isRunning() && queue.hasPending())
            scheduler.requestSync();
        // Nothing on the line for a while: the drain waits for time to pass.
        quiet = fake.totalRequests() == seen ? quiet + 1 : 0;
        seen = fake.totalRequests();
        if (quiet >= 3) {
            clock->fireNext();
            quiet = 0;
        }
    }
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    const qint64 simulatedS = (clock->now() - start) / 1000;

    int failed = 0;
    for (const Change &c : queue.getOps())
        failed += c.isPending() ? 0 : 1;
    int onDone = 0;
    for (const auto &item : d.project(projectId)->items)
        onDone += item.values.value(fieldId).toString() == done ? 1 : 0;
    QHash<QString, int> appliedPerItem;
    const int refusals = fake.rateLimits()->refusals();
    for (const auto &request : fake.requests(QStringLiteral("UpdateItemStatus")))
        appliedPerItem[request.variables.value(QLatin1String("itemId")).toString()] += 1;
    int sentTwice = 0;
    for (auto it = appliedPerItem.cbegin(); it != appliedPerItem.cend(); ++it)
        sentTwice += it.value() > 1 ? 1 : 0;

    std::printf("drain of %d queued moves with GitHub's limits (5000 points/hour, 80 writes/minute):\n",
                kMoves);
    std::printf("  program time %.0f ms; simulated time %lld s (%.1f min); %d drain%s\n", wallMs,
                static_cast<long long>(simulatedS), double(simulatedS) / 60.0, drains,
                drains == 1 ? "" : "s");
    std::printf("  requests: %d in all; UpdateItemStatus %d, GetProjectItems %d, GetProjectFields %d\n",
                fake.totalRequests(), fake.requestCount(QStringLiteral("UpdateItemStatus")),
                fake.requestCount(QStringLiteral("GetProjectItems")),
                fake.requestCount(QStringLiteral("GetProjectFields")));
    std::printf(
        "  refused by the fake: %d (secondary %d); refusals the replay waited out: %d; longest pause %d s\n",
        refusals, fake.rateLimits()->secondaryRefusals(),
        static_cast<PacedSyncApi *>(api.get())->pacing()->refusals(), longestPauseS);
    std::printf("  synced %d, left %lld, failed %d; cards in Done on the fake %d of %d; moves sent more than "
                "once %d\n",
                synced, static_cast<long long>(queue.getOps().size()), failed, onDone, kMoves, sentTwice);
    // A refused request was never applied: every move counts once when the requests beyond one
    // per card are all refusals.
    const int moveRequests = fake.requestCount(QStringLiteral("UpdateItemStatus"));
    const bool ok = synced == kMoves && queue.getOps().isEmpty() && onDone == kMoves &&
                    moveRequests - kMoves <= refusals && int(appliedPerItem.size()) == kMoves;
    std::printf("  %s\n",
                ok ? "every move on the fake exactly once, none failed" : "NOT every move landed once");
    return ok ? 0 : 1;
}
