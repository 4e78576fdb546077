// The figures of the stats view: counting, the done option and percent, slices, the priority rule,
// top labels, highlights and the repository scope, and the view model that carries them to QML.
#include "ui/stats/board_stats.h"
#include "ui/stats/stats_view_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace quorvel;

namespace {

// Builds a label whose id is the name with an "L_" prefix. The default colour is used wherever a
// test doesn't care about colour.
Label label(const QString &name, const QString &color = QStringLiteral("d73a4a"))
{
    return Label{QStringLiteral("L_") + name, name, color};
}

// Builds a card whose title is "Card " plus its id, so highlight rows can be checked by text. Each
// card is an issue unless a type is given, and has no status option unless one is passed.
Card card(const QString &id, const std::optional<QString> &option = std::nullopt,
          const QStringList &labels = {}, const QString &type = QStringLiteral("ISSUE"))
{
    Card c;
    c.itemId = id;
    c.title = QStringLiteral("Card ") + id;
    c.statusOptionId = option;
    c.type = type;
    for (const QString &name : labels) {
        c.labels.append(label(name));
    }
    return c;
}

// Wraps options in a single-select field named Status, which boardStats takes as the status field.
ProjectField statusField(const QList<FieldOption> &options)
{
    return ProjectField{QStringLiteral("F_status"), QStringLiteral("Status"), QStringLiteral("SINGLE_SELECT"),
                        options};
}

// Three options in board order. As the slice test shows, GRAY maps to 0x9ca3af and GREEN to
// 0x22c55e.
const QList<FieldOption> kOptions = {
    {QStringLiteral("o_todo"), QStringLiteral("Todo"), QStringLiteral("GRAY")},
    {QStringLiteral("o_doing"), QStringLiteral("In Progress"), QStringLiteral("YELLOW")},
    {QStringLiteral("o_done"), QStringLiteral("Done"), QStringLiteral("GREEN")},
};

// Calls boardStats and aborts the whole run if it returns nothing. home and showAll pass straight
// through to the repository scope.
BoardStats statsOf(const CardList &cards, const QList<FieldOption> &options = kOptions,
                   const std::optional<QString> &home = std::nullopt, bool showAll = false)
{
    const auto stats = boardStats(cards, statusField(options), home, showAll);
    if (!stats) {
        qFatal("boardStats gave nothing for present cards and field");
    }
    return *stats;
}

} // namespace

// Needed so QTest can store Priority values in a data column.
Q_DECLARE_METATYPE(quorvel::Priority)

class StatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingWithoutCardsOrStatusField();
    void donePercentAndAccent_data();
    void donePercentAndAccent();
    void doneOptionMatchesFinishedWork_data();
    void doneOptionMatchesFinishedWork();
    void wholePercentRoundsHalvesUp_data();
    void wholePercentRoundsHalvesUp();
    void priorityRule_data();
    void priorityRule();
    void statusSlicesFollowOptionsAndSkipUnknownIds();
    void prioritySlicesInFixedOrderWithoutEmptyOnes();
    void topLabelsCountUsesAndBreakTiesByFirstUse();
    void typesOpenIssuesAndHighlights();
    void homeRepoFilterDecidesWhatIsCounted();
    void viewModelCarriesFiguresAndTexts();
    void viewModelHighlightsListFiveAndTheRest();
    void viewModelRepoNotice();
    void viewModelStatesAndActions();
    void inputsAtOnceWorkOutTheFiguresOnlyWhenTheyChange();
};

void StatsTest::nothingWithoutCardsOrStatusField()
{
    // Missing cards or a missing status field give no stats at all. An empty list gives stats with
    // a zero total, no slices and a done percent of 0 rather than a division by zero.
    QVERIFY(!boardStats(std::nullopt, statusField(kOptions), std::nullopt, false));
    QVERIFY(!boardStats(CardList{card(QStringLiteral("1"))}, std::nullopt, std::nullopt, false));
    const auto empty = boardStats(CardList{}, statusField(kOptions), std::nullopt, false);
    QVERIFY(empty);
    QCOMPARE(empty->total, 0);
    QCOMPARE(empty->donePercent, 0);
    QVERIFY(empty->statusSlices.isEmpty());
}

void StatsTest::donePercentAndAccent_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("accent");

    // 3 of 8 is 37.5 percent, rounded up to 38. The accent is empty at 38 and 0, orange at 40, and
    // green at 75 and 100.
    QTest::newRow("3 of 8") << 3 << 8 << 38 << QString();
    QTest::newRow("6 of 8") << 6 << 8 << 75 << QStringLiteral("#22c55e");
    QTest::newRow("4 of 10") << 4 << 10 << 40 << QStringLiteral("#f97316");
    QTest::newRow("none done") << 0 << 5 << 0 << QString();
    QTest::newRow("all done") << 4 << 4 << 100 << QStringLiteral("#22c55e");
}

void StatsTest::donePercentAndAccent()
{
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, percent);
    QFETCH(QString, accent);

    CardList cards;
    for (int i = 0; i < total; ++i) {
        cards.append(
            card(QString::number(i), i < done ? QStringLiteral("o_done") : QStringLiteral("o_todo")));
    }
    // Goes through the view model rather than boardStats, so the two setters alone must produce
    // the figures.
    StatsViewModel model;
    model.setStatusField(statusField(kOptions));
    model.setCards(cards);
    QCOMPARE(model.doneCount(), done);
    QCOMPARE(model.donePercent(), percent);
    QCOMPARE(model.donePercentAccent(), accent);
}

void StatsTest::doneOptionMatchesFinishedWork_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("doneIndex"); // -1: none

    // Each name becomes option "o<i>" with one card on it. The expected done count is therefore 1
    // when an option is picked and 0 otherwise.
    QTest::newRow("Finished counts here") << QStringList{"Todo", "Finished"} << 1;
    // Closed and Done both match, and the earlier option is chosen.
    QTest::newRow("first match wins") << QStringList{"Closed", "Done"} << 0;
    QTest::newRow("any case") << QStringList{"todo", "COMPLETED"} << 1;
    QTest::newRow("none") << QStringList{"Todo", "Shipping"} << -1;
}

void StatsTest::doneOptionMatchesFinishedWork()
{
    QFETCH(QStringList, names);
    QFETCH(int, doneIndex);
    QList<FieldOption> options;
    CardList cards;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString id = QStringLiteral("o%1").arg(i);
        options.append({id, names.at(i), QStringLiteral("BLUE")});
        cards.append(card(id, id));
    }
    const BoardStats stats = statsOf(cards, options);
    if (doneIndex < 0) {
        QVERIFY(!stats.doneOption);
        QCOMPARE(stats.doneCount, 0);
    } else {
        QVERIFY(stats.doneOption);
        QCOMPARE(stats.doneOption->name, names.at(doneIndex));
        QCOMPARE(stats.doneCount, 1);
    }
}

void StatsTest::wholePercentRoundsHalvesUp_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");

    // 1 of 8 is 12.5, and the half rounds up to 13.
    QTest::newRow("half up") << 1 << 8 << 13; // 12.5
    QTest::newRow("below half") << 1 << 3 << 33;
    QTest::newRow("above half") << 2 << 3 << 67;
    // 1 of 200 is 0.5 percent, which rounds up to 1.
    QTest::newRow("exact half of a hundredth") << 1 << 200 << 1; // 0.5
    // A zero total gives 0 rather than dividing by zero.
    QTest::newRow("zero total") << 0 << 0 << 0;
}

void StatsTest::wholePercentRoundsHalvesUp()
{
    QFETCH(int, part);
    QFETCH(int, total);
    QFETCH(int, percent);
    QCOMPARE(wholePercent(part, total), percent);
}

void StatsTest::priorityRule_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<Priority>("priority");

    // Labels are read in order, and the first one that decides a priority wins, even when a later
    // one is higher.
    QTest::newRow("first deciding label wins") << QStringList{"low", "critical"} << Priority::Low;
    QTest::newRow("p1 anywhere") << QStringList{"P1-backlog"} << Priority::High;
    QTest::newRow("blocker is critical") << QStringList{"blocker"} << Priority::Critical;
    // highlight contains "high" but not as a whole word, so medium decides.
    QTest::newRow("high must be a word") << QStringList{"highlight", "medium"} << Priority::Medium;
    QTest::newRow("high as a word") << QStringList{"Priority: High"} << Priority::High;
    // A hyphen ends a word, so high-impact counts as high.
    QTest::newRow("high before a hyphen") << QStringList{"high-impact"} << Priority::High;
    QTest::newRow("p0 inside a name") << QStringList{"sev-p0"} << Priority::Critical;
    QTest::newRow("urgent in any case") << QStringList{"URGENT"} << Priority::Critical;
    QTest::newRow("p2") << QStringList{"docs", "p2"} << Priority::Medium;
    QTest::newRow("minor") << QStringList{"Minor"} << Priority::Low;
    QTest::newRow("p3") << QStringList{"P3"} << Priority::Low;
    // "low" sits inside both slowness and follow-up without being a word, so neither decides.
    QTest::newRow("lowercase word inside another") << QStringList{"slowness", "follow-up"} << Priority::Unset;
    QTest::newRow("no labels") << QStringList{} << Priority::Unset;
}

void StatsTest::priorityRule()
{
    QFETCH(QStringList, labels);
    QFETCH(Priority, priority);
    QCOMPARE(cardPriority(card(QStringLiteral("1"), std::nullopt, labels)), priority);
}

void StatsTest::statusSlicesFollowOptionsAndSkipUnknownIds()
{
    // Card 4 has no status option, and card 5 points at an option the field does not have.
    const CardList cards = {
        card(QStringLiteral("1"), QStringLiteral("o_done")),
        card(QStringLiteral("2"), QStringLiteral("o_todo")),
        card(QStringLiteral("3"), QStringLiteral("o_done")),
        card(QStringLiteral("4")),
        card(QStringLiteral("5"), QStringLiteral("o_gone")),
    };
    const BoardStats stats = statsOf(cards);
    // Slices follow the option order. In Progress has no cards and is left out, and cards without
    // a status get a closing No status slice.
    const QList<StatsSlice> expected = {
        {QStringLiteral("Todo"), 1, QColor(0x9ca3af)},
        {QStringLiteral("Done"), 2, QColor(0x22c55e)},
        {QStringLiteral("No status"), 1, QColor(0x6b7280)},
    };
    QCOMPARE(stats.statusSlices, expected);
    // The unknown option's card is counted but sits in no slice, so the ring stays open.
    QCOMPARE(stats.total, 5);
}

void StatsTest::prioritySlicesInFixedOrderWithoutEmptyOnes()
{
    // Card 3 has no labels, so its priority is Unset.
    const CardList cards = {
        card(QStringLiteral("1"), std::nullopt, {QStringLiteral("low")}),
        card(QStringLiteral("2"), std::nullopt, {QStringLiteral("critical")}),
        card(QStringLiteral("3")),
        card(QStringLiteral("4"), std::nullopt, {QStringLiteral("low")}),
    };
    const BoardStats stats = statsOf(cards);
    // Counts run critical, high, medium, low, unset: one critical, no high or medium, two low and
    // one unset.
    QCOMPARE(stats.priorities, (PriorityCounts{1, 0, 0, 2, 1}));
    // The slices keep that order but leave out the empty high and medium.
    const QList<StatsSlice> expected = {
        {QStringLiteral("Critical"), 1, QColor(0xef4444)},
        {QStringLiteral("Low"), 2, QColor(0x3b82f6)},
        {QStringLiteral("Unset"), 1, QColor(0x9ca3af)},
    };
    QCOMPARE(stats.prioritySlices, expected);
}

void StatsTest::topLabelsCountUsesAndBreakTiesByFirstUse()
{
    CardList cards;
    // ui and bug are each used twice, but ui appears first, on card 1. docs is used once, on card
    // 2.
    Card first = card(QStringLiteral("1"), std::nullopt, {});
    // ui carries different colours on the two cards, and the entry keeps the colour of its first
    // use.
    first.labels = {label(QStringLiteral("ui"), QStringLiteral("aaaaaa")), label(QStringLiteral("bug"))};
    Card second = card(QStringLiteral("2"), std::nullopt, {});
    second.labels = {label(QStringLiteral("bug")), label(QStringLiteral("ui"), QStringLiteral("bbbbbb")),
                     label(QStringLiteral("docs"))};
    cards << first << second;
    // Twelve one-off labels make more than fit, so the list is cut at kTopLabelCount.
    for (int i = 0; i < 12; ++i) {
        cards << card(QStringLiteral("x%1").arg(i), std::nullopt, {QStringLiteral("once-%1").arg(i)});
    }
    const BoardStats stats = statsOf(cards);
    QCOMPARE(stats.topLabels.size(), kTopLabelCount);
    // ui comes first, with a count of 2 and the colour from card 1.
    QCOMPARE(stats.topLabels.at(0), (LabelUse{QStringLiteral("ui"), QStringLiteral("aaaaaa"), 2}));
    QCOMPARE(stats.topLabels.at(1).name, QStringLiteral("bug"));
    QCOMPARE(stats.topLabels.at(2).name, QStringLiteral("docs"));
    // The one-off labels follow in first-use order after docs, which also has a count of 1 but
    // appears earlier.
    QCOMPARE(stats.topLabels.at(3).name, QStringLiteral("once-0"));
    QCOMPARE(stats.topLabels.at(9).name, QStringLiteral("once-6"));
}

void StatsTest::typesOpenIssuesAndHighlights()
{
    // Card 1 is an open issue marked critical by "blocker". Card 2 is a closed issue marked
    // blocked.
    Card open = card(QStringLiteral("1"), std::nullopt, {QStringLiteral("blocker")});
    open.state = QStringLiteral("OPEN");
    Card closed = card(QStringLiteral("2"), std::nullopt, {QStringLiteral("Blocked by API")});
    closed.state = QStringLiteral("CLOSED");
    // Card 3 is a pull request that is both critical and blocked, card 4 is a draft, and card 5 is
    // of a type none of the type counters cover.
    const CardList cards = {
        open,
        closed,
        card(QStringLiteral("3"), std::nullopt, {QStringLiteral("Urgent"), QStringLiteral("blocked")},
             QStringLiteral("PULL_REQUEST")),
        card(QStringLiteral("4"), std::nullopt, {}, QStringLiteral("DRAFT_ISSUE")),
        card(QStringLiteral("5"), std::nullopt, {}, QStringLiteral("REDACTED_ITEM")),
    };
    const BoardStats stats = statsOf(cards);
    QCOMPARE(stats.total, 5);
    // Only card 1 is an open issue. Card 2 is an issue but closed.
    QCOMPARE(stats.openIssues, 1);
    QCOMPARE(stats.issues, 2);
    QCOMPARE(stats.pullRequests, 1);
    // Card 5 counts toward the total but toward none of the type counts.
    QCOMPARE(stats.drafts, 1);
    // "blocker" is critical, not blocked.
    QCOMPARE(stats.criticalCards.size(), 2);
    QCOMPARE(stats.criticalCards.at(0).itemId, QStringLiteral("1"));
    QCOMPARE(stats.criticalCards.at(1).itemId, QStringLiteral("3"));
    // Blocked matching ignores case and takes both "Blocked by API" and "blocked", and a closed
    // card still appears. Both highlight lists keep board order.
    QCOMPARE(stats.blockedCards.size(), 2);
    QCOMPARE(stats.blockedCards.at(0).itemId, QStringLiteral("2"));
    QCOMPARE(stats.blockedCards.at(1).itemId, QStringLiteral("3"));
}

void StatsTest::homeRepoFilterDecidesWhatIsCounted()
{
    // Card 1's repository differs from the home one only in case and still counts as home.
    Card home = card(QStringLiteral("1"), QStringLiteral("o_done"));
    home.sourceRepoFullName = QStringLiteral("Acme/Web");
    Card other = card(QStringLiteral("2"), QStringLiteral("o_done"), {QStringLiteral("critical")});
    other.sourceRepoFullName = QStringLiteral("acme/api");
    Card draft = card(QStringLiteral("3"), QStringLiteral("o_todo"), {}, QStringLiteral("DRAFT_ISSUE"));
    draft.sourceRepoFullName = QStringLiteral("acme/api");
    const CardList cards = {home, other, draft};

    // With a home repository set and show-all off, only home cards and drafts are counted.
    const BoardStats scoped = statsOf(cards, kOptions, QStringLiteral("acme/web"), false);
    QCOMPARE(scoped.total, 2); // the other repository's issue is left out, the draft always counts
    QCOMPARE(scoped.doneCount, 1);
    QCOMPARE(scoped.donePercent, 50);
    QVERIFY(scoped.criticalCards.isEmpty());
    // One card is hidden, the issue from the other repository, and its critical label goes with
    // it.
    QCOMPARE(scoped.repoFilter.hiddenCount, 1);

    // With show-all on, every card counts again, including the other repository's done, critical
    // issue.
    const BoardStats all = statsOf(cards, kOptions, QStringLiteral("acme/web"), true);
    QCOMPARE(all.total, 3);
    QCOMPARE(all.doneCount, 2);
    QCOMPARE(all.criticalCards.size(), 1);
}

void StatsTest::viewModelCarriesFiguresAndTexts()
{
    StatsViewModel model;
    // The testers watch each list model for the whole test and fail it on any inconsistent signal
    // or row count while the setters rebuild them.
    QAbstractItemModelTester statusTester(model.statusSlices(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester labelsTester(model.topLabels(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester typesTester(model.itemTypes(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setBoardTitle(QStringLiteral("Roadmap"));
    model.setStatusField(statusField(kOptions));
    model.setCards(CardList{
        card(QStringLiteral("1"), QStringLiteral("o_todo"), {QStringLiteral("bug"), QStringLiteral("ui")}),
        card(QStringLiteral("2"), QStringLiteral("o_done"), {QStringLiteral("bug")}),
        card(QStringLiteral("3"), QStringLiteral("o_done"), {QStringLiteral("bug")},
             QStringLiteral("DRAFT_ISSUE")),
        card(QStringLiteral("4"), QStringLiteral("o_done"), {}, QStringLiteral("PULL_REQUEST")),
    });
    QCOMPARE(model.headerText(), QStringLiteral("Roadmap — Stats"));
    QCOMPARE(model.viewState(), StatsViewModel::ViewState::Ready);

    const auto &slices = model.statusSlices()->rows();
    QCOMPARE(slices.size(), 2);
    QCOMPARE(slices.at(1).name, QStringLiteral("Done"));
    QCOMPARE(slices.at(1).offset, 1); // where its arc starts: after Todo's one card

    // Label percents are scaled against the first label, bug with 3 uses, which reads 100.
    const auto &labels = model.topLabels()->rows();
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels.at(0).percent, 100);
    QCOMPARE(labels.at(1).percent, 33); // 1 of the first label's 3

    const auto &types = model.itemTypes()->rows();
    // Of four cards, two are issues (50), one is a pull request (25) and one is a draft. The rows
    // come in that order.
    QCOMPARE(types.size(), 3);
    QCOMPARE(types.at(0).name, QStringLiteral("Issues"));
    QCOMPARE(types.at(0).percent, 50);
    QCOMPARE(types.at(1).name, QStringLiteral("Pull Requests"));
    QCOMPARE(types.at(1).percent, 25);
    QCOMPARE(types.at(2).name, QStringLiteral("Draft Issues"));
    // The same rows are reachable through the role-based data API of the list model.
    QCOMPARE(model.statusSlices()->data(model.statusSlices()->index(0), StatsRowsModel::NameRole).toString(),
             QStringLiteral("Todo"));
}

void StatsTest::viewModelHighlightsListFiveAndTheRest()
{
    CardList cards;
    // Seven critical cards. All but card 2 get issue numbers, from 101 to 107.
    for (int i = 1; i <= 7; ++i) {
        Card c = card(QString::number(i), std::nullopt, {QStringLiteral("critical")});
        if (i != 2) {
            c.issueNumber = 100 + i;
        }
        cards << c;
    }
    StatsViewModel model;
    QAbstractItemModelTester tester(model.criticalItems(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStatusField(statusField(kOptions));
    model.setCards(cards);
    // The count covers all seven cards, while the list holds five.
    QCOMPARE(model.criticalCount(), 7);
    QCOMPARE(model.criticalItems()->rows().size(), 5);
    // A card with an issue number is shown as "#number title". Card 2 has no number and shows its
    // title alone.
    QCOMPARE(model.criticalItems()->rows().at(0).name, QStringLiteral("#101 Card 1"));
    QCOMPARE(model.criticalItems()->rows().at(1).name, QStringLiteral("Card 2"));
    // Counts the cards left out of the list: 7 minus 5.
    QCOMPARE(model.criticalMoreText(), QStringLiteral("+2 more"));
    QCOMPARE(model.blockedCount(), 0);
    // With no blocked cards the more text is empty, not "+0 more".
    QCOMPARE(model.blockedMoreText(), QString());
}

void StatsTest::viewModelRepoNotice()
{
    // Four cards across three repositories: one from the future home repository, two from a second
    // repository and one from a third.
    Card a = card(QStringLiteral("1"));
    a.sourceRepoFullName = QStringLiteral("acme/web");
    Card b = card(QStringLiteral("2"));
    b.sourceRepoFullName = QStringLiteral("acme/api");
    Card c = card(QStringLiteral("3"));
    c.sourceRepoFullName = QStringLiteral("other/docs");
    Card d = card(QStringLiteral("4"));
    d.sourceRepoFullName = QStringLiteral("acme/api");

    StatsViewModel model;
    model.setStatusField(statusField(kOptions));
    model.setCards(CardList{a, b, c, d});
    QVERIFY(!model.repoNoticeVisible()); // no home repository: nothing is hidden

    // Setting a home repository hides the three cards from elsewhere and shows the notice.
    model.setHomeRepo(QStringLiteral("acme/web"));
    QVERIFY(model.repoNoticeVisible());
    QCOMPARE(model.total(), 1);
    QCOMPARE(model.hiddenText(), QStringLiteral("3 items from other repos hidden"));
    // The breakdown names each repository by the part after the slash, while the tooltip gives
    // full names with their counts.
    QCOMPARE(model.hiddenBreakdown(), QStringLiteral("api 2 · docs 1"));
    QCOMPARE(model.hiddenToolTip(), QStringLiteral("acme/api: 2\nother/docs: 1"));
    QCOMPARE(model.homeRepoName(), QStringLiteral("web"));

    // The notice stays visible while show-all is on, though hiddenText is empty and all four cards
    // count.
    model.setShowAllRepos(true);
    QVERIFY(model.repoNoticeVisible());
    QCOMPARE(model.total(), 4);
    QCOMPARE(model.hiddenText(), QString());

    model.setShowAllRepos(false);
    // Only the home card remains.
    model.setCards(CardList{a});
    QVERIFY(!model.repoNoticeVisible()); // nothing hidden and show-all off
}

void StatsTest::inputsAtOnceWorkOutTheFiguresOnlyWhenTheyChange()
{
    StatsViewModel model;
    // Counts statsChanged emissions to see when setInputs tells the view of a change.
    QSignalSpy changed(&model, &StatsViewModel::statsChanged);
    StatsInputs inputs;
    inputs.cards = CardList{card(QStringLiteral("1"), QStringLiteral("o_done")), card(QStringLiteral("2"))};
    inputs.statusField = statusField(kOptions);
    inputs.boardTitle = QStringLiteral("Roadmap");
    // Cards, status field and title are set in one call, which gives one signal rather than one
    // per setter.
    model.setInputs(inputs);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.total(), 2);
    QCOMPARE(model.doneCount(), 1);

    // The same shared list again: nothing to tell the view.
    model.setInputs(inputs);
    QCOMPARE(changed.count(), 1);
    // Only the title: the view hears of it once.
    inputs.boardTitle = QStringLiteral("Roadmap 2");
    model.setInputs(inputs);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model.total(), 2);
    QCOMPARE(model.headerText(), QStringLiteral("Roadmap 2 — Stats"));

    // A new list with the same length is counted again.
    inputs.cards = CardList{card(QStringLiteral("1"), QStringLiteral("o_done")),
                            card(QStringLiteral("2"), QStringLiteral("o_done"))};
    // Card 2 now also has the Done option. The list is a new one of the same length, and the done
    // count rises to 2.
    model.setInputs(inputs);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(model.doneCount(), 2);
    // Changing only showAllRepos is enough for another signal.
    inputs.showAllRepos = true;
    model.setInputs(inputs);
    QCOMPARE(changed.count(), 4);
    QVERIFY(model.showAllRepos());
}

void StatsTest::viewModelStatesAndActions()
{
    StatsViewModel model;
    QSignalSpy refresh(&model, &StatsViewModel::refreshRequested);
    QSignalSpy showAll(&model, &StatsViewModel::showAllReposRequested);

    // While loading, the view is in the Loading state.
    model.setLoading(true);
    QCOMPARE(model.viewState(), StatsViewModel::ViewState::Loading);
    model.refresh();
    QCOMPARE(refresh.count(), 0); // the first load is on its way already

    // Loaded but with no cards or field, the view is Empty.
    model.setLoading(false);
    QCOMPARE(model.viewState(), StatsViewModel::ViewState::Empty);
    model.setCards(CardList{card(QStringLiteral("1"))});
    QCOMPARE(model.viewState(), StatsViewModel::ViewState::Empty); // a board without a Status field

    // Giving the columns a status field is what makes the board Ready.
    ProjectColumns columns;
    columns.statusField = statusField(kOptions);
    model.setProjectColumns(columns);
    QCOMPARE(model.viewState(), StatsViewModel::ViewState::Ready);

    model.refresh();
    QCOMPARE(refresh.count(), 1);
    // The requested value travels as the signal's only argument.
    model.requestShowAllRepos(true);
    QCOMPARE(showAll.count(), 1);
    QCOMPARE(showAll.first().first().toBool(), true);

    // Taking the columns away returns the view to Empty and clears the slice rows.
    model.setProjectColumns(std::nullopt);
    QCOMPARE(model.viewState(), StatsViewModel::ViewState::Empty);
    QCOMPARE(model.statusSlices()->rowCount(), 0);
}

QTEST_GUILESS_MAIN(StatsTest)
#include "stats_test.moc"
