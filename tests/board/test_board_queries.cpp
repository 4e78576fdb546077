/*
 * Tests the board's GitHub queries against an in-process fake that answers GraphQL operations by
 * name and REST calls by path, recording each call in order. A Fixture wires the fake in as the
 * transport's demo backend, builds a query cache on a hand-driven clock, and gives BoardQueries
 * the demo token. The tests check that items come in pages of 50 until no page follows. They check
 * that an open board asks for items only after the fields query succeeds with a Status field. They
 * also check that the board's home repository is derived from its cards and fetched alone when the
 * user's repository list lacks it.
 */
#include "board/board_observers.h"
#include "board/board_queries.h"
#include "board/query_kinds.h"
#include "board_test_support.h"
#include "github/demo_backend.h"
#include "github/errors.h"
#include "github/graphql_operations.h"
#include "github/transport.h"

#include <QtTest>

using namespace quorvel;

namespace {

// The repository shape the GraphQL nodes use: a name plus an owner login.
QJsonObject repoNode(const QString &owner, const QString &name)
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("owner"), QJsonObject{{QStringLiteral("login"), owner}}}};
}

// Wraps nodes in a connection with pageInfo; callers pass an empty cursor where no page follows.
QJsonObject page(const QJsonArray &nodes, bool hasNext, const QString &cursor)
{
    return QJsonObject{{QStringLiteral("nodes"), nodes},
                       {QStringLiteral("pageInfo"), QJsonObject{{QStringLiteral("hasNextPage"), hasNext},
                                                                {QStringLiteral("endCursor"), cursor}}}};
}

// GitHub as far as the board's queries ask it, answered in process through the demo seam.
class FakeGitHub : public DemoBackend {
public:
    // Items the items query serves in total; 120 gives pages of 50, 50 and 20.
    int itemCount = 120;
    // When false, the fields answer carries only Title, leaving the board without a Status lane.
    bool statusField = true;
    // Makes GetProjectFields throw a 404 so the lanes query fails.
    bool failFields = false;
    // Tests count and search this list to tell which requests were made and in what order.
    QStringList calls;        // operation names and REST paths, in order
    QList<QJsonValue> afters; // $after of each GetProjectItems

    QCoro::Task<QJsonValue> graphql(QString document, QJsonObject variables) override
    {
        // Dispatch uses the operation name parsed from the document; the variables never choose
        // the branch.
        const QString op = gql::operationName(document);
        calls.append(op);
        if (op == QLatin1String("GetProjectFields")) {
            if (failFields)
                throw GitHubApiError(404, QStringLiteral("Not Found"));
            QJsonArray fields{QJsonObject{{QStringLiteral("id"), QStringLiteral("T")},
                                          {QStringLiteral("name"), QStringLiteral("Title")},
                                          {QStringLiteral("dataType"), QStringLiteral("TITLE")}}};
            if (statusField) {
                fields.append(QJsonObject{
                    {QStringLiteral("id"), QStringLiteral("S")},
                    {QStringLiteral("name"), QStringLiteral("Status")},
                    {QStringLiteral("dataType"), QStringLiteral("SINGLE_SELECT")},
                    {QStringLiteral("options"),
                     QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("todo")},
                                            {QStringLiteral("name"), QStringLiteral("Todo")},
                                            {QStringLiteral("color"), QStringLiteral("GRAY")}}}}});
            }
            co_return QJsonObject{
                {QStringLiteral("node"),
                 QJsonObject{{QStringLiteral("fields"), QJsonObject{{QStringLiteral("nodes"), fields}}}}}};
        }
        if (op == QLatin1String("GetProjectItems")) {
            afters.append(variables.value(QLatin1String("after")));
            // The cursor is the decimal index of the next item: null starts at 0, and "50" resumes
            // at item 50.
            const int start = variables.value(QLatin1String("after")).isNull()
                                  ? 0
                                  : variables.value(QLatin1String("after")).toString().toInt();
            QJsonArray nodes;
            // Serves at most 50 items from start, e.g. start 100 with 120 items gives items 100 to
            // 119.
            for (int i = start; i < std::min(start + 50, itemCount); ++i) {
                const bool pr = i % 2 == 1;
                QJsonObject content{
                    {QStringLiteral("__typename"),
                     pr ? QStringLiteral("PullRequest") : QStringLiteral("Issue")},
                    {QStringLiteral("number"), i + 1},
                    {QStringLiteral("title"), QStringLiteral("Item %1").arg(i)},
                    {QStringLiteral("repository"), repoNode(QStringLiteral("o"), QStringLiteral("cards"))}};
                content.insert(pr ? QStringLiteral("prState") : QStringLiteral("state"),
                               pr ? QStringLiteral("MERGED") : QStringLiteral("OPEN"));
                nodes.append(QJsonObject{
                    {QStringLiteral("id"), QStringLiteral("I%1").arg(i)},
                    {QStringLiteral("type"), pr ? QStringLiteral("PULL_REQUEST") : QStringLiteral("ISSUE")},
                    {QStringLiteral("content"), content},
                    {QStringLiteral("fieldValues"),
                     QJsonObject{{QStringLiteral("nodes"),
                                  QJsonArray{QJsonObject{
                                      {QStringLiteral("__typename"),
                                       QStringLiteral("ProjectV2ItemFieldSingleSelectValue")},
                                      {QStringLiteral("optionId"), QStringLiteral("todo")},
                                      {QStringLiteral("name"), QStringLiteral("Todo")},
                                      {QStringLiteral("field"),
                                       QJsonObject{{QStringLiteral("id"), QStringLiteral("S")}}}}}}}}});
            }
            // hasNextPage holds while end is below itemCount; with 120 items the pages end at 50,
            // 100 and 120, and only the third reports none.
            const int end = start + int(nodes.size());
            co_return QJsonObject{
                {QStringLiteral("node"),
                 QJsonObject{{QStringLiteral("items"), page(nodes, end < itemCount, QString::number(end))}}}};
        }
        // One open board, P, linked to o/linked and with an empty item list, so the linked
        // repository is the only hint before the cards load.
        if (op == QLatin1String("ListViewerBoards")) {
            const QJsonObject project{
                {QStringLiteral("id"), QStringLiteral("P")},
                {QStringLiteral("title"), QStringLiteral("Board")},
                {QStringLiteral("number"), 1},
                {QStringLiteral("closed"), false},
                {QStringLiteral("repositories"),
                 QJsonObject{{QStringLiteral("nodes"),
                              QJsonArray{repoNode(QStringLiteral("o"), QStringLiteral("linked"))}}}},
                {QStringLiteral("items"), QJsonObject{{QStringLiteral("nodes"), QJsonArray()}}}};
            co_return QJsonObject{
                {QStringLiteral("viewer"),
                 QJsonObject{{QStringLiteral("login"), QStringLiteral("me")},
                             {QStringLiteral("projectsV2"), page(QJsonArray{project}, false, {})}}}};
        }
        // No organisations, on a single page.
        if (op == QLatin1String("ListViewerOrganizations")) {
            co_return QJsonObject{
                {QStringLiteral("viewer"),
                 QJsonObject{{QStringLiteral("organizations"), page(QJsonArray(), false, {})}}}};
        }
        // Any other operation throws, so a query the tests do not expect comes back as an error.
        throw GitHubApiError(400, QStringLiteral("unexpected ") + op);
    }

    QCoro::Task<QJsonValue> rest(QString method, QString path, QMap<QString, QString>, QJsonValue) override
    {
        // Recorded as method and path, e.g. "GET /repos/o/cards", which the derivation test looks
        // for.
        calls.append(method + QLatin1Char(' ') + path);
        // The user's repository list holds only o/linked, with id 1.
        if (path == QLatin1String("/user/repos"))
            co_return QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                             {QStringLiteral("full_name"), QStringLiteral("o/linked")}}};
        // Both spellings give o/cards with id 7; any other path is a 404.
        if (path == QLatin1String("/repos/O/Cards") || path == QLatin1String("/repos/o/cards"))
            co_return QJsonObject{{QStringLiteral("id"), 7},
                                  {QStringLiteral("full_name"), QStringLiteral("o/cards")}};
        throw GitHubApiError(404, QStringLiteral("Not Found"));
    }
};

struct Fixture {
    FakeGitHub github;
    // The last argument hands requests to the fake through the demo seam.
    GitHubTransport transport{nullptr, QUrl(QStringLiteral("http://127.0.0.1:9")), nullptr, &github};
    // The tests move this clock forward by hand to reach a refetch interval.
    std::shared_ptr<ManualQueryClock> clock = std::make_shared<ManualQueryClock>();
    // Declared after clock, so the shared clock already exists when the cache is built from it.
    QueryCache cache{clock};
    // The token provider returns the demo token on every call.
    BoardQueries queries{&transport, [] { return QString::fromLatin1(kDemoToken); }};
};

} // namespace

class TestBoardQueries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cardsOfAProjectArePaged()
    {
        Fixture f;
        // Called directly with the demo token and S as the status field id, outside the cache.
        const CardList cards = QCoro::waitFor(fetchCardsOfProject(
            &f.transport, QStringLiteral("P"), QString::fromLatin1(kDemoToken), QStringLiteral("S")));
        QCOMPARE(cards.size(), 120);
        // Three pages: 50, 50 and 20.
        QCOMPARE(f.github.calls.count(QStringLiteral("GetProjectItems")), 3);
        // The first request sends a null cursor, and each later one sends the end of the page
        // before it.
        QCOMPARE(f.github.afters,
                 QList<QJsonValue>({QJsonValue(QJsonValue::Null), QJsonValue(QStringLiteral("50")),
                                    QJsonValue(QStringLiteral("100"))}));
        // Order is kept across pages: the last card is I119.
        QCOMPARE(cards[119].itemId, QStringLiteral("I119"));
        QCOMPARE(cards[0].state, std::optional<QString>(QStringLiteral("OPEN")));
        // Merged, read from prState: kept, so that "is:merged" can find it.
        QCOMPARE(cards[1].state, std::optional<QString>(QStringLiteral("MERGED")));
        // The status option comes from the single-select value on field S.
        QCOMPARE(cards[1].statusOptionId, std::optional<QString>(QStringLiteral("todo")));
    }

    void itemsWaitForTheLanes_data()
    {
        QTest::addColumn<bool>("statusField");
        QTest::addColumn<bool>("failFields");
        QTest::addColumn<int>("itemRequests");
        // Items are requested once only when the fields query succeeds and includes a Status
        // field.
        QTest::newRow("with a Status field") << true << false << 1;
        QTest::newRow("without a Status field") << false << false << 0;
        QTest::newRow("lanes failed") << true << true << 0;
    }

    void itemsWaitForTheLanes()
    {
        QFETCH(bool, statusField);
        QFETCH(bool, failFields);
        QFETCH(int, itemRequests);
        Fixture f;
        f.github.itemCount = 30;
        f.github.statusField = statusField;
        f.github.failFields = failFields;
        OpenBoardQueries board(&f.cache, f.queries);
        board.setProject(QStringLiteral("P"));
        // Counted straight after setProject: the fake answers at once, and the test expects any
        // item request to have been made by now.
        QCOMPARE(f.github.calls.count(QStringLiteral("GetProjectItems")), itemRequests);
        QCOMPARE(board.cards().has_value(), itemRequests > 0);
        // A missing Status field is reported only after a successful fields query; a failed one
        // shows as an error state instead.
        QCOMPARE(board.hasNoStatusField(), !statusField && !failFields);
        QCOMPARE(board.columnsState().status, failFields ? QueryStatus::Error : QueryStatus::Success);
        if (itemRequests) {
            QCOMPARE(board.cards()->size(), 30);
            // Advancing by exactly the items interval is expected to bring one refetch, taking the
            // item requests to two.
            f.clock->advance(OpenBoardQueries::kItemsIntervalMs); // the open board's interval
            QCOMPARE(f.github.calls.count(QStringLiteral("GetProjectItems")), 2);
        }
    }

    void derivedRepoIsFetchedAloneWhenNotListed()
    {
        Fixture f;
        // Three items, all from o/cards.
        f.github.itemCount = 3;
        OpenBoardQueries board(&f.cache, f.queries);
        std::optional<QJsonObject> selected;
        int calls = 0;
        // The deriver reads the current choice through the first callback and reports a new one
        // through the second, which counts each handover.
        BoardRepoDeriver deriver(
            &f.cache, f.queries, [&] { return selected; },
            [&](const std::optional<QJsonObject> &repo) {
                selected = repo;
                ++calls;
            });
        deriver.setSelectedProject(QStringLiteral("P"));
        // Before the cards load, the linked repository (no samples) is the home one, and it is listed.
        QCOMPARE(selected->value(QLatin1String("id")).toInt(), 1);
        // Loading the same project's cards gives the deriver the repository they come from.
        board.setProject(QStringLiteral("P"));
        // The cards all come from o/cards, which the user's list lacks: fetched alone.
        QCOMPARE(selected->value(QLatin1String("id")).toInt(), 7);
        // Fetched by the lowercase path the cards name.
        QVERIFY(f.github.calls.contains(QStringLiteral("GET /repos/o/cards")));
        const int before = calls;
        deriver.recompute();
        QCOMPARE(calls, before); // the same id is not handed over again

        // Clearing the project clears the chosen repository.
        deriver.setSelectedProject(std::nullopt);
        QVERIFY(!selected);
    }
};

QTEST_GUILESS_MAIN(TestBoardQueries)
#include "test_board_queries.moc"
