// The board search read as GitHub's filter language: what a query means, which cards it keeps,
// what it could not read, and what completion offers.
#include "board/card_filter.h"
#include "board/card_filter_completion.h"

#include <QDateTime>
#include <QtTest>

using namespace quorvel;

namespace {

// Noon of 2026-03-15 on the user's own clock: "@today" is that day wherever the test runs.
qint64 now()
{
    return QDateTime(QDate(2026, 3, 15), QTime(12, 0)).toMSecsSinceEpoch();
}

// The card time is noon on the local day, written in UTC; read back on the same clock it falls on
// that same local day, so the day filters behave the same in any time zone.
QString isoOn(QDate day)
{
    return QDateTime(day, QTime(12, 0)).toUTC().toString(Qt::ISODate);
}

// The viewer octocat is what "@me" resolves to, and now() is what "@today" resolves to.
const FilterContext kContext{QStringLiteral("octocat"), now()};

Label label(const char *name)
{
    // Uses the name as the id too, with one fixed colour.
    return Label{QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("ededed")};
}

// Four cards that differ in every way a filter looks at.
CardList board()
{
    Card login;
    login.itemId = QStringLiteral("login");
    login.issueNumber = 12;
    login.title = QStringLiteral("Fix login on Safari");
    login.type = QStringLiteral("ISSUE");
    login.state = QStringLiteral("OPEN");
    login.labels = {label("bug"), label("needs review")};
    // The assignee is written Octocat while the viewer is octocat, which the "@me" row relies on
    // matching regardless of case.
    login.assignees = {User{QStringLiteral("Octocat"), {}}};
    login.author = QStringLiteral("hubot");
    login.sourceRepoFullName = QStringLiteral("acme/web");
    login.statusName = QStringLiteral("In progress");
    // Three days before now(): after the "@today-7d" cut-off but not on "@today".
    login.updatedAt = isoOn(QDate(2026, 3, 12));
    login.createdAt = isoOn(QDate(2025, 12, 1));

    Card docs;
    docs.itemId = QStringLiteral("docs");
    docs.issueNumber = 7;
    docs.title = QStringLiteral("Write the docs");
    docs.type = QStringLiteral("ISSUE");
    docs.state = QStringLiteral("CLOSED");
    docs.labels = {label("wontfix")};
    docs.author = QStringLiteral("octocat");
    docs.sourceRepoFullName = QStringLiteral("acme/api");
    docs.statusName = QStringLiteral("Done");
    docs.updatedAt = isoOn(QDate(2026, 1, 1));
    docs.createdAt = isoOn(QDate(2025, 6, 1));

    Card pr;
    pr.itemId = QStringLiteral("pr");
    pr.issueNumber = 31;
    pr.title = QStringLiteral("Regression in sync");
    pr.type = QStringLiteral("PULL_REQUEST");
    // MERGED is the state that "is:closed" also counts.
    pr.state = QStringLiteral("MERGED");
    pr.labels = {label("regression")};
    pr.assignees = {User{QStringLiteral("monalisa"), {}}};
    pr.author = QStringLiteral("monalisa");
    pr.sourceRepoFullName = QStringLiteral("acme/web");
    pr.statusName = QStringLiteral("Done");
    // Updated on the same local day as now(), and no createdAt, so created filters drop it.
    pr.updatedAt = isoOn(QDate(2026, 3, 15));

    // The draft has no number, state, repository, labels, assignees, status or creation time, so
    // each "no:" filter and each state filter tests the empty case against it.
    Card draft;
    draft.itemId = QStringLiteral("draft");
    draft.title = QStringLiteral("Plan the launch");
    draft.type = QStringLiteral("DRAFT_ISSUE");
    draft.author = QStringLiteral("octocat");
    // An unreadable update time never satisfies a date filter.
    draft.updatedAt = QStringLiteral("not a time");
    return {login, docs, pr, draft};
}

QString kept(const QString &query, const FilterContext &context = kContext)
{
    // Parses the query once, then tests every board card against it.
    const CardFilter filter = parseCardFilter(query, context);
    QStringList ids;
    for (const Card &card : board())
        if (matchesCardFilter(card, filter))
            ids.append(card.itemId);
    // Ids joined in board order, or an empty string when none match.
    return ids.join(QLatin1Char(','));
}

} // namespace

class CardFilterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Which cards a query keeps, and which of its parts it could not read (they filter nothing).
    void keepsTheCardsTheQueryNames_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("cards");
        QTest::addColumn<QStringList>("notUnderstood");
        const QStringList none;
        // Every card, in board order, as kept() reports them.
        const QString all = QStringLiteral("login,docs,pr,draft");
        QTest::newRow("empty") << "" << all << none;
        QTest::newRow("plain words as before") << "fix safari"
                                               << "login" << none;
        // Only 31 starts with 3, so login's 12 and docs' 7 drop out.
        QTest::newRow("number") << "#3"
                                << "pr" << none;
        // The quoted words must appear together: "Plan the launch" has "the" but not "the docs".
        QTest::newRow("quoted phrase") << "\"the docs\""
                                       << "docs" << none;
        QTest::newRow("label") << "label:bug"
                               << "login" << none;
        QTest::newRow("label, other case") << "LABEL:BUG"
                                           << "login" << none;
        // A label value must equal the whole name; "bu" is no prefix match.
        QTest::newRow("label is not a prefix") << "label:bu"
                                               << "" << none;
        QTest::newRow("quoted label") << "label:\"needs review\""
                                      << "login" << none;
        // Values separated by commas are alternatives, so either label keeps a card.
        QTest::newRow("any of several labels") << "label:bug,regression"
                                               << "login,pr" << none;
        QTest::newRow("quoted value in a list") << "label:wontfix,\"needs review\""
                                                << "login,docs" << none;
        // Negation keeps every card without the label, including the draft, which has no labels at
        // all.
        QTest::newRow("negated label") << "-label:wontfix"
                                       << "login,pr,draft" << none;
        QTest::newRow("negated word") << "-login"
                                      << "docs,pr,draft" << none;
        QTest::newRow("assignee") << "assignee:monalisa"
                                  << "pr" << none;
        QTest::newRow("assignee @me, login case differs") << "assignee:@me"
                                                          << "login" << none;
        QTest::newRow("author @me") << "author:@me"
                                    << "docs,draft" << none;
        // login and pr have assignees, docs and the draft do not.
        QTest::newRow("no assignee") << "no:assignee"
                                     << "docs,draft" << none;
        QTest::newRow("no label") << "no:label"
                                  << "draft" << none;
        QTest::newRow("no status") << "no:status"
                                   << "draft" << none;
        // Draft issues and pull requests are not issues here.
        QTest::newRow("is issue") << "is:issue"
                                  << "login,docs" << none;
        QTest::newRow("is pr") << "is:pr"
                               << "pr" << none;
        QTest::newRow("is draft") << "is:draft"
                                  << "draft" << none;
        // The draft has no state, so it is neither open nor closed.
        QTest::newRow("is open") << "is:open"
                                 << "login" << none;
        QTest::newRow("is closed counts merged") << "is:closed"
                                                 << "docs,pr" << none;
        QTest::newRow("is merged") << "is:merged"
                                   << "pr" << none;
        // Output still follows board order, not the order of the listed values.
        QTest::newRow("is draft or pr") << "is:draft,pr"
                                        << "pr,draft" << none;
        QTest::newRow("repo") << "repo:acme/web"
                              << "login,pr" << none;
        // A bare name matches the part after the owner, so "api" keeps acme/api.
        QTest::newRow("repo by name alone") << "repo:api"
                                            << "docs" << none;
        QTest::newRow("status, the lane") << "status:\"In progress\""
                                          << "login" << none;
        QTest::newRow("status, other case") << "status:done"
                                            << "docs,pr" << none;
        // docs was updated on exactly the named day, so ">" drops it and ">=" keeps it.
        QTest::newRow("updated after a day") << "updated:>2026-01-01"
                                             << "login,pr" << none;
        QTest::newRow("updated on or after a day") << "updated:>=2026-01-01"
                                                   << "login,docs,pr" << none;
        // login, three days old, is not before the cut-off, pr is from today, and the draft's time
        // is unreadable, leaving docs.
        QTest::newRow("updated before a week ago") << "updated:<@today-7d"
                                                   << "docs" << none;
        // "1w" reaches as far back as "7d", so this is the complement of the row above among the
        // readable times.
        QTest::newRow("updated within a week") << "updated:>=@today-1w"
                                               << "login,pr" << none;
        QTest::newRow("updated today") << "updated:@today"
                                       << "pr" << none;
        // Both ends are inclusive: docs was updated on the first day and login on the last.
        QTest::newRow("updated in a range") << "updated:2026-01-01..2026-03-12"
                                            << "login,docs" << none;
        // pr and the draft have no creation time, so they never match a created filter.
        QTest::newRow("created before") << "created:<2026-01-01"
                                        << "login,docs" << none;
        // Every term must hold; login is the only card that passes all five.
        QTest::newRow("five terms") << "is:issue -label:wontfix repo:acme/web assignee:@me fix"
                                    << "login" << none;
        // The unknown part is reported and ignored, while "safari" still filters.
        QTest::newRow("unknown filter is left out") << "milestone:v2 safari"
                                                    << "login" << QStringList{"milestone:v2"};
        QTest::newRow("unknown is value") << "is:locked is:pr"
                                          << "pr" << QStringList{"is:locked"};
        QTest::newRow("unknown no value") << "no:milestone" << all << QStringList{"no:milestone"};
        // An unreadable date filters nothing, so every card stays.
        QTest::newRow("bad date") << "updated:>yesterday" << all << QStringList{"updated:>yesterday"};
        // A day that does not exist in its month is rejected rather than rolled over.
        QTest::newRow("impossible date") << "updated:2026-02-30" << all << QStringList{"updated:2026-02-30"};
        // "label:" with nothing after it is reported, and "docs" becomes a separate word search.
        QTest::newRow("filter without a value") << "label: docs"
                                                << "docs" << QStringList{"label:"};
        // The reported text keeps its leading minus sign.
        QTest::newRow("negated unknown keeps its sign") << "-foo:bar" << all << QStringList{"-foo:bar"};
        QTest::newRow("a colon after a quote is text") << "\"a:b\""
                                                       << "" << none;
        // A colon after digits does not make a filter, and the part is not reported either; it is
        // searched as text and matches nothing.
        QTest::newRow("a time is text") << "10:30"
                                        << "" << none;
        // The quote runs to the end of the query, so the value is still "needs review".
        QTest::newRow("unclosed quote reads to the end") << "label:\"needs review"
                                                         << "login" << none;
    }
    void keepsTheCardsTheQueryNames()
    {
        QFETCH(QString, query);
        QFETCH(QString, cards);
        QFETCH(QStringList, notUnderstood);
        QCOMPARE(kept(query), cards);
        // Parts that could not be read are reported in the order they appear in the query.
        QCOMPARE(parseCardFilter(query, kContext).notUnderstood, notUnderstood);
    }

    // Without a known viewer "@me" means no one: the part is not understood rather than empty.
    void meWithoutAViewerIsNotUnderstood()
    {
        const FilterContext anonymous{QString(), now()};
        const CardFilter filter = parseCardFilter(QStringLiteral("assignee:@me label:bug"), anonymous);
        QCOMPARE(filter.notUnderstood, QStringList{QStringLiteral("assignee:@me")});
        // label:bug still applies on its own, keeping only login.
        QCOMPARE(kept(QStringLiteral("assignee:@me label:bug"), anonymous), QStringLiteral("login"));
    }

    void splitsAtSpacesOutsideQuotes()
    {
        const QueryParts split = splitQuery(QStringLiteral("  label:\"needs review\"  -is:pr x"));
        QCOMPARE(split.parts, (QStringList{QStringLiteral("label:\"needs review\""), QStringLiteral("-is:pr"),
                                           QStringLiteral("x")}));
        // Offsets count from the start of the text: two leading spaces put the first part at 2,
        // its 20 characters and two spaces put "-is:pr" at 24, and its 6 characters and one space
        // put "x" at 31.
        QCOMPARE(split.starts, (QList<qsizetype>{2, 24, 31}));
    }

    void completes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("texts");
        // The query that results from taking the first suggestion.
        QTest::addColumn<QString>("firstQuery");
        // A filter name completes with its colon and no trailing space, so typing can go straight
        // on to the value.
        QTest::newRow("filter names") << "fix la" << 6 << QStringList{"label:"} << "fix label:";
        QTest::newRow("negated name keeps its sign")
            << "-as" << 3 << QStringList{"-assignee:"} << "-assignee:";
        // Values starting with the typed text come before values that merely contain it, and a
        // value holding a space is quoted.
        QTest::newRow("label values start first, then contain")
            << "label:re" << 8 << QStringList{"label:regression", "label:\"needs review\""}
            << "label:regression ";
        // Only the value under the cursor is completed; the earlier "bug" stays as typed.
        QTest::newRow("second value of a list")
            << "label:bug,w" << 11 << QStringList{"label:bug,wontfix", "label:bug,\"needs review\""}
            << "label:bug,wontfix ";
        // "@me" leads; octocat, an author on two cards, appears once as the assignee spelling
        // Octocat, and in this row the people follow in case-blind alphabetical order.
        QTest::newRow("people with @me first")
            << "assignee:" << 9
            << QStringList{"assignee:@me", "assignee:hubot", "assignee:monalisa", "assignee:Octocat"}
            << "assignee:@me ";
        QTest::newRow("lanes quoted")
            << "status:in" << 9 << QStringList{"status:\"In progress\""} << "status:\"In progress\" ";
        // Completing in the middle reuses the space already after the part instead of adding a
        // second one.
        QTest::newRow("in the middle of the query")
            << "label:b fix" << 7 << QStringList{"label:bug"} << "label:bug fix";
        QTest::newRow("nothing for plain words") << "saf" << 3 << QStringList{} << "";
        QTest::newRow("nothing after a space") << "label:bug " << 10 << QStringList{} << "";
        // A part that already equals a full suggestion is not offered again.
        QTest::newRow("nothing that repeats the part") << "is:draft" << 8 << QStringList{} << "";
        QTest::newRow("unknown filter offers nothing") << "milestone:" << 10 << QStringList{} << "";
    }
    void completes()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QStringList, texts);
        QFETCH(QString, firstQuery);
        const FilterVocabulary words =
            filterVocabulary(board(), {QStringLiteral("In progress"), QStringLiteral("Done")});
        const QList<FilterSuggestion> got = completeFilter(text, cursor, words);
        QStringList gotTexts;
        for (const FilterSuggestion &s : got)
            gotTexts.append(s.text);
        QCOMPARE(gotTexts, texts);
        if (!got.isEmpty()) {
            QCOMPARE(got.first().query, firstQuery);
            // The expected cursor is the start of the part under it, plus the suggestion's length,
            // plus 1 for the trailing space unless the text ends in ':'. For "fix la", the part
            // starts at 4 and "label:" adds 6, giving 10, the end of "fix label:". For "label:b
            // fix", 0 + 9 + 1 = 10 lands just past the existing space.
            QCOMPARE(got.first().cursor,
                     qsizetype(text.left(cursor).lastIndexOf(QLatin1Char(' ')) + 1 + got.first().text.size() +
                               (got.first().text.endsWith(QLatin1Char(':')) ? 0 : 1)));
        }
    }
};

QTEST_MAIN(CardFilterTest)
#include "test_card_filter.moc"
