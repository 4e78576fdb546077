// Figures of the change queue: laying 1000 pending Changes over a board of 5000 cards, and a
// drain of 1000 queued moves of one board against the fake GitHub on loopback.
#include "board/board_queries.h"
#include "board/query_cache.h"
#include "changes/change_queue.h"
#include "changes/change_rules.h"
#include "changes/replay.h"
#include "changes/sync_api.h"
#include "changes/sync_scheduler.h"
#include "fake_github.h"
#include "github/connectivity_monitor.h"
#include "github/transport.h"
#include "shell/http_facility.h"
#include "shell/key_value_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;

namespace {

// Changes are laid over the board for this project id only; the loop below gives one change in ten
// another project, so the overlay has foreign changes to pass over.
const QString kProject = QStringLiteral("PVT_bench");

// Takes the samples by value and sorts that copy, then returns the element at size/2. With the 51
// runs below that is index 25, the exact middle. An empty vector would index out of range, but
// every caller passes 51 samples.
double medianMs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void overlayFigures()
{
    // 5000 cards with ids PVTI_0 to PVTI_4999, dealt over four status options in turn, each
    // carrying label L1.
    CardList cards;
    for (int i = 0; i < 5000; ++i) {
        Card c;
        c.itemId = QStringLiteral("PVTI_%1").arg(i);
        c.title = QStringLiteral("Card %1").arg(i);
        c.statusOptionId = QStringLiteral("opt_%1").arg(i % 4);
        c.statusName = QStringLiteral("Lane %1").arg(i % 4);
        c.type = QStringLiteral("ISSUE");
        c.labels = {Label{QStringLiteral("L1"), QStringLiteral("bug"), QStringLiteral("d73a4a")}};
        cards.append(c);
    }
    ChangeList changes;
    for (int i = 0; i < 1000; ++i) {
        Change c;
        // i % 10 == 9 gives 100 of the 1000 changes the project PVT_other instead of kProject.
        c.projectId = i % 10 == 9 ? QStringLiteral("PVT_other") : kProject;
        // 37 and 5000 share no factor, so i * 37 % 5000 never repeats for i below 5000. Each of
        // the 1000 changes therefore targets its own card, spread over the board: i = 1 gives
        // PVTI_37, and i = 136 gives 5032 % 5000, that is PVTI_32.
        c.itemId = QStringLiteral("PVTI_%1").arg((i * 37) % 5000);
        // i % 5 cycles through five kinds, 200 changes of each. Create changes replace the card id
        // with a new local id, so they name no existing card.
        switch (i % 5) {
        case 0:
            c.kind = ChangeKind::Move;
            c.toOptionId = QStringLiteral("opt_3");
            c.toOptionName = QStringLiteral("Lane 3");
            break;
        case 1:
            c.kind = ChangeKind::Edit;
            c.changes.title = QStringLiteral("Edited %1").arg(i);
            break;
        case 2:
            c.kind = ChangeKind::Label;
            // Inside this case i can be even or odd (2, 7, 12…), so adds and removes alternate. i
            // % 3 picks L0 to L2, and L1 is the label every card already has.
            c.action = i % 2 ? LabelAction::Add : LabelAction::Remove;
            c.label = Label{QStringLiteral("L%1").arg(i % 3), QStringLiteral("x"), QStringLiteral("ffffff")};
            break;
        case 3:
            c.kind = ChangeKind::Comment;
            c.body = QStringLiteral("hello");
            break;
        default:
            c.kind = ChangeKind::Create;
            c.itemId = newLocalItemId();
            c.title = QStringLiteral("New %1").arg(i);
            break;
        }
        // i % 50 == 7 selects 20 changes, all with i % 5 == 2, so all of them are Label changes.
        // Conflict is set again on the stored copy after stamping, so the change kept in the list
        // ends in Conflict whatever stampChange sets.
        if (i % 50 == 7)
            c.state = ChangeState::Conflict;
        // Each change gets its own timestamp, one millisecond apart, increasing in list order.
        changes.append(stampChange(c, 1700000000000 + i));
        if (i % 50 == 7)
            changes.last().state = ChangeState::Conflict;
    }
    std::vector<double> apply, states;
    // Sums the sizes of every run's results and prints them as a checksum, so each result is used.
    qsizetype sink = 0;
    // An odd number of runs makes medianMs pick a real middle sample.
    for (int run = 0; run < 51; ++run) {
        QElapsedTimer t;
        t.start();
        const CardList shown = applyPendingChanges(cards, changes, kProject);
        apply.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const auto syncStates = syncStatesFor(changes, kProject);
        states.push_back(double(t.nsecsElapsed()) / 1e6);
        sink += shown.size() + syncStates.size();
    }
    std::printf("applyPendingChanges, 1000 Changes over 5000 cards: median %.3f ms (min %.3f, max %.3f)\n",
                medianMs(apply), *std::min_element(apply.begin(), apply.end()),
                *std::max_element(apply.begin(), apply.end()));
    std::printf("syncStatesFor, 1000 Changes: median %.3f ms (min %.3f, max %.3f)\n", medianMs(states),
                *std::min_element(states.begin(), states.end()),
                *std::max_element(states.begin(), states.end()));
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
}

// Drives a QCoro task to its end from plain code. A wrapper coroutine awaits the task, stores its
// value and sets done, while this loop pumps events. The 20 ms timer makes sure WaitForMoreEvents
// returns even when nothing else arrives. The result is read only after done, so out is always set
// by then.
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
    QTimer wake;
    wake.start(20);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    return std::move(*out);
}

void drainFigures()
{
    fakegithub::FakeGitHub fake;
    // If the fake cannot listen, the drain figures are skipped and only the overlay figures print.
    if (!fake.start()) {
        std::printf("the fake GitHub could not listen\n");
        return;
    }
    // Points the program's GitHub base at the fake. This happens before the HTTP, monitor and
    // transport objects below are built with githubApiBase().
    qputenv("QUORVEL_DEV_API_URL", fake.baseUrl().toString().toUtf8());
    auto &d = fake.data();
    fakegithub::Repo &repo = d.addRepo(QStringLiteral("octo"), QStringLiteral("repo"));
    Q_UNUSED(repo);
    fakegithub::Project &project = d.addProject(QStringLiteral("Bench"));
    const QString projectId = project.id;
    const fakegithub::Field *status = fakegithub::Data::statusField(project);
    const QString fieldId = status->id;
    const QString todo = status->options[0].id;
    const QString done = status->options[2].id;
    QStringList items;
    for (int i = 0; i < 1000; ++i) {
        fakegithub::Repo *r = d.repo(QStringLiteral("octo"), QStringLiteral("repo"));
        const fakegithub::Issue issue = d.addIssue(*r, QStringLiteral("Issue %1").arg(i));
        items << d.addIssueItem(*d.project(projectId), issue, todo).id;
    }

    QNetworkAccessManager network;
    HttpFacility http(&network);
    ConnectivityMonitor monitor(&http, githubApiBase());
    GitHubTransport transport(&http, githubApiBase(), &monitor);
    QueryCache cache(std::make_shared<ManualQueryClock>());
    QTemporaryDir dir;
    KeyValueStoreFacility stores(dir.path());
    const QString token = QStringLiteral("ghp_benchtoken0123456789");
    ChangeQueue queue(stores.open(QStringLiteral("offline-queue.json")), [token] { return token; });
    // The queue is loaded to completion before any change is enqueued.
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
        queue.enqueue(stampChange(c, QDateTime::currentMSecsSinceEpoch()));
    }
    // The flush after enqueueing is awaited here, outside the timed span.
    runToEnd([](ChangeQueue *q) -> QCoro::Task<bool> {
        co_await q->flush();
        co_return true;
    }(&queue));
    // Clears the counts so the requests below are only those of the board load.
    fake.clearRequests();

    // The board is open while the queue drains, as in the program: whatever the drain leaves
    // stale is downloaded again, and counts.
    const BoardQueries queries(&transport, [token] { return token; });
    QueryObserver columns(&cache);
    const QuerySpec columnsSpec = queries.projectColumns(projectId);
    columns.setQuery(columnsSpec.key, columnsSpec.loader);
    // The columns are fetched to the end first, because projectItems is built from the columns
    // data read back out of the cache.
    runToEnd([](QueryCache *c, QueryLoader loader, QueryKey key) -> QCoro::Task<bool> {
        co_await c->fetchQuery(key, loader);
        co_return true;
    }(&cache, columnsSpec.loader, columnsSpec.key));
    QueryObserver board(&cache);
    const QuerySpec itemsSpec =
        queries.projectItems(projectId, cache.dataAs<ProjectColumns>(columnsSpec.key));
    board.setQuery(itemsSpec.key, itemsSpec.loader);
    // Waits until the board has data and no fetch is running. Each pass blocks at most 20 ms.
    while (!board.state().hasData() || board.state().isFetching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 20);
    // The GetProjectItems pages one full board fetch takes. The report divides the drain's page
    // count by it to count fetches.
    const int pagesPerFetch = fake.requestCount(QStringLiteral("GetProjectItems"));
    // Clears again so the drain's counts leave out the initial load.
    fake.clearRequests();

    SyncScheduler scheduler(&queue, &monitor);
    scheduler.bind(&cache, std::make_shared<GitHubSyncApi>(&transport, &cache, token));
    QElapsedTimer t;
    t.start();
    DrainResult result;
    // Connected before requestSync, so the result of this drain is captured.
    QObject::connect(&scheduler, &SyncScheduler::drainFinished,
                     [&result](const DrainResult &r) { result = r; });
    scheduler.requestSync();
    while (scheduler.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 20);
    // Read as soon as the scheduler stops, so the settle time below is not in the figure.
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // Time for a refetch the drain's end might set off.
    QElapsedTimer settle;
    settle.start();
    // Waits at least one second, and longer while a board fetch is still in flight.
    while (settle.elapsed() < 1000 || board.state().isFetching())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    runToEnd([](ChangeQueue *q) -> QCoro::Task<bool> {
        co_await q->flush();
        co_return true;
    }(&queue));
    const int pages = fake.requestCount(QStringLiteral("GetProjectItems"));
    const int moves = fake.requestCount(QStringLiteral("UpdateItemStatus"));
    std::printf(
        "drain of 1000 queued moves on one open board (1000 cards): %.0f ms; %lld synced, %lld left\n", ms,
        static_cast<long long>(result.synced.size()), static_cast<long long>(queue.getOps().size()));
    // std::max keeps the division defined when the initial load counted no pages. For example, 20
    // pages at 10 per fetch counts 2 fetches.
    const int fetches = pages / std::max(1, pagesPerFetch);
    // 1 + 1000 is the count for one board fetch plus one request per queued move.
    std::printf(
        "  requests per drain: %d board fetch%s (%d GetProjectItems pages) + %d moves = %d (one board "
        "fetch + N is %d); GetProjectFields %d, total %d\n",
        fetches, fetches == 1 ? "" : "es", pages, moves, fetches + moves, 1 + 1000,
        fake.requestCount(QStringLiteral("GetProjectFields")), fake.totalRequests());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The overlay runs first and needs no event loop; the drain runs its events on app.
    overlayFigures();
    drainFigures();
    return 0;
}
