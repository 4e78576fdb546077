/*
 * Starts a loopback fake GitHub and wires the program's HTTP facility, connectivity monitor,
 * transport, query cache, change queue and sync scheduler to it, then seeds one repository, one
 * project and a chosen number of issue items. Tests drive coroutines to completion with await,
 * which turns the event loop through spinUntil and rethrows any failure. ChangesRig records
 * Changes with GitHub's current card as their base and reads or writes the fake's data directly.
 * BoardRig adds BoardMutations and a QueryObserver on the project items, so the cache behaves as
 * it does with a board on screen. The constructor sets the API URL variable before githubApiBase
 * is first called.
 */
#pragma once

#include "board/board_queries.h"
#include "board/board_rules.h"
#include "board/query_cache.h"
#include "changes/board_mutations.h"
#include "changes/change_queue.h"
#include "changes/change_rules.h"
#include "changes/replay.h"
#include "changes/sync_api.h"
#include "changes/sync_scheduler.h"
#include "fake_github.h"
#include "github/connectivity_monitor.h"
#include "github/graphql_operations.h"
#include "github/transport.h"
#include "shell/http_facility.h"
#include "shell/key_value_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>

// The fake GitHub on loopback with the program's GitHub access, query cache, change queue and
// replay wired to it, as the app wires them. One board "Board" with lanes Todo, In progress and
// Done, and issues in octo/repo.
namespace quorvel::test {

// Token the rig signs in with; signIn loads the queue stored under queueKeyForToken of it.
inline const QString kRigToken = QStringLiteral("ghp_changesrigtoken0123456789");

// Waits for a coroutine and hands back its value, or rethrows what it threw.
template <typename T>
QCoro::Task<> captureInto(QCoro::Task<T> task, std::optional<T> *out, std::exception_ptr *error, bool *done)
{
    // Any exception, including one from the awaited task, is stored and not propagated, so the
    // caller can rethrow it outside the coroutine; done is set on both paths.
    try {
        T value = co_await task;
        // emplace builds the value inside the optional, so T needs no default constructor.
        out->emplace(std::move(value));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

// Same as captureInto for tasks without a value; done is set on success and on failure alike.
inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr *error, bool *done)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

// Runs the event loop until `done` holds, without the fixed sleeps of QTest::qWaitFor: loopback
// HTTP needs many turns of the loop, and the randomized stories must run in seconds.
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    // The timeout counts from entry; a false return leaves it to the caller to decide what a
    // timeout means.
    QElapsedTimer timer;
    timer.start();
    QTimer wake; // WaitForMoreEvents sleeps until something happens; this is something
    wake.start(20);
    // done is checked before each wait, so a condition that already holds returns at once without
    // processing events.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Each turn waits at most 50 ms, so the elapsed time is checked again within that span
        // even when nothing arrives.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    }
    return true;
}

// Starts the task through captureInto, spins until it finishes, then returns its value or
// rethrows; reaching the 60 s limit ends the whole test process through qFatal.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    std::exception_ptr error;
    bool done = false;
    captureInto<T>(std::move(task), &out, &error, &done);
    if (!spinUntil([&done] { return done; }))
        qFatal("a coroutine did not finish within 60 s");
    if (error)
        std::rethrow_exception(error);
    // out is always set when no error was stored, since captureInto sets one or the other before
    // done.
    return std::move(*out);
}

// Overload for tasks without a value, with the same 60 s limit and rethrow.
inline void await(QCoro::Task<> task)
{
    std::exception_ptr error;
    bool done = false;
    captureVoid(std::move(task), &error, &done);
    if (!spinUntil([&done] { return done; }))
        qFatal("a coroutine did not finish within 60 s");
    if (error)
        std::rethrow_exception(error);
}

// Probes never fire on their own: tests say when GitHub is back.
class IdleProbeTimer : public ProbeTimer {
public:
    // The callback is dropped, so no probe ever runs; tests mark GitHub reachable again by calling
    // recordContact.
    void start(std::chrono::milliseconds, std::function<void()>) override {}
    void stop() override {}
    [[nodiscard]] bool isActive() const override { return false; }
};

// Most parts are built in the constructor body in dependency order; the clock alone is made at
// declaration, starting at the current wall time, so tests can move cache time forward with
// advance.
struct ChangesRig {
    fakegithub::FakeGitHub fake;
    QNetworkAccessManager network;
    std::unique_ptr<HttpFacility> http;
    std::unique_ptr<ConnectivityMonitor> monitor;
    std::unique_ptr<GitHubTransport> transport;
    std::shared_ptr<ManualQueryClock> clock =
        std::make_shared<ManualQueryClock>(QDateTime::currentMSecsSinceEpoch());
    std::unique_ptr<QueryCache> cache;
    // Holds the queue's store file; as a member it is destroyed after stores, and the destructor
    // waits for writes first.
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStoreFacility> stores;
    // The queue reads this through a lambda on each call, so a test that changes the token affects
    // later queue calls.
    QString token = kRigToken;
    std::unique_ptr<ChangeQueue> queue;
    std::unique_ptr<SyncScheduler> scheduler;

    QString projectId;
    QString statusFieldId;
    QStringList optionIds; // Todo, In progress, Done
    QStringList optionNames;
    QStringList itemIds; // one item per issue, all in Todo
    QStringList issueNodeIds;
    QString labelId; // "bug" of octo/repo
    QString repoNodeId;

    // issues sets how many issues, and so items, are seeded; index i of itemIds and issueNodeIds
    // refers to the same issue.
    explicit ChangesRig(int issues = 3)
    {
        if (!fake.start())
            qFatal("the fake GitHub could not listen");
        // Points the program's GitHub base at the fake; it is set before the githubApiBase calls
        // below.
        qputenv("QUORVEL_DEV_API_URL", fake.baseUrl().toString().toUtf8());
        http = std::make_unique<HttpFacility>(&network);
        monitor = std::make_unique<ConnectivityMonitor>(http.get(), githubApiBase());
        // Swapped in right after the monitor is made, so its probes never run.
        monitor->setProbeTimer(std::make_unique<IdleProbeTimer>());
        transport = std::make_unique<GitHubTransport>(http.get(), githubApiBase(), monitor.get());
        cache = std::make_unique<QueryCache>(clock);
        // Passes each online change the monitor reports on to the cache.
        monitor->setNetworkSwitch([c = cache.get()](bool online) { c->setOnline(online); });
        stores = std::make_unique<KeyValueStoreFacility>(dir.path());
        queue = std::make_unique<ChangeQueue>(stores->open(QStringLiteral("offline-queue.json")),
                                              [this] { return token; });
        scheduler = std::make_unique<SyncScheduler>(queue.get(), monitor.get());

        auto &d = fake.data();
        fakegithub::Repo &repo = d.addRepo(QStringLiteral("octo"), QStringLiteral("repo"));
        labelId = d.addLabel(repo, QStringLiteral("bug"), QStringLiteral("d73a4a")).nodeId;
        repoNodeId = repo.nodeId;
        fakegithub::Project &project =
            d.addProject(QStringLiteral("Board"),
                         {QStringLiteral("Todo"), QStringLiteral("In progress"), QStringLiteral("Done")});
        projectId = project.id;
        const fakegithub::Field *status = fakegithub::Data::statusField(project);
        statusFieldId = status->id;
        for (const auto &o : status->options) {
            optionIds << o.id;
            optionNames << o.name;
        }
        for (int i = 0; i < issues; ++i) {
            fakegithub::Repo *r = d.repo(QStringLiteral("octo"), QStringLiteral("repo"));
            fakegithub::Issue &issue = d.addIssue(*r, QStringLiteral("Issue %1").arg(i + 1));
            issue.body = QStringLiteral("Body %1").arg(i + 1);
            issueNodeIds << issue.nodeId;
            const fakegithub::Issue copy = issue;
            itemIds << d.addIssueItem(*d.project(projectId), copy, optionIds[0]).id;
        }
    }

    // The scheduler goes before the queue it uses, and pending store writes finish before the
    // temporary directory is removed with the members.
    ~ChangesRig()
    {
        scheduler.reset();
        queue.reset();
        stores->waitForWrites();
    }

    // Loads the token's queue and binds replay to it, as a sign-in does.
    void signIn()
    {
        // The queue is loaded from this token's key before the scheduler is bound, so replay
        // starts from what was stored.
        await(queue->load(queueKeyForToken(token)));
        scheduler->bind(cache.get(), api());
    }

    // Each call builds a new GitHubSyncApi over the shared transport and cache with the token as
    // it is now.
    [[nodiscard]] std::shared_ptr<SyncApi> api()
    {
        return std::make_shared<GitHubSyncApi>(transport.get(), cache.get(), token);
    }

    // GitHub's cards as the board would load them now.
    CardList remoteCards() { return await(api()->fetchCards(projectId)); }
    // Fetches GitHub's list on every call; an item that is not listed gives a default Card with an
    // empty itemId.
    Card remoteCard(const QString &itemId)
    {
        for (const Card &c : remoteCards()) {
            if (c.itemId == itemId)
                return c;
        }
        return {};
    }

    // Sends the queue once; the online check goes through a QPointer, so it reads false if the
    // monitor is gone.
    DrainResult drain()
    {
        QPointer<ConnectivityMonitor> m = monitor.get();
        return await(drainQueue(queue.get(), api(), [m] { return m && m->isOnline(); }));
    }

    // The option id a card has on GitHub, empty without one.
    QString remoteOption(const QString &itemId)
    {
        // Reads the fake's data directly, so it sends no request and leaves request counts
        // unchanged.
        fakegithub::Project *p = fake.data().project(projectId);
        fakegithub::Item *item = p ? fake.data().item(*p, itemId) : nullptr;
        return item ? item->values.value(statusFieldId).toString() : QString();
    }
    // An empty optionId removes the value, leaving the item with no lane; the project and item
    // must exist, as neither is checked.
    void setRemoteOption(const QString &itemId, const QString &optionId)
    {
        fakegithub::Project *p = fake.data().project(projectId);
        fakegithub::Item *item = fake.data().item(*p, itemId);
        if (optionId.isEmpty())
            item->values.remove(statusFieldId);
        else
            item->values.insert(statusFieldId, optionId);
    }
    fakegithub::Issue *issue(int index) { return fake.data().issueByNodeId(issueNodeIds[index]); }

    // Changes as the board mutations record them, with GitHub's current card as their base.
    Change recordMove(int index, int toOption)
    {
        // The base comes from a fresh fetch, which is a request to the fake.
        const Card base = remoteCard(itemIds[index]);
        Change c;
        c.kind = ChangeKind::Move;
        c.projectId = projectId;
        c.itemId = itemIds[index];
        c.cardTitle = base.title;
        c.fieldId = statusFieldId;
        c.toOptionId = optionIds[toOption];
        c.toOptionName = optionNames[toOption];
        c.baseOptionId = base.statusOptionId;
        c.baseOptionName = base.statusName;
        return stampChange(c, QDateTime::currentMSecsSinceEpoch());
    }
    Change recordEdit(int index, const EditFields &changes)
    {
        const Card base = remoteCard(itemIds[index]);
        Change c;
        c.kind = ChangeKind::Edit;
        c.projectId = projectId;
        c.itemId = itemIds[index];
        c.cardTitle = base.title;
        c.target = EditTarget::Issue;
        c.nodeId = issueNodeIds[index];
        c.changes = changes;
        // The base holds only the fields being changed, e.g. a title-only edit leaves base.body
        // and base.state unset.
        if (changes.title)
            c.base.title = base.title;
        if (changes.body)
            c.base.body = base.body;
        // A state base is recorded only when GitHub's card has a non-empty state.
        if (changes.state && base.state && !base.state->isEmpty())
            c.base.state = base.state;
        return stampChange(c, QDateTime::currentMSecsSinceEpoch());
    }
    Change recordLabel(int index, const QString &action)
    {
        Change c;
        c.kind = ChangeKind::Label;
        c.projectId = projectId;
        c.itemId = itemIds[index];
        c.labelableId = issueNodeIds[index];
        c.action = labelActionFromName(action).value_or(LabelAction::Add);
        c.label = Label{labelId, QStringLiteral("bug"), QStringLiteral("d73a4a")};
        return stampChange(c, QDateTime::currentMSecsSinceEpoch());
    }
    Change recordComment(int index, const QString &body)
    {
        Change c;
        c.kind = ChangeKind::Comment;
        c.projectId = projectId;
        c.itemId = itemIds[index];
        c.repoFullName = QStringLiteral("octo/repo");
        // The issue number comes from the fake's data, not from the card.
        c.issueNumber = issue(index)->number;
        c.body = body;
        return stampChange(c, QDateTime::currentMSecsSinceEpoch());
    }
    Change recordCreate(const QString &title, const QString &body, int option)
    {
        Change c;
        c.kind = ChangeKind::Create;
        c.projectId = projectId;
        // A fresh local item id stands for the card until GitHub gives it one.
        c.itemId = newLocalItemId();
        c.cardTitle = title;
        c.title = title;
        c.body = body;
        c.statusFieldId = statusFieldId;
        c.statusOptionId = optionIds[option];
        c.statusName = optionNames[option];
        return stampChange(c, QDateTime::currentMSecsSinceEpoch());
    }
};

// The board's items as the board view loads them.
inline QCoro::Task<QVariant> loadCards(GitHubTransport *transport, QString projectId, QString statusFieldId,
                                       QString token)
{
    // Fetches every project item through the transport and turns them into cards by the status
    // field, wrapped as a QVariant for the cache.
    const QJsonArray items = co_await fetchAllProjectItems(transport, projectId, token);
    co_return QVariant::fromValue(projectItemsToCards(items, statusFieldId));
}

// A board on screen: the rig with the mutations and the items entry in use by a view.
struct BoardRig : ChangesRig {
    std::unique_ptr<BoardMutations> mutations;
    std::unique_ptr<QueryObserver> board;

    BoardRig()
    {
        // Shares the rig's cache, transport, monitor, queue and scheduler, so mutations and replay
        // see the same state.
        mutations = std::make_unique<BoardMutations>(cache.get(), transport.get(), monitor.get(), queue.get(),
                                                     scheduler.get());
        mutations->setContext(MutationContext{token, projectId, statusFieldId});
        board = std::make_unique<QueryObserver>(cache.get());
        GitHubTransport *t = transport.get();
        const QString p = projectId, f = statusFieldId, tok = token;
        // The fetcher captures copies of the transport pointer, ids and token, so a later change
        // to the rig's token does not reach it.
        board->setQuery(query_keys::projectItems(projectId),
                        [t, p, f, tok]() { return loadCards(t, p, f, tok); });
        // Waits for the first load to land in the cache, then signs in, so every test starts with
        // a loaded board and a bound queue.
        if (!spinUntil(
                [this] { return cache->dataAs<CardList>(query_keys::projectItems(projectId)).has_value(); }))
            qFatal("the board did not load");
        signIn();
    }

    [[nodiscard]] CardList cached() const
    {
        // An unloaded board reads as an empty list.
        return cache->dataAs<CardList>(query_keys::projectItems(projectId)).value_or(CardList{});
    }
    [[nodiscard]] Card cachedCard(const QString &itemId) const
    {
        for (const Card &c : cached()) {
            if (c.itemId == itemId)
                return c;
        }
        return {};
    }
    // The board as the user sees it: GitHub's copy with the pending Changes laid over it.
    [[nodiscard]] CardList shown() const { return applyPendingChanges(cached(), queue->getOps(), projectId); }
    [[nodiscard]] Card shownCard(const QString &itemId) const
    {
        for (const Card &c : shown()) {
            if (c.itemId == itemId)
                return c;
        }
        return {};
    }
    // Marks GitHub unreachable at once; it stays so until a test calls recordContact, since probes
    // never fire.
    void goOffline() { monitor->recordUnreachable(); }
    void waitForBoardLoaded()
    {
        // QTRY_VERIFY retries until the items query stops fetching, failing the current test on
        // timeout.
        QTRY_VERIFY(!cache->state(query_keys::projectItems(projectId))->isFetching());
    }
};

} // namespace quorvel::test
