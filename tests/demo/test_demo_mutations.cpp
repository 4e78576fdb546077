// The board mutations on the demo board: no change queue, every edit goes straight to the demo
// backend through the transport, and the demo's refusals roll the board back like GitHub's.
#include "board/board_queries.h"
#include "board/board_rules.h"
#include "board/query_cache.h"
#include "board/query_clock.h"
#include "changes/board_mutations.h"
#include "changes/sync_api.h"
#include "demo/demo_board_backend.h"
#include "fake_github.h"
#include "github/connectivity_monitor.h"
#include "github/errors.h"
#include "github/graphql_operations.h"
#include "github/transport.h"
#include "shell/http_facility.h"
#include "shell/key_value_store.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace quorvel;

namespace {

// Every mutation context and every board load in these tests carries this token as the token it
// sends.
const QString kDemo = QString::fromLatin1(kDemoToken);
const QString kWeb = QStringLiteral("PVT_demo_web");
const QString kStatus = QStringLiteral("PVTSSF_demo_web");

// Holds whatever a task threw; a null pointer means the task ran to completion.
struct Caught {
    std::exception_ptr error;
};

// Awaits the task inside a catch-all, so an exception lands in Caught::error instead of leaving
// the coroutine; the returned task itself never throws.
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
    // Callers treat the result as a bool: QVERIFY(!failureOf(...)) asserts success, and
    // errorMessage() reads the text of a failure.
    return QCoro::waitFor(catching(std::move(task))).error;
}

// The parameters are taken by value because a coroutine copies them into its frame, so they
// outlive the co_await; references would point at the caller's temporaries after suspension.
QCoro::Task<QVariant> loadCards(GitHubTransport *transport, QString projectId, QString statusFieldId,
                                QString token)
{
    auto fetching = fetchAllProjectItems(transport, projectId, token);
    const QJsonArray items = co_await fetching;
    // Wrapped in a QVariant for the cache, which the rig reads back with dataAs<CardList>.
    co_return QVariant::fromValue(projectItemsToCards(items, statusFieldId));
}

// The demo board open on screen, wired as the program wires it in demo mode.
struct DemoBoardRig {
    // Members are destroyed in reverse order, so the transport goes before the backend it holds,
    // and this directory, holding the store file, is removed last.
    QTemporaryDir dir;
    KeyValueStoreFacility files{dir.path()};
    // Any request that escaped the demo would be counted here; the tests require totalRequests()
    // to stay at 0.
    fakegithub::FakeGitHub fake;
    QNetworkAccessManager network;
    std::unique_ptr<HttpFacility> http;
    std::unique_ptr<DemoBoardBackend> backend;
    std::unique_ptr<ConnectivityMonitor> monitor;
    std::unique_ptr<GitHubTransport> transport;
    // Shared with the cache and never advanced by these tests.
    std::shared_ptr<ManualQueryClock> clock = std::make_shared<ManualQueryClock>(1714564800000);
    std::unique_ptr<QueryCache> cache;
    std::unique_ptr<BoardMutations> mutations;
    std::unique_ptr<QueryObserver> board;

    DemoBoardRig()
    {
        // Without a listening server the rest of the rig has no address to use, so the whole run
        // stops.
        if (!fake.start())
            qFatal("the fake GitHub could not listen");
        // Set before githubApiBase() is called below for the monitor and the transport.
        qputenv("QUORVEL_DEV_API_URL", fake.baseUrl().toString().toUtf8());
        http = std::make_unique<HttpFacility>(&network);
        backend =
            std::make_unique<DemoBoardBackend>(StoreFile::open(files, QString::fromLatin1(kDemoStoreFile)));
        // The replacement delay completes at once, so each demo answer comes back without waiting.
        backend->setDelay([]() -> QCoro::Task<> { co_return; });
        monitor = std::make_unique<ConnectivityMonitor>(http.get(), githubApiBase(), false);
        transport =
            std::make_unique<GitHubTransport>(http.get(), githubApiBase(), monitor.get(), backend.get());
        cache = std::make_unique<QueryCache>(clock);
        // Installed before start(), so the cache hears every online report the monitor makes.
        monitor->setNetworkSwitch([c = cache.get()](bool online) { c->setOnline(online); });
        // Without a network at all, the demo still counts as online.
        monitor->setDemoOnline(true);
        monitor->start();
        mutations =
            std::make_unique<BoardMutations>(cache.get(), transport.get(), monitor.get(), nullptr, nullptr);
        // Token, board and status field that every mutation in these tests works against.
        mutations->setContext(MutationContext{kDemo, kWeb, kStatus});
        board = std::make_unique<QueryObserver>(cache.get());
        GitHubTransport *t = transport.get();
        // The raw transport pointer is captured; this stays sound because the destructor resets
        // the observer before the transport is destroyed.
        board->setQuery(query_keys::projectItems(kWeb), [t]() { return loadCards(t, kWeb, kStatus, kDemo); });
        // Each test starts only once the first load of the board is in the cache.
        QTRY_VERIFY(cache->dataAs<CardList>(query_keys::projectItems(kWeb)).has_value());
    }

    ~DemoBoardRig()
    {
        // The observer and the mutations go first, while the transport and backend they use still
        // exist.
        board.reset();
        mutations.reset();
        // Blocks on the backend's whenSaved() task before the remaining members, the temporary
        // directory among them, are destroyed.
        QCoro::waitFor(backend->whenSaved());
    }

    [[nodiscard]] CardList cached() const
    {
        // An empty list when the board has not been cached.
        return cache->dataAs<CardList>(query_keys::projectItems(kWeb)).value_or(CardList{});
    }
    [[nodiscard]] std::optional<Card> card(const QString &itemId) const
    {
        // Linear scan over a copy of the cached list; the first card with a matching item id wins.
        for (const Card &c : cached()) {
            if (c.itemId == itemId)
                return c;
        }
        return std::nullopt;
    }
    // A mutation can start a refetch; tests call this before checking what only the reload fills
    // in.
    void waitForBoard() const { QTRY_VERIFY(!cache->state(query_keys::projectItems(kWeb))->isFetching()); }
};

} // namespace

class TestDemoMutations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A move goes straight to the demo: the cached card and the demo database both hold the new
    // option at once, with nothing queued.
    void moveIsSentToTheDemo()
    {
        DemoBoardRig rig;
        QCOMPARE(rig.cached().size(), 18);
        const MutationResult r = QCoro::waitFor(rig.mutations->moveCard(MoveCardInput{
            QStringLiteral("PVTI_demo_website_41"), QStringLiteral("opt_done"), QStringLiteral("Done")}));
        // The demo board has no change queue, so the result is never queued.
        QVERIFY(!r.queued);
        QCOMPARE(rig.card("PVTI_demo_website_41")->statusOptionId,
                 std::optional<QString>(QStringLiteral("opt_done")));
        QCOMPARE(rig.backend->database()->item(QStringLiteral("PVTI_demo_website_41"))->statusOptionId,
                 std::optional<QString>(QStringLiteral("opt_done")));
        // The status name is checked only after the refetch settles, so it is the name loaded from
        // the demo database.
        rig.waitForBoard();
        QCOMPARE(rig.card("PVTI_demo_website_41")->statusName,
                 std::optional<QString>(QStringLiteral("Done")));
        // Nothing reached the fake server; the demo backend answered everything.
        QCOMPARE(rig.fake.totalRequests(), 0);
    }

    // A whitespace-only title is refused with 422; the error is thrown and kept in editState, and
    // both the cached card and the demo database keep the old title.
    void refusedEditRollsBack()
    {
        DemoBoardRig rig;
        // Copied before the edit so the rollback can be compared against it.
        const Card before = *rig.card(QStringLiteral("PVTI_demo_website_41"));
        EditIssueInput input;
        input.issueId = QStringLiteral("I_demo_website_41");
        input.itemId = before.itemId;
        input.fields.title = QStringLiteral("   ");
        const std::exception_ptr error = failureOf(rig.mutations->editIssue(input));
        QCOMPARE(errorMessage(error), QStringLiteral("GitHub API error 422: Title can't be blank."));
        QCOMPARE(rig.mutations->editState()->errorMessage(),
                 QStringLiteral("GitHub API error 422: Title can't be blank."));
        QCOMPARE(rig.card(before.itemId)->title, before.title);
        QCOMPARE(rig.backend->database()->content(QStringLiteral("I_demo_website_41"))->title, before.title);

        // A valid draft edit right after the refusal still goes through, so the refusal leaves
        // later edits working.
        EditDraftInput close;
        close.draftIssueId = QStringLiteral("DI_demo_draft1");
        close.itemId = QStringLiteral("PVTI_demo_draft1");
        close.title = QStringLiteral("Photos");
        QVERIFY(!failureOf(rig.mutations->editDraft(close)));
        rig.waitForBoard();
        QCOMPARE(rig.card(close.itemId)->title, QStringLiteral("Photos"));
    }

    // A new draft takes ids from the demo's counter (5000 in a fresh database), is converted into
    // issue 42 of the website repository, then deleted.
    void newCardConvertedAndDeleted()
    {
        DemoBoardRig rig;
        CreateCardInput create;
        create.title = QStringLiteral("Menu photos");
        create.statusOptionId = QStringLiteral("opt_review");
        create.statusName = QStringLiteral("Review");
        create.statusFieldId = kStatus;
        const MutationResult made = QCoro::waitFor(rig.mutations->createCard(create));
        QVERIFY(made.card);
        QCOMPARE(made.card->itemId, QStringLiteral("PVTI_demo5000"));
        QCOMPARE(made.card->issueNodeId, std::optional<QString>(QStringLiteral("DI_demo5000")));
        QCOMPARE(rig.card(QStringLiteral("PVTI_demo5000"))->statusOptionId,
                 std::optional<QString>(QStringLiteral("opt_review")));
        QCOMPARE(rig.backend->database()->item(QStringLiteral("PVTI_demo5000"))->statusOptionId,
                 std::optional<QString>(QStringLiteral("opt_review")));

        // Conversion keeps the item id; the new issue node id is built from issue number 42 and
        // the next counter value 5001.
        const MutationResult converted = QCoro::waitFor(rig.mutations->convertDraft(
            ConvertDraftInput{QStringLiteral("PVTI_demo5000"), QStringLiteral("R_demo_website")}));
        QVERIFY(converted.card);
        QCOMPARE(converted.card->issueNumber, std::optional<int>(42));
        QCOMPARE(converted.card->issueNodeId, std::optional<QString>(QStringLiteral("I_demo42_5001")));
        QCOMPARE(rig.card(QStringLiteral("PVTI_demo5000"))->type, QStringLiteral("ISSUE"));

        // The issue goes first and takes its item with it; the card still leaves the board.
        DeleteCardInput remove{QStringLiteral("PVTI_demo5000"), QStringLiteral("ISSUE"),
                               QStringLiteral("I_demo42_5001")};
        QVERIFY(!failureOf(rig.mutations->deleteCard(remove)));
        QVERIFY(!rig.card(QStringLiteral("PVTI_demo5000")));
        QVERIFY(!rig.backend->database()->item(QStringLiteral("PVTI_demo5000")));
        QVERIFY(!rig.backend->database()->content(QStringLiteral("I_demo42_5001")));
        rig.waitForBoard();
        // After the refetch the board is back to its 18 starting cards.
        QCOMPARE(rig.cached().size(), 18);
    }

    // Labels, a comment and a markdown preview, all answered by the demo with no request to the
    // fake server.
    void labelsCommentsAndPreview()
    {
        DemoBoardRig rig;
        const QString item = QStringLiteral("PVTI_demo_website_41");
        const QString issue = QStringLiteral("I_demo_website_41");
        const auto labelNames = [&rig, &item] {
            QStringList names;
            const std::optional<Card> card = rig.card(item); // the loop must not outlive a temporary
            for (const Label &l : card->labels)
                names << l.name;
            return names;
        };
        // The new label is appended after the card's existing feature and medium labels.
        ChangeLabelInput add{
            item, issue, LabelAction::Add,
            Label{QStringLiteral("LA_web_bug"), QStringLiteral("bug"), QStringLiteral("d73a4a")}};
        QVERIFY(!failureOf(rig.mutations->changeLabel(add)));
        QCOMPARE(labelNames(), (QStringList{"feature", "medium", "bug"}));

        // A label of another repository is refused, and the card loses it again.
        ChangeLabelInput foreign{
            item, issue, LabelAction::Add,
            Label{QStringLiteral("LA_brand_print"), QStringLiteral("print"), QStringLiteral("d4c5f9")}};
        QCOMPARE(errorMessage(failureOf(rig.mutations->changeLabel(foreign))),
                 QStringLiteral("GitHub API error 404: Could not resolve to a Label."));
        QCOMPARE(labelNames(), (QStringList{"feature", "medium", "bug"}));

        // The comment takes id 5000 from the fresh database's counter, and its markdown is
        // rendered to HTML.
        const MutationResult comment = QCoro::waitFor(rig.mutations->addComment(AddCommentInput{
            item, QStringLiteral("northbank/website"), 41, QStringLiteral("Optional, *please*")}));
        QCOMPARE(comment.comment.value(QLatin1String("id")).toInteger(), qint64(5000));
        QCOMPARE(comment.comment.value(QLatin1String("body_html")).toString(),
                 QStringLiteral("<p>Optional, <em>please</em></p>"));
        rig.waitForBoard();
        // The reload shows one more comment than the card had.
        QCOMPARE(rig.card(item)->commentCount, 2);

        const MutationResult preview = QCoro::waitFor(rig.mutations->previewMarkdown(
            PreviewMarkdownInput{QStringLiteral("> quoted"), QStringLiteral("northbank/website")}));
        QCOMPARE(preview.html, QStringLiteral("<blockquote><p>quoted</p></blockquote>"));
        QCOMPARE(rig.fake.totalRequests(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDemoMutations)
#include "test_demo_mutations.moc"
