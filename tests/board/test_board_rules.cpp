/*
 * Tests the board rules and their JSON layer, one concern per slot: board lists built from project
 * nodes, choice of a home repository, short repository names, conversion of project items to
 * cards, filtering by repository, label and search text, the recent and older split, status
 * columns, the full board view, JSON round trips and deciding which repository a board belongs to.
 * The anonymous helpers below parse JSON fixtures, split comma lists, build small cards and a
 * two-option Status field. Each `_data` slot fills rows that its same-named slot reads back with
 * QFETCH. Every slot builds its own inputs, so no state passes between them.
 */
#include "board/board_json.h"
#include "board/board_repo.h"
#include "board/board_rules.h"
#include "board_fixtures.h"

#include <QJsonDocument>
#include <QtTest>

using namespace quorvel;
using namespace board_fixtures;

namespace {

// Parses a fixture and aborts the whole run through qFatal on a syntax error, so a broken fixture
// can never pass as an empty value.
QJsonValue parse(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    // The parse error is checked instead of doc.isNull(), which lets the failure report Qt's own
    // message.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    // The top level is wrapped as array or object, so callers choose with toArray() or toObject().
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Splitting skips empty pieces, so "" gives an empty list equal to QStringList(), which is what
// the rows with no values expect; pieces are not trimmed, so row strings must not contain spaces.
QStringList list(const char *joined)
{
    return QString::fromLatin1(joined).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Builds a card with only identity, number, title, source repository and type set; by default it
// is an ISSUE with no number and no repository, and every other field keeps Card's defaults.
Card card(const QString &id, std::optional<int> number = std::nullopt, const QString &title = {},
          std::optional<QString> repo = std::nullopt, const QString &type = QStringLiteral("ISSUE"))
{
    Card c;
    c.itemId = id;
    c.issueNumber = number;
    c.title = title;
    c.sourceRepoFullName = std::move(repo);
    c.type = type;
    return c;
}

ProjectField statusField()
{
    ProjectField f;
    f.id = QStringLiteral("F1");
    f.name = QStringLiteral("Status");
    f.dataType = QStringLiteral("SINGLE_SELECT");
    f.options = {{QStringLiteral("o1"), QStringLiteral("Todo"), QStringLiteral("GRAY")},
                 {QStringLiteral("o2"), QStringLiteral("Closed (archived)"), QStringLiteral("GREEN")}};
    return f;
}

// Keeps the item ids in order, so a comparison with list(...) checks both which cards survive and
// their sequence.
QStringList ids(const CardList &cards)
{
    QStringList out;
    for (const Card &c : cards)
        out.append(c.itemId);
    return out;
}

} // namespace

// Qt Test runs each private slot in turn; a slot with a matching `_data` slot runs once for each
// of its rows.
class TestBoardRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildBoardListSkipsAndMaps()
    {
        const QJsonValue nodes = parse(kBoardNodes);
        // The viewer login is handed straight through, and only two boards come out of the
        // fixture's nodes, the first P1 and the second P3.
        const BoardList boards = buildBoardList(QStringLiteral("me"), nodes.toArray());
        QCOMPARE(boards.viewerLogin, QStringLiteral("me"));
        QCOMPARE(boards.boards.size(), 2);
        const Board &b = boards.boards[0];
        QCOMPARE(b.project.id, QStringLiteral("P1"));
        QCOMPARE(b.project.number, 3);
        QCOMPARE(b.linkedRepos, QList<QString>({QStringLiteral("a/x"), QStringLiteral("a/y")}));
        QCOMPARE(b.sampleItemRepos, QList<QString>({QStringLiteral("a/y"), QStringLiteral("a/z")}));
        // a/y is the one linked repository that also shows up among the sampled item repositories
        // (a/x is only linked, a/z only sampled), which is the case chooseHomeRepo's first row
        // settles in favour of the linked one.
        QCOMPARE(b.repoFullName, std::optional<QString>(QStringLiteral("a/y")));
        // A malformed project still shows, with what could be read.
        QCOMPARE(boards.boards[1].project.id, QStringLiteral("P3"));
        // The damaged node still yields its id, while its title reads as empty and no home
        // repository is chosen.
        QCOMPARE(boards.boards[1].project.title, QString());
        QVERIFY(!boards.boards[1].repoFullName);
    }

    void chooseHomeRepo_data()
    {
        QTest::addColumn<QStringList>("linked");
        QTest::addColumn<QStringList>("samples");
        // An empty expected string stands for no repository; the slot checks has_value separately,
        // so a returned "" can never pass as a missing result.
        QTest::addColumn<QString>("expected"); // empty = null

        // a/z is sampled five times and a/y only three, yet a/y wins because it is linked: a
        // linked repository that has items outranks any unlinked count.
        QTest::newRow("linked with samples beats more frequent unlinked")
            << list("a/x,a/y") << list("a/y,a/y,a/y,a/z,a/z,a/z,a/z,a/z") << "a/y";
        QTest::newRow("nothing at all") << QStringList() << QStringList() << "";
        // With no samples at all, the first linked repository is the answer.
        QTest::newRow("linked without items takes the first") << list("a/x,a/y") << QStringList() << "a/x";
        QTest::newRow("samples only, most frequent") << QStringList() << list("a/p,a/q,a/q") << "a/q";
        QTest::newRow("sample ties keep the first") << QStringList() << list("a/p,a/q") << "a/p";
        // Acme/Web and acme/web count as one repository with two items against a/q's one, and the
        // answer is written the way it first appears.
        QTest::newRow("case-blind counting keeps the first spelling")
            << QStringList() << list("Acme/Web,acme/web,a/q") << "Acme/Web";
        // Compare with the "linked without items" row: once samples exist, a linked repository
        // with none of them loses to the sampled one.
        QTest::newRow("linked unused loses to the items' repository") << list("a/x") << list("b/y") << "b/y";
        // Linked A/X matches sample a/x regardless of case, but a/y has two samples against a/x's
        // one, so a/y wins.
        QTest::newRow("linked match is case-blind and written as linked")
            << list("A/X,a/y") << list("a/x,a/y,a/y") << "a/y";
        // a/x and a/y have one sample each; the tie goes to the earlier linked entry even though
        // a/y comes first among the samples.
        QTest::newRow("linked tie keeps the earlier") << list("a/x,a/y") << list("a/y,a/x") << "a/x";
    }

    void chooseHomeRepo()
    {
        QFETCH(QStringList, linked);
        QFETCH(QStringList, samples);
        QFETCH(QString, expected);
        const auto home = quorvel::chooseHomeRepo(linked, samples);
        QCOMPARE(home.value_or(QString()), expected);
        // Checking has_value as well as the value separates "no repository" from an empty
        // repository name.
        QCOMPARE(home.has_value(), !expected.isEmpty());
    }

    void shortRepoName_data()
    {
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("expected");
        // The owner is compared regardless of case ("Me" against viewer "me"), and only then is
        // the owner dropped.
        QTest::newRow("own") << "Me/app"
                             << "me"
                             << "app";
        QTest::newRow("other") << "org/app"
                               << "me"
                               << "org/app";
        // With nothing after the slash the full name is kept, so the result is never empty.
        QTest::newRow("nothing after slash") << "me/"
                                             << "me"
                                             << "me/";
        // A name with no slash comes back unchanged, even when it equals the viewer.
        QTest::newRow("no slash") << "me"
                                  << "me"
                                  << "me";
    }

    void shortRepoName()
    {
        QFETCH(QString, full);
        QFETCH(QString, viewer);
        QFETCH(QString, expected);
        QCOMPARE(quorvel::shortRepoName(full, viewer), expected);
    }

    void projectItemToCardMapsKinds()
    {
        const QJsonValue items = parse(kItems);
        // "F1" names the field whose value supplies each card's status option id and name.
        const CardList cards = projectItemsToCards(items.toArray(), QStringLiteral("F1"));
        // Seven cards, one for each item in the fixture, in the fixture's order.
        QCOMPARE(cards.size(), 7);

        const Card &issue = cards[0];
        QCOMPARE(issue.itemId, QStringLiteral("I1"));
        QCOMPARE(issue.issueNumber, std::optional<int>(42));
        QCOMPARE(issue.title, QStringLiteral("Crash"));
        QCOMPARE(issue.statusOptionId, std::optional<QString>(QStringLiteral("o1")));
        QCOMPARE(issue.statusName, std::optional<QString>(QStringLiteral("Todo")));
        QCOMPARE(issue.labels.size(), 1);
        QCOMPARE(issue.labels[0].name, QStringLiteral("Bug"));
        QCOMPARE(issue.assignees, QList<User>({{QStringLiteral("bob"), QStringLiteral("bv")}}));
        QCOMPARE(issue.commentCount, 3);
        QCOMPARE(issue.author, QStringLiteral("ann"));
        QCOMPARE(issue.state, std::optional<QString>(QStringLiteral("OPEN")));
        QCOMPARE(issue.issueNodeId, std::optional<QString>(QStringLiteral("N1")));
        QCOMPARE(issue.sourceRepoFullName, std::optional<QString>(QStringLiteral("a/y")));
        QCOMPARE(issue.updatedAt, QStringLiteral("2024-05-01T00:00:00Z"));

        const Card &merged = cards[1];
        // Kept, so that the search's `is:merged` can find it.
        QCOMPARE(merged.state, std::optional<QString>(QStringLiteral("MERGED")));
        QVERIFY(!merged.statusOptionId);
        QVERIFY(!merged.issueNumber); // "7" is not a number
        QCOMPARE(merged.commentCount, 0);
        QCOMPARE(merged.author, QString());
        // Compare with the issue card, whose updatedAt equals the value this test expects for it.
        QCOMPARE(merged.updatedAt, QStringLiteral("2024-05-02T00:00:00Z")); // falls back to the content's
        QVERIFY(!merged.sourceRepoFullName);

        QCOMPARE(cards[2].state, std::optional<QString>(QStringLiteral("OPEN")));

        // A draft keeps its own node id in issueNodeId but has no number, state or source
        // repository.
        const Card &draft = cards[3];
        QCOMPARE(draft.title, QStringLiteral("Draft Issue"));
        QCOMPARE(draft.author, QStringLiteral("cy"));
        QCOMPARE(draft.issueNodeId, std::optional<QString>(QStringLiteral("D1")));
        QVERIFY(!draft.issueNumber && !draft.state && !draft.sourceRepoFullName);

        // An empty title and the placeholder "Untitled" are different outcomes, so code that
        // treats them alike would break these two checks.
        QCOMPARE(cards[4].title, QString()); // an empty title stays empty
        QCOMPARE(cards[5].title, QStringLiteral("Untitled"));
        // An unknown item type such as REDACTED is kept as is, and no node id is set for it.
        QCOMPARE(cards[5].type, QStringLiteral("REDACTED"));
        QVERIFY(!cards[5].issueNodeId);
        QCOMPARE(cards[6].title, QStringLiteral("Untitled"));
        QVERIFY(!cards[6].state);
    }

    void projectItemToCardSurvivesGarbage()
    {
        const QJsonValue junk = parse(kJunkItems);
        // Every element, whatever its JSON type, goes through projectItemToCard; the result is
        // discarded, because the only thing checked here is that the call returns.
        for (const QJsonValue &item : junk.toArray())
            (void)projectItemToCard(item, QStringLiteral("F1"));
        // An empty field id matches no field, so status stays unset while the rest of each card is
        // still read.
        const CardList cards = projectItemsToCards(junk.toArray(), QString());
        QCOMPARE(cards.size(), 3); // only the objects
        QCOMPARE(cards[2].title, QStringLiteral("Untitled"));
        // A damaged object still turns into a card with the placeholder title and empty label and
        // assignee lists.
        QVERIFY(cards[2].labels.isEmpty() && cards[2].assignees.isEmpty());
    }

    void filterByHomeRepoHidesOtherRepos()
    {
        // Card 1's repository differs from the home repository only in case; cards 3 (draft) and 8
        // (redacted) have no repository at all.
        const CardList cards = {card("1", 1, "a", QStringLiteral("O/A")),
                                card("2", 2, "b", QStringLiteral("o/b")),
                                card("3", std::nullopt, "d", std::nullopt, QStringLiteral("DRAFT_ISSUE")),
                                card("4", 4, "c", QStringLiteral("o/c")),
                                card("5", 5, "b2", QStringLiteral("o/b")),
                                card("6", 6, "c2", QStringLiteral("o/c")),
                                card("7", 7, "z", QStringLiteral("o/z")),
                                card("8", 8, "x", std::nullopt, QStringLiteral("REDACTED"))};
        // The third argument false means other repositories really are hidden.
        const auto result = filterByHomeRepo(cards, QStringLiteral("o/a"), false);
        // Card 1 matches o/a regardless of case, and the cards with no repository are always kept,
        // so 2, 4, 5, 6 and 7 are hidden: five in all.
        QCOMPARE(ids(result.visible), list("1,3,8"));
        QCOMPARE(result.hiddenCount, 5);
        // Each hidden repository is listed once with its count, in the order shown: o/b and o/c
        // with two each ahead of o/z with one.
        QCOMPARE(result.hiddenByRepo,
                 QList<RepoCount>(
                     {{QStringLiteral("o/b"), 2}, {QStringLiteral("o/c"), 2}, {QStringLiteral("o/z"), 1}}));
        // With the third argument true nothing is hidden, even though the home repository is the
        // same.
        QCOMPARE(filterByHomeRepo(cards, QStringLiteral("o/a"), true).visible.size(), cards.size());
        // Without a home repository there is nothing to compare against, so nothing is hidden.
        QCOMPARE(filterByHomeRepo(cards, std::nullopt, false).hiddenCount, 0);
    }

    void labelFilterNeedsEveryLabel()
    {
        Card a = card("a"), b = card("b"), c = card("c");
        a.labels = {{"1", "Bug", "f00"}, {"2", "UI", "0f0"}};
        b.labels = {{"1", "Bug", "f00"}};
        // c carries a lowercase "bug" under another id, and the filter on "Bug" does not keep it,
        // so label matching here distinguishes case.
        c.labels = {{"3", "bug", "f00"}, {"2", "UI", "0f0"}};
        const CardList cards{a, b, c};
        // An empty label set keeps every card.
        QCOMPARE(ids(filterByLabels(cards, {})), list("a,b,c"));
        QCOMPARE(ids(filterByLabels(cards, {QStringLiteral("Bug")})), list("a,b"));
        // Every label in the set must be on the card, so only a, which has both Bug and UI,
        // survives.
        QCOMPARE(ids(filterByLabels(cards, {QStringLiteral("Bug"), QStringLiteral("UI")})), list("a"));
    }

    void matchesSearch_data()
    {
        QTest::addColumn<QString>("text");
        // A number of 0 builds the card with no issue number.
        QTest::addColumn<int>("number"); // 0 = none
        QTest::addColumn<bool>("expected");
        // The card: title "Fix login crash", repo "Acme/Web", label "Bug".
        QTest::newRow("empty") << "   " << 42 << true;
        // "#4" matches because 42 starts with 4, and "bug" matches the label Bug regardless of
        // case.
        QTest::newRow("number prefix and label") << "#4 bug" << 42 << true;
        QTest::newRow("plain digits match number prefix") << "42" << 420 << true;
        // "20" appears inside 420 but is not a prefix of it, and it occurs nowhere in the title or
        // the repository.
        QTest::newRow("digits not a prefix") << "20" << 420 << false;
        QTest::newRow("lone hash") << "#" << 42 << false;
        // A "#" term can never match a card without a number.
        QTest::newRow("hash without number") << "#4" << 0 << false;
        QTest::newRow("title, any case") << "LOGIN" << 0 << true;
        QTest::newRow("repository") << "acme/w" << 0 << true;
        // Terms are ANDed: "login" matches the title, but "nothing" matches neither title,
        // repository nor label.
        QTest::newRow("all terms must match") << "login nothing" << 0 << false;
        // Tabs, newlines and runs of spaces all separate terms, leaving "fix" and "crash".
        QTest::newRow("white space runs") << "\tfix \n crash " << 0 << true;
        // "#fix" is read only as a number term, so the title's "Fix" does not rescue it.
        QTest::newRow("hash term does not search titles") << "#fix" << 42 << false;
    }

    void matchesSearch()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(bool, expected);
        Card c = card("1", number ? std::optional<int>(number) : std::nullopt, "Fix login crash",
                      QStringLiteral("Acme/Web"));
        c.labels = {{"L", "Bug", "f00"}};
        QCOMPARE(quorvel::matchesSearch(c, text), expected);
    }

    void countReposIgnoresCaseAndMissing()
    {
        const CardList cards{card("1", 1, "", QStringLiteral("A/b")), card("2", 2, "", QStringLiteral("a/B")),
                             card("3", 3, "", QStringLiteral("a/c")), card("4")};
        // A/b and a/B count as one repository, a/c as another, and card 4 without a repository
        // adds nothing, which gives 2.
        QCOMPARE(countRepos(cards), 2);
        // An empty list gives zero.
        QCOMPARE(countRepos({}), 0);
    }

    void isDoneColumn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("done");
        QTest::newRow("Done") << "Done" << true;
        QTest::newRow("Closed (archived)") << "Closed (archived)" << true;
        // An upper-case name also counts as done.
        QTest::newRow("COMPLETED") << "COMPLETED" << true;
        QTest::newRow("In progress") << "In progress" << false;
        QTest::newRow("Todo") << "Todo" << false;
    }

    void isDoneColumn()
    {
        QFETCH(QString, name);
        QFETCH(bool, done);
        QCOMPARE(quorvel::isDoneColumn(name), done);
    }

    void parseIsoTime_data()
    {
        QTest::addColumn<QString>("text");
        // -1 stands for an unreadable text, standing in via value_or for the empty optional.
        QTest::addColumn<qint64>("expected"); // -1 = unreadable
        QTest::newRow("github") << "2024-05-01T10:20:30Z" << qint64(1714558830000);
        // Half a second more than the "github" row, so fractions are kept to the millisecond.
        QTest::newRow("fraction") << "2024-05-01T10:20:30.5Z" << qint64(1714558830500);
        // 12:20:30 at +02:00 is the same instant as 10:20:30Z, so this row expects exactly the
        // "github" value.
        QTest::newRow("offset") << "2024-05-01T12:20:30+02:00" << qint64(1714558830000);
        // The expected value is 37230000 ms (10 h 20 min 30 s) less than the "github" row on the
        // same day, so a bare date reads as midnight UTC.
        QTest::newRow("date only") << "2024-05-01" << qint64(1714521600000);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("garbage") << "yesterday" << qint64(-1);
        // Month 13 is rejected instead of being rolled over into the next year.
        QTest::newRow("bad month") << "2024-13-01T00:00:00Z" << qint64(-1);
    }

    void parseIsoTime()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(quorvel::parseIsoTime(text).value_or(-1), expected);
    }

    void splitRecentKeepsUnreadableRecent()
    {
        // Dereferencing is fine here because this text parses in parseIsoTime_data's "github"
        // shape.
        const qint64 now = *quorvel::parseIsoTime(QStringLiteral("2024-05-15T00:00:00Z"));
        Card fresh = card("fresh"), old = card("old"), edge = card("edge"), odd = card("odd");
        fresh.updatedAt = QStringLiteral("2024-05-14T00:00:00Z");
        old.updatedAt = QStringLiteral("2024-04-30T00:00:00Z");  // 15 days
        // Fourteen days exactly is still recent, so the cut-off is a strict "older than".
        edge.updatedAt = QStringLiteral("2024-05-01T00:00:00Z"); // exactly 14 days: not before the cut-off
        odd.updatedAt = QStringLiteral("not a time");
        // Each group keeps input order: old came first but goes to older, while fresh, edge and
        // odd stay recent in their original order, and odd's unreadable time keeps it recent.
        const auto split = splitRecent({old, fresh, edge, odd}, 14, now);
        QCOMPARE(ids(split.recent), list("fresh,edge,odd"));
        QCOMPARE(ids(split.older), list("old"));
    }

    void buildColumnsNoStatusLane()
    {
        const ProjectField field = statusField();
        Card todo = card("t"), gone = card("g"), none = card("n");
        todo.statusOptionId = QStringLiteral("o1");
        // An option id the field no longer has counts the same as having no status.
        gone.statusOptionId = QStringLiteral("deleted-option");

        auto columns = buildColumns(field, {todo, gone, none});
        QCOMPARE(columns.size(), 3);
        // The no-status lane has a fixed id and name, GRAY colour and the number of cards without
        // a known status.
        QCOMPARE(columns[0], (Column{QStringLiteral("__no_status__"), QStringLiteral("No status"),
                                     QStringLiteral("GRAY"), 2}));
        QCOMPARE(columns[1].count, 1);
        QCOMPARE(columns[2].name, QStringLiteral("Closed (archived)"));

        // With every card placed in an option's lane, the no-status lane is left out.
        QCOMPARE(buildColumns(field, {todo}).size(), 2);
        // The card being dragged has no status: the lane shows, empty, as a drop target.
        columns = buildColumns(field, {todo}, &none);
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns[0].count, 0);

        // No field, or a field with no options, gives no columns at all, even when cards exist.
        QVERIFY(buildColumns(std::nullopt, {todo}).isEmpty());
        ProjectField empty = field;
        empty.options.clear();
        QVERIFY(buildColumns(empty, {todo}).isEmpty());
    }

    void boardViewRunsThePipeline()
    {
        const qint64 now = *quorvel::parseIsoTime(QStringLiteral("2024-05-16T00:00:00Z"));
        // b is the only card outside home repository o/a, and e the only card with no status.
        Card a = card("a", 1, "Alpha", QStringLiteral("o/a")),
             b = card("b", 2, "Beta", QStringLiteral("o/b"));
        Card c = card("c", 3, "Gamma old", QStringLiteral("o/a")),
             d = card("d", 4, "Delta", QStringLiteral("o/a"));
        Card e = card("e", 5, "Eps", QStringLiteral("o/a"));
        a.statusOptionId = QStringLiteral("o1");
        b.statusOptionId = QStringLiteral("o1");
        c.statusOptionId = QStringLiteral("o2");
        // c is in the done lane and older than the window, while d, one day old, is recent.
        c.updatedAt = QStringLiteral("2024-05-01T00:00:00Z"); // 15 days old
        d.statusOptionId = QStringLiteral("o2");
        d.updatedAt = QStringLiteral("2024-05-15T00:00:00Z");
        e.labels = {{"L", "ui", "fff"}};

        BoardViewInput input;
        input.cards = {a, b, c, d, e};
        input.statusField = statusField();
        input.homeRepo = QStringLiteral("o/a");
        input.nowMs = now;
        // The view runs repository filter, label filter, search, columns and the recent split
        // together on these inputs.
        BoardView view = buildBoardView(input);
        QCOMPARE(view.lanes.size(), 3);
        QCOMPARE(view.lanes[0].column.id, QStringLiteral("__no_status__"));
        QCOMPARE(ids(view.lanes[0].cards), list("e"));
        QCOMPARE(ids(view.lanes[1].cards), list("a"));
        QVERIFY(view.lanes[2].done);
        QCOMPARE(ids(view.lanes[2].cards), list("d"));
        QCOMPARE(ids(view.lanes[2].olderCards), list("c"));
        // The done lane's count 2 includes the older card c as well as the shown d.
        QCOMPARE(view.lanes[2].column.count, 2);
        QCOMPARE(view.repoFilter.hiddenCount, 1);
        // repoCount is 1 rather than 2, so it counts only cards left after the repository filter,
        // with b's o/b gone.
        QCOMPARE(view.repoCount, 1);

        // During a search the done lane shows its older matches; counts stay before the search.
        input.searchText = QStringLiteral("gamma");
        view = buildBoardView(input);
        // The search match c is shown in the main list, not tucked away under olderCards.
        QCOMPARE(ids(view.lanes[2].cards), list("c"));
        QVERIFY(view.lanes[2].olderCards.isEmpty());
        QCOMPARE(view.lanes[2].column.count, 2);
        QVERIFY(view.lanes[1].cards.isEmpty());

        // The label filter removes the only card without status, and with it the lane.
        input.searchText.clear();
        input.activeLabels = {QStringLiteral("nope")};
        view = buildBoardView(input);
        QCOMPARE(view.lanes.size(), 2);
        QCOMPARE(view.lanes[0].column.count, 0);
    }

    // Boards with a few Status options and with many: each card lands in its option's lane, an
    // unknown option under "No status", and a repository spelt two ways counts once.
    void boardViewPlacesCardsByOption_data()
    {
        // Number of Status options, and so of cards, for each row.
        QTest::addColumn<int>("options");
        QTest::newRow("one") << 1;
        QTest::newRow("a few") << 4;
        QTest::newRow("eight") << 8;
        QTest::newRow("nine") << 9;
        QTest::newRow("fifty") << 50;
    }
    void boardViewPlacesCardsByOption()
    {
        QFETCH(int, options);
        ProjectField field = statusField();
        field.options.clear();
        // Option i has id "opt<i>" and name "Lane <i>", in ascending order.
        for (int i = 0; i < options; ++i)
            field.options.append(
                {QStringLiteral("opt%1").arg(i), QStringLiteral("Lane %1").arg(i), QStringLiteral("GRAY")});
        CardList cards;
        // Card i takes option options-1-i, so cards arrive in the opposite order to the lanes;
        // with 4 options, c0 lands in opt3 and c3 in opt0.
        for (int i = 0; i < options; ++i) {
            // Built apart from the option's own text, so no pointer is shared with it.
            Card c = card(QStringLiteral("c%1").arg(i), i + 1, QStringLiteral("Card"),
                          i % 2 ? QStringLiteral("Octo/Web") : QStringLiteral("octo/web"));
            c.statusOptionId = QLatin1String("opt") + QString::number(options - 1 - i);
            cards.append(c);
        }
        Card lost = card(QStringLiteral("lost"), 999, QStringLiteral("Card"), QStringLiteral("octo/api"));
        lost.statusOptionId = QStringLiteral("opt%1").arg(options); // an option the field no longer has
        cards.append(lost);

        BoardViewInput input;
        input.cards = cards;
        input.statusField = field;
        // No home repository is set, so no card is hidden by repository.
        const BoardView view = buildBoardView(input);
        // One lane per option plus the no-status lane, which comes first and holds only lost.
        QCOMPARE(view.lanes.size(), options + 1);
        QCOMPARE(ids(view.lanes[0].cards), QStringList{QStringLiteral("lost")});
        for (int i = 0; i < options; ++i) {
            QCOMPARE(view.lanes[i + 1].column.id, QStringLiteral("opt%1").arg(i));
            // Lane order follows the field's options, not the card order: lane i+1 is opt<i> and
            // holds c<options-1-i>.
            QCOMPARE(ids(view.lanes[i + 1].cards), QStringList{QStringLiteral("c%1").arg(options - 1 - i)});
        }
        // Both spellings of octo/web count once, plus octo/api, giving 2.
        QCOMPARE(view.repoCount, 2);
    }

    void jsonRoundTripIsLossless()
    {
        Card full = card("I1", 42, "T", QStringLiteral("a/b"));
        full.body = QStringLiteral("body");
        full.url = QStringLiteral("u");
        full.labels = {{"L1", "Bug", "ff0000"}};
        full.assignees = {{"ann", "av"}};
        full.commentCount = 2;
        full.statusOptionId = QStringLiteral("o1");
        full.statusName = QStringLiteral("Todo");
        full.author = QStringLiteral("bob");
        full.authorAvatar = QStringLiteral("bv");
        full.createdAt = QStringLiteral("c");
        full.updatedAt = QStringLiteral("u2");
        full.issueNodeId = QStringLiteral("N");
        full.state = QStringLiteral("OPEN");
        // An item with no number, no repository, an empty title and a local id must come back just
        // as empty.
        const Card empty = card("local:x", std::nullopt, "", std::nullopt, QStringLiteral("DRAFT_ISSUE"));
        const CardList cards{full, empty};
        QCOMPARE(cardListFromJson(toJson(cards)), cards);
        // A missing number is written as JSON null, not left out.
        QVERIFY(toJson(empty).value(QLatin1String("issueNumber")).isNull());

        BoardList boards;
        boards.viewerLogin = QStringLiteral("me");
        boards.boards = {
            Board{
                {"P", "T", 3, "u", false}, {"a/b"}, {"a/b", "a/c"}, QStringLiteral("a/b"), QString(), false},
            Board{{"Q", "T2", 4, "u2", false}, {}, {}, std::nullopt, QString(), false}};
        // Covers a board with a chosen repository and one with no linked repositories, no samples
        // and no repository.
        QCOMPARE(boardListFromJson(toJson(boards)), boards);

        ProjectColumns columns;
        // A Title field with no options and the Status field with two.
        columns.fields = {{"F0", "Title", "TITLE", {}}, statusField()};
        columns.statusField = statusField();
        QCOMPARE(projectColumnsFromJson(toJson(columns)), columns);
        ProjectColumns none;
        none.fields = columns.fields;
        // The same fields without a status field must also survive unchanged.
        QCOMPARE(projectColumnsFromJson(toJson(none)), none);
        // A field without options leaves out the "options" key instead of writing an empty one.
        QVERIFY(!toJson(columns.fields[0]).contains(QLatin1String("options")));

        // Damaged disk data reads as defaults instead of failing.
        const Card damaged = cardFromJson(parse(kDamagedCard));
        QCOMPARE(damaged.itemId, QString());
        QVERIFY(!damaged.issueNumber && !damaged.state && damaged.labels.isEmpty());
        // A value that is not an array reads as an empty list.
        QVERIFY(cardListFromJson(QJsonValue(QStringLiteral("junk"))).isEmpty());
    }

    void deriveBoardRepoDecides()
    {
        BoardList boards;
        // Board P links o/linked, has o/sample twice among its item samples and no repository
        // chosen yet.
        boards.boards = {Board{{"P", "T", 1, "u", false},
                               {"o/linked"},
                               {"o/sample", "o/sample"},
                               std::nullopt,
                               QString(),
                               false}};
        const QJsonArray repos = parse(kRepos).toArray();

        BoardRepoInputs in;
        // With no board selected the answer is settled at once: no repository and nothing to
        // fetch.
        QCOMPARE(deriveBoardRepo(in),
                 (BoardRepoDecision{true, std::nullopt, std::nullopt})); // nothing selected

        in.selectedProjectId = QStringLiteral("P");
        // While the board list loads, nothing can be decided.
        in.boardList.loading = true;
        QVERIFY(!deriveBoardRepo(in).decided);

        // The board list is now loaded and not failed, while the user's repositories are still
        // loading.
        in.boardList = {boards, false, false};
        in.userRepos.loading = true;
        QVERIFY(!deriveBoardRepo(in).decided); // repositories still loading
        in.userRepos = {repos, false, false};
        // Lanes and cards not loaded yet: the board list's samples decide (linked one unused).
        // o/sample is not among the user's repositories: it is fetched alone, no decision until then.
        auto d = deriveBoardRepo(in);
        QVERIFY(!d.decided);
        // Since o/sample is not among the user's repositories, it is named in fetchAlone and the
        // decision waits.
        QCOMPARE(d.fetchAlone, std::optional<QString>(QStringLiteral("o/sample")));

        // Cards loaded: their repositories decide, matched case-blind among the user's repositories.
        Card c1 = card("1", 1, "", QStringLiteral("o/cards"));
        // Once cards are loaded, their repositories replace the board list's samples as the
        // evidence.
        in.cards.data = CardList{c1, c1};
        d = deriveBoardRepo(in);
        QVERIFY(d.decided);
        // o/cards is found among the user's repositories regardless of case, and that entry has id
        // 2.
        QCOMPARE(d.repo->value(QLatin1String("id")).toInt(), 2);

        // The repository fetched alone answers, or fails to.
        in.cards.data = CardList{card("1", 1, "", QStringLiteral("x/other"))};
        d = deriveBoardRepo(in);
        QVERIFY(!d.decided);
        // x/other is not among the user's repositories, so it too has to be fetched alone.
        QCOMPARE(d.fetchAlone, std::optional<QString>(QStringLiteral("x/other")));
        in.singleRepo.data = parse(kSingleRepo).toObject();
        // The single fetch's answer, id 9, becomes the repository.
        QCOMPARE(deriveBoardRepo(in).repo->value(QLatin1String("id")).toInt(), 9);
        // The third value marks the single fetch as failed, and a failed fetch decides with no
        // repository.
        in.singleRepo = {std::nullopt, false, true};
        d = deriveBoardRepo(in);
        QVERIFY(d.decided && !d.repo);

        // A board missing from the list with failed lanes has no home repository.
        BoardRepoInputs gone;
        // Z is not in the board list, so there are neither linked repositories nor samples to go
        // on.
        gone.selectedProjectId = QStringLiteral("Z");
        gone.boardList = {boards, false, false};
        gone.userRepos = {repos, false, false};
        QVERIFY(!deriveBoardRepo(gone).decided); // nothing known yet
        // A failed column load settles it: the board has no home repository.
        gone.columns.failed = true;
        d = deriveBoardRepo(gone);
        QVERIFY(d.decided && !d.repo);
    }

    void repoDecisionChangesSelection_data()
    {
        // "-" leaves the decision open, "null" decides for no repository, and a number decides for
        // the record with that id.
        QTest::addColumn<QString>("decided"); // "-" no decision, "null", or an id
        QTest::addColumn<QString>("current"); // "null" or an id
        QTest::addColumn<bool>("changes");
        QTest::newRow("no decision") << "-"
                                     << "1" << false;
        QTest::newRow("same id") << "1"
                                 << "1" << false;
        QTest::newRow("other id") << "2"
                                  << "1" << true;
        QTest::newRow("null over record") << "null"
                                          << "1" << true;
        QTest::newRow("record over null") << "1"
                                          << "null" << true;
        QTest::newRow("null over null") << "null"
                                        << "null" << false;
    }

    void repoDecisionChangesSelection()
    {
        QFETCH(QString, decided);
        QFETCH(QString, current);
        QFETCH(bool, changes);
        // Both sides are built by this lambda, so records compare by their numeric id alone.
        const auto record = [](const QString &id) -> std::optional<QJsonObject> {
            if (id == QLatin1String("null"))
                return std::nullopt;
            return QJsonObject{{QStringLiteral("id"), id.toInt()}};
        };
        BoardRepoDecision decision;
        decision.decided = decided != QLatin1String("-");
        if (decision.decided)
            decision.repo = record(decided);
        // Only a decided answer that differs from the current selection, record against null or a
        // different id, counts as a change.
        QCOMPARE(quorvel::repoDecisionChangesSelection(decision, record(current)), changes);
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestBoardRules)
#include "test_board_rules.moc"
