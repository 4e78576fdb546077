// The demo backend as the program uses it: through the transport with the demo marker token, with
// its database in "demo-board.json", and entered, resumed and left through DemoMode.
#include "board/board_json.h"
#include "board/board_rules.h"
#include "demo/demo_board_backend.h"
#include "demo/demo_data.h"
#include "demo/demo_mode.h"
#include "fake_github.h"
#include "github/errors.h"
#include "github/graphql_operations.h"
#include "github/rest_operations.h"
#include "github/transport.h"
#include "shell/http_facility.h"
#include "shell/key_value_store.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace quorvel;

namespace {

constexpr qint64 kNow = 1714564800000; // 2024-05-01T12:00:00.000Z
// Every call below passes this token, so the transport hands the request to the demo backend
// instead of sending it out.
const QString kDemo = QString::fromLatin1(kDemoToken);

// A program's worth of demo: the store file, the backend (no real wait, a fixed clock) and the
// transport, with the fake GitHub listening so that a call that leaked to the network would show.
struct DemoRig {
    // Declared first, so it is destroyed last and outlives the facility and backend that write
    // into its folder.
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStoreFacility> files;
    std::unique_ptr<DemoBoardBackend> backend;
    // Started in the constructor; tests read its request count and expect zero.
    fakegithub::FakeGitHub fake;
    QNetworkAccessManager network;
    std::unique_ptr<HttpFacility> http;
    std::unique_ptr<GitHubTransport> transport;

    DemoRig()
    {
        if (!fake.start())
            qFatal("the fake GitHub could not listen");
        // The fake's address goes into the environment before restart() first calls
        // githubApiBase() to build the transport.
        qputenv("QUORVEL_DEV_API_URL", fake.baseUrl().toString().toUtf8());
        http = std::make_unique<HttpFacility>(&network);
        // The constructor reuses restart(), so the first run and every later run are built the
        // same way.
        restart();
    }

    // A new run of the program over the same data folder.
    void restart()
    {
        // Torn down in dependency order: the transport holds a raw pointer to the backend, and the
        // backend wraps a store opened from the facility, so both go before the facility is
        // replaced.
        transport.reset();
        backend.reset();
        // Pending writes are flushed before the old facility is destroyed, so the next one reads
        // what was last saved. On the first call files is still null and this is skipped.
        if (files)
            files->waitForWrites();
        files = std::make_unique<KeyValueStoreFacility>(dir.path());
        backend =
            std::make_unique<DemoBoardBackend>(StoreFile::open(*files, QString::fromLatin1(kDemoStoreFile)));
        // A fixed clock makes a fresh build equal buildDemoDatabase(kNow), which several tests
        // compare against.
        backend->setClock([] { return kNow; });
        // A delay that completes at once. Tests that need operations to overlap replace it with a
        // real sleep.
        backend->setDelay([]() -> QCoro::Task<> { co_return; });
        transport = std::make_unique<GitHubTransport>(http.get(), githubApiBase(), nullptr, backend.get());
    }

    // What the file on disk holds under "demo:db", read by a fresh facility.
    std::optional<QJsonValue> stored()
    {
        // Flushed first so the separate reader below sees the latest write.
        files->waitForWrites();
        // A new facility over the same folder reads the file itself, not whatever the in-memory
        // facility holds.
        KeyValueStoreFacility reader(dir.path());
        // An empty optional means the key is absent, which the leaving tests use to show the
        // database was removed.
        return reader.open(QString::fromLatin1(kDemoStoreFile))->value(QString::fromLatin1(kDemoStoreKey));
    }

    std::optional<DemoDatabase> storedDatabase()
    {
        const std::optional<QJsonValue> value = stored();
        if (!value)
            return std::nullopt;
        // demoDatabaseFromText yields nullopt for text it rejects, so unreadable stored text also
        // gives nullopt here.
        return demoDatabaseFromText(value->toString());
    }
};

// QCoro's task cannot carry an exception_ptr as its value, so it travels in a struct.
struct Caught {
    // Stays null when the task finished without throwing.
    std::exception_ptr error;
};

// Runs the task to its end and records any exception instead of letting it escape; a normal result
// is discarded.
template <typename T> QCoro::Task<Caught> catching(QCoro::Task<T> task)
{
    Caught caught;
    try {
        co_await task;
    } catch (...) {
        caught.error = std::current_exception();
    }
    co_return caught;
}

// QCoro::waitFor never returns from a task that throws, so the failure is caught inside.
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    // Returns a null pointer when the task succeeded, which apiFailure turns into nullopt.
    return QCoro::waitFor(catching(std::move(task))).error;
}

struct ApiFailure {
    int status = 0;
    QString message;
};

// Gives nullopt both for a null pointer and for an exception that is not a GitHubApiError, so
// QVERIFY(failure) catches either case.
std::optional<ApiFailure> apiFailure(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const GitHubApiError &e) {
        return ApiFailure{e.status(), e.message()};
    } catch (...) {
    }
    return std::nullopt;
}

// Builds GraphQL variables inline. A repeated key keeps the later value, because
// QJsonObject::insert replaces.
QJsonObject vars(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto &[k, v] : members)
        o.insert(k, v);
    return o;
}

} // namespace

class TestDemoBackend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows the program's own path, from board list to status field to items to cards to board
    // view, with every answer coming from the demo database.
    void freshDemoShowsWebsiteRelaunchWithItsLanes()
    {
        DemoRig rig;
        GitHubTransport *t = rig.transport.get();
        const BoardListAnswer boards = QCoro::waitFor(fetchBoardList(t, kDemo));
        const BoardList list = buildBoardList(boards.viewerLogin, boards.projects);
        QCOMPARE(list.viewerLogin, QStringLiteral("you"));
        QCOMPARE(list.boards.size(), 2);
        const Board &web = list.boards[0];
        QCOMPARE(web.project.title, QStringLiteral("Website relaunch"));
        QCOMPARE(web.repoFullName, std::optional<QString>(QStringLiteral("northbank/website")));

        const ProjectFieldsAnswer fields = QCoro::waitFor(fetchProjectColumns(t, web.project.id, kDemo));
        const ProjectField status = projectFieldFromJson(fields.statusField);
        QCOMPARE(status.id, QStringLiteral("PVTSSF_demo_web"));
        const QJsonArray items = QCoro::waitFor(fetchAllProjectItems(t, web.project.id, kDemo));
        // The web board shows 18 cards in a fresh build; the resume test later counts 19 after
        // adding one.
        const CardList cards = projectItemsToCards(items, status.id);
        QCOMPARE(cards.size(), 18);

        BoardViewInput input;
        input.cards = cards;
        input.statusField = status;
        input.homeRepo = web.repoFullName;
        input.showAllRepos = false;
        input.nowMs = kNow;
        // With showAllRepos off and homeRepo set, cards from other repositories are counted in
        // repoFilter rather than shown.
        const BoardView view = buildBoardView(input);
        QStringList lanes;
        for (const Lane &lane : view.lanes)
            lanes << lane.column.name;
        QCOMPARE(lanes, (QStringList{"Todo", "In progress", "Review", "Done"}));
        // The two brand cards are hidden while only the board's own repository is shown.
        QCOMPARE(view.repoFilter.hiddenCount, 2);

        // Index 8 is where the demo data's one pull request sits in card order.
        const Card &gallery = cards[8];
        QCOMPARE(gallery.type, QStringLiteral("PULL_REQUEST"));
        QCOMPARE(gallery.state, std::optional<QString>(QStringLiteral("OPEN")));
        QCOMPARE(gallery.statusName, std::optional<QString>(QStringLiteral("Review")));

        QCOMPARE(QCoro::waitFor(fetchRepoLabels(t, "northbank", "website", kDemo)).size(), 10);
        // Zero requests reaching the fake shows that no call left the process.
        QCOMPARE(rig.fake.totalRequests(), 0);
        // The database was built once and saved at once.
        QVERIFY(rig.storedDatabase());
    }

    // The REST helpers go through the same transport and are answered from the same database.
    void restThroughTheTransport()
    {
        DemoRig rig;
        GitHubTransport *t = rig.transport.get();
        QCOMPARE(QCoro::waitFor(fetchUserRepos(t, kDemo)).size(), 3);
        QCOMPARE(QCoro::waitFor(fetchRepo(t, "northbank/website", kDemo))["node_id"].toString(),
                 QStringLiteral("R_demo_website"));
        QCOMPARE(QCoro::waitFor(fetchLabels(t, "northbank/website", kDemo)).size(), 10);
        // Issue 34 starts with three comments in a fresh build.
        QCOMPARE(QCoro::waitFor(fetchIssueComments(t, "northbank/website", 34, kDemo)).size(), 3);

        const QJsonObject added =
            QCoro::waitFor(addIssueComment(t, "northbank/website", 41, "Yes, optional.", kDemo));
        // New ids come from the database's nextId, which a fresh build sets to 5000, so the first
        // comment created gets 5000.
        QCOMPARE(added["id"].toInteger(), qint64(5000));
        const QJsonObject edited =
            QCoro::waitFor(editIssueComment(t, "northbank/website", 5000, "Optional it is.", kDemo));
        // The edit answer carries body_html rendered from the new body.
        QCOMPARE(edited["body_html"].toString(), QStringLiteral("<p>Optional it is.</p>"));
        QCoro::waitFor(deleteIssueComment(t, "northbank/website", 5000, kDemo));
        // The add and the delete cancel out, so issue 41 is back to the one comment it had in the
        // fresh build.
        QCOMPARE(QCoro::waitFor(fetchIssueComments(t, "northbank/website", 41, kDemo)).size(), 1);

        // A checked task box renders as ☑, following the demo markdown rules.
        QCOMPARE(
            QCoro::waitFor(renderMarkdown(t, "- [x] *done*", QStringLiteral("northbank/website"), kDemo)),
            QStringLiteral("<ul><li>☑ <em>done</em></li></ul>"));
        QCOMPARE(rig.fake.totalRequests(), 0);
    }

    // A raw request carrying the demo token is refused with a 400 instead of reaching the fake
    // server.
    void sendingTheDemoTokenDirectlyIsRefused()
    {
        DemoRig rig;
        GitHubRequest request;
        request.url = rig.transport->apiBase().resolved(QUrl(QStringLiteral("/user")));
        request.headers = {{"Authorization", "Bearer " + kDemo.toUtf8()}};
        ResponseHandler handler = [](GitHubResponse) -> QCoro::Task<QJsonValue> { co_return QJsonValue(); };
        const auto failure = apiFailure(failureOf(rig.transport->sendGitHubRequest(request, handler)));
        QVERIFY(failure);
        QCOMPARE(failure->status, 400);
        QCOMPARE(failure->message, QStringLiteral("GitHub API error 400: Not available on the demo board."));
        QCOMPARE(rig.fake.totalRequests(), 0);
    }

    // Each row pairs a refused request with its status, the exception message carrying the "GitHub
    // API error <status>:" prefix, and the text describeChangeFailure shows for it.
    void refusalsArriveAsGitHubApiErrors_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QJsonObject>("variables");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("changeFailure");
        QTest::newRow("blank title") << gql::updateIssue()
                                     << vars({{"issueId", "I_demo_website_41"}, {"title", ""}}) << 422
                                     << "GitHub API error 422: Title can't be blank."
                                     << "GitHub didn't accept this change.";
        QTest::newRow("closing a draft")
            << gql::updateDraftIssue() << vars({{"draftIssueId", "DI_demo_draft1"}, {"state", "CLOSED"}})
            << 422 << "GitHub API error 422: A draft can't be closed."
            << "GitHub didn't accept this change.";
        // An operation the backend does not know gets a 400, and describeChangeFailure shows the
        // backend's own wording instead of the generic line.
        QTest::newRow("unknown operation")
            << QStringLiteral("mutation StarRepository($id: ID!) { addStar(input: {starrableId: $id}) { "
                              "clientMutationId } }")
            << QJsonObject() << 400 << "GitHub API error 400: This isn't available on the demo board."
            << "This isn't available on the demo board.";
        // PVTI_x is not in the database, so removing it answers 404.
        QTest::newRow("gone item") << gql::deleteProjectItem()
                                   << vars({{"projectId", "PVT_demo_web"}, {"itemId", "PVTI_x"}}) << 404
                                   << "GitHub API error 404: Could not resolve to a ProjectV2Item."
                                   << "GitHub couldn't find it. It may have been deleted.";
    }

    void refusalsArriveAsGitHubApiErrors()
    {
        QFETCH(QString, document);
        QFETCH(QJsonObject, variables);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, changeFailure);
        DemoRig rig;
        // Called on graphqlRequest directly, so the document and variables reach the backend
        // without a helper in between.
        const std::exception_ptr error = failureOf(rig.transport->graphqlRequest(document, variables, kDemo));
        const auto failure = apiFailure(error);
        QVERIFY(failure);
        QCOMPARE(failure->status, status);
        QCOMPARE(failure->message, message);
        QCOMPARE(describeChangeFailure(error), changeFailure);
        // Nothing changed, so nothing beyond the first build was saved.
        QVERIFY(*rig.backend->database() == buildDemoDatabase(kNow));
    }

    // Takes a draft through its whole life: added, converted to an issue, moved, closed, labelled
    // and deleted, then removed a second time, which fails.
    void boardMutationsThroughTheTransport()
    {
        DemoRig rig;
        GitHubTransport *t = rig.transport.get();
        const QJsonObject added = QCoro::waitFor(addDraftIssue(t, "PVT_demo_web", "Menu photos", "", kDemo));
        const QJsonObject item = added["addProjectV2DraftIssue"]["projectItem"].toObject();
        // The item and its draft content share one id from nextId, 5000 in a fresh build.
        QCOMPARE(item["id"].toString(), QStringLiteral("PVTI_demo5000"));
        QCOMPARE(item["content"]["id"].toString(), QStringLiteral("DI_demo5000"));

        const QJsonObject converted =
            QCoro::waitFor(convertDraftIssue(t, "PVTI_demo5000", "R_demo_website", kDemo));
        const QJsonObject issue =
            converted["convertProjectV2DraftIssueItemToIssue"]["item"]["content"].toObject();
        // Conversion takes the next id, 5001, and issue number 42 from the website repository's
        // nextNumber.
        QCOMPARE(issue["id"].toString(), QStringLiteral("I_demo42_5001"));
        QCOMPARE(issue["number"].toInt(), 42);

        QCoro::waitFor(
            updateItemStatus(t, "PVT_demo_web", "PVTI_demo5000", "PVTSSF_demo_web", "opt_done", kDemo));
        QCoro::waitFor(updateIssue(t, "I_demo42_5001",
                                   IssueEdit{std::nullopt, std::nullopt, QStringLiteral("CLOSED")}, kDemo));
        QCoro::waitFor(addLabels(t, "I_demo42_5001", {"LA_web_content"}, kDemo));
        const CardList cards =
            projectItemsToCards(QCoro::waitFor(fetchAllProjectItems(t, "PVT_demo_web", kDemo)),
                                QStringLiteral("PVTSSF_demo_web"));
        // The added item was appended, so it is the last card.
        const Card &card = cards.last();
        QCOMPARE(card.itemId, QStringLiteral("PVTI_demo5000"));
        QCOMPARE(card.issueNumber, std::optional<int>(42));
        QCOMPARE(card.statusOptionId, std::optional<QString>(QStringLiteral("opt_done")));
        QCOMPARE(card.state, std::optional<QString>(QStringLiteral("CLOSED")));
        QCOMPARE(card.labels.size(), 1);

        // Deleting the issue also removes its project item, so the following removal of that item
        // reports 404.
        QCoro::waitFor(deleteIssue(t, "I_demo42_5001", kDemo));
        const auto again =
            apiFailure(failureOf(deleteProjectItem(t, "PVT_demo_web", "PVTI_demo5000", kDemo)));
        QVERIFY(again);
        QCOMPARE(again->status, 404);
        QCOMPARE(again->message,
                 QStringLiteral("GitHub API error 404: Could not resolve to a ProjectV2Item."));

        // Every change was saved, the last one last.
        QCoro::waitFor(rig.backend->whenSaved());
        const std::optional<DemoDatabase> saved = rig.storedDatabase();
        QVERIFY(saved);
        QVERIFY(*saved == *rig.backend->database());
        // 5000 went to the draft and 5001 to the converted issue, so the next free id is 5002.
        QCOMPARE(saved->nextId, qint64(5002));
        QCOMPARE(rig.fake.totalRequests(), 0);
    }

    void concurrentCallsShareOneDatabase()
    {
        DemoRig rig;
        // A real wait, so that both calls are in flight at once.
        rig.backend->setDelay([] { return QCoro::sleepFor(std::chrono::milliseconds(20)); });
        GitHubTransport *t = rig.transport.get();
        // Both calls start before either is awaited, so they overlap while they sleep.
        auto first = addDraftIssue(t, "PVT_demo_web", "One", "", kDemo);
        auto second = addDraftIssue(t, "PVT_demo_app", "Two", "", kDemo);
        const QJsonObject a = QCoro::waitFor(std::move(first));
        const QJsonObject b = QCoro::waitFor(std::move(second));
        // Ids are handed out in call order even though the calls overlap, and the two projects
        // draw from one counter.
        QCOMPARE(a["addProjectV2DraftIssue"]["projectItem"]["id"].toString(),
                 QStringLiteral("PVTI_demo5000"));
        QCOMPARE(b["addProjectV2DraftIssue"]["projectItem"]["id"].toString(),
                 QStringLiteral("PVTI_demo5001"));
        QCoro::waitFor(rig.backend->whenSaved());
        const std::optional<DemoDatabase> saved = rig.storedDatabase();
        QVERIFY(saved);
        // The 22 items of a fresh build plus the two drafts, so neither write overwrote the other.
        QCOMPARE(saved->items.size(), size_t(24));
    }

    // Changing an answer the caller received must not change what the backend serves next.
    void answersAreCopies()
    {
        DemoRig rig;
        QJsonObject answer = QCoro::waitFor(rig.transport->graphqlRequest(
            gql::getProjectFields(), vars({{"projectId", "PVT_demo_web"}}), kDemo));
        answer.remove(QStringLiteral("node"));
        const QJsonObject again = QCoro::waitFor(rig.transport->graphqlRequest(
            gql::getProjectFields(), vars({{"projectId", "PVT_demo_web"}}), kDemo));
        // The web project still reports its four fields after the first answer was altered.
        QCOMPARE(again["node"]["fields"]["nodes"].toArray().size(), 4);
    }

    void changesSurviveARestart()
    {
        DemoRig rig;
        QCoro::waitFor(addDraftIssue(rig.transport.get(), "PVT_demo_web", "Keep me", "", kDemo));
        QCoro::waitFor(rig.backend->whenSaved());
        // restart() flushes the writes and builds a new backend over the same file.
        rig.restart();
        QVERIFY(QCoro::waitFor(rig.backend->hasSavedDatabase()));
        const QJsonArray items =
            QCoro::waitFor(fetchAllProjectItems(rig.transport.get(), "PVT_demo_web", kDemo));
        QCOMPARE(items.last()["content"]["title"].toString(), QStringLiteral("Keep me"));
    }

    // Three ways to be unusable: text that is not JSON, a version other than 1, and a value that
    // is not a string at all.
    void unusableStoredDatabaseIsReplaced_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("not JSON") << QJsonValue(QStringLiteral("{oops"));
        QTest::newRow("older format") << QJsonValue(QStringLiteral(R"({"v":0,"items":[]})"));
        QTest::newRow("not a text") << QJsonValue(QJsonObject{{"v", 1}, {"items", QJsonArray()}});
    }

    void unusableStoredDatabaseIsReplaced()
    {
        QFETCH(QJsonValue, stored);
        DemoRig rig;
        auto store = rig.files->open(QString::fromLatin1(kDemoStoreFile));
        // Written straight through the store under the database key, bypassing the backend.
        QCoro::waitFor(store->set(QString::fromLatin1(kDemoStoreKey), stored));
        QVERIFY(QCoro::waitFor(store->save()));
        // None of the three values counts as a saved database.
        QVERIFY(!QCoro::waitFor(rig.backend->hasSavedDatabase()));

        // ensureDatabase builds a fresh database in place of the rejected value and saves it.
        QCoro::waitFor(rig.backend->ensureDatabase());
        QVERIFY(*rig.backend->database() == buildDemoDatabase(kNow));
        QVERIFY(rig.storedDatabase());
        QVERIFY(QCoro::waitFor(rig.backend->hasSavedDatabase()));
    }

    void removingWaitsForSavesAndStopsLateOperations()
    {
        DemoRig rig;
        // The database exists before the slow delay is set, so the late call only waits on the
        // delay.
        QCoro::waitFor(rig.backend->ensureDatabase());
        rig.backend->setDelay([] { return QCoro::sleepFor(std::chrono::milliseconds(30)); });
        // This call is still sleeping in the 30 ms delay when removeDatabase runs.
        auto late = addDraftIssue(rig.transport.get(), "PVT_demo_web", "Too late", "", kDemo);
        QCoro::waitFor(rig.backend->removeDatabase());
        // The operation that was waiting when the demo was left fails and does not bring it back.
        const auto failure = apiFailure(failureOf(std::move(late)));
        QVERIFY(failure);
        QCOMPARE(failure->status, 400);
        QVERIFY(!rig.backend->database());
        QVERIFY(!rig.stored());
        QVERIFY(!QCoro::waitFor(rig.backend->hasSavedDatabase()));
    }

    void enteringResumingAndLeaving()
    {
        DemoRig rig;
        QStringList calls;
        // Every DemoMode gets new hooks that log each call in order, so the tests compare the
        // exact sequence.
        const auto hooksFor = [&calls]() {
            DemoModeHooks hooks;
            hooks.setDemoOnline = [&calls](bool on) { calls << (on ? "online on" : "online off"); };
            hooks.clearQueryCache = [&calls] { calls << "clear cache"; };
            hooks.resetSelection = [&calls] { calls << "reset selection"; };
            hooks.setSelectedProject = [&calls](std::optional<Project> p) {
                // Logs the project's id, title and number, then "open" when its url is empty and
                // it is not closed, or "?" otherwise.
                calls << "select " + (p ? p->id + QLatin1Char(' ') + p->title + QLatin1Char(' ') +
                                              QString::number(p->number) +
                                              (p->url.isEmpty() && !p->closed ? " open" : " ?")
                                        : QStringLiteral("none"));
            };
            hooks.setPat = [&calls](std::optional<QString> pat) { calls << "pat " + pat.value_or("none"); };
            return hooks;
        };

        auto mode = std::make_unique<DemoMode>(rig.backend.get(), hooksFor());
        // With nothing saved, resumeDemo returns false and calls no hook.
        QVERIFY(!QCoro::waitFor(mode->resumeDemo()));
        QVERIFY(calls.isEmpty());

        QSignalSpy entering(mode.get(), &DemoMode::enteringChanged);
        QCoro::waitFor(mode->enterDemo());
        QCOMPARE(calls,
                 (QStringList{"online on", "clear cache", "reset selection",
                              "select PVT_demo_web Website relaunch 4 open", "pat quorvel-demo-board"}));
        // Two emissions: entering is set while the demo is being prepared and cleared when it is
        // ready.
        QCOMPARE(entering.count(), 2);
        QVERIFY(!mode->isEntering());
        // Saved before the demo starts, so a restart right away resumes it.
        QVERIFY(rig.storedDatabase());

        QCoro::waitFor(addDraftIssue(rig.transport.get(), "PVT_demo_web", "Mine", "", kDemo));
        QCoro::waitFor(rig.backend->whenSaved());
        // The old mode holds the old backend, so it goes before restart() replaces the backend.
        mode.reset();
        rig.restart();
        mode = std::make_unique<DemoMode>(rig.backend.get(), hooksFor());
        calls.clear();
        QVERIFY(QCoro::waitFor(mode->resumeDemo()));
        // Resuming only turns online on and sets the token; the cache and the selection are not
        // touched.
        QCOMPARE(calls, (QStringList{"online on", "pat quorvel-demo-board"}));
        // The 18 fresh cards plus "Mine", read back from the saved database.
        QCOMPARE(QCoro::waitFor(fetchAllProjectItems(rig.transport.get(), "PVT_demo_web", kDemo)).size(), 19);

        calls.clear();
        QCoro::waitFor(mode->leaveDemo(true));
        // Passing true also clears the token, logged as "pat none".
        QCOMPARE(calls, (QStringList{"clear cache", "reset selection", "online off", "pat none"}));
        // Leaving removes the stored database, so the next resume finds nothing.
        QVERIFY(!rig.stored());
        QVERIFY(!QCoro::waitFor(mode->resumeDemo()));

        // A new visit starts from fresh data.
        QCoro::waitFor(mode->enterDemo());
        // Back to the 18 cards of a fresh build; "Mine" was not kept.
        QCOMPARE(QCoro::waitFor(fetchAllProjectItems(rig.transport.get(), "PVT_demo_web", kDemo)).size(), 18);

        // Saving a real token leaves without signing out: the caller sets the new token.
        calls.clear();
        QCoro::waitFor(mode->leaveDemo(false));
        QCOMPARE(calls, (QStringList{"clear cache", "reset selection", "online off"}));
        QCOMPARE(rig.fake.totalRequests(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDemoBackend)
#include "test_demo_backend.moc"
