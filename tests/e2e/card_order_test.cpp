// A card's place within its lane reaches GitHub: a drop between two cards, in the card's own lane
// or from another lane, gives the same order on GitHub as on screen, also after a refetch; a place
// chosen offline that meets a card someone else moved stops as a conflict the user resolves.
#include "board_driving.h"
#include "changes/change_queue.h"
#include "github/connectivity_monitor.h"

using namespace quorvel;
using namespace quorvel::driving;

namespace {

// Titles of the cards of one lane on GitHub, in GitHub's order.
QStringList githubLane(fakegithub::Data &data, const Roadmap &roadmap, const QString &optionId)
{
    QStringList titles;
    for (const auto &item : data.project(roadmap.projectId)->items) {
        if (item.values.value(roadmap.fieldId).toString() != optionId)
            continue;
        for (const auto &issue : data.repoByFullName(roadmap.repo)->issues)
            if (issue.nodeId == item.contentId)
                titles << issue.title;
    }
    return titles;
}

// Titles of the cards of one lane as the window shows them, top to bottom.
QStringList shownLane(UiHarness &h, const QStringList &titles)
{
    QList<QPair<qreal, QString>> placed;
    for (const QString &title : titles) {
        if (QQuickItem *card = cardItem(h.window(), title))
            placed.append({card->mapToScene(QPointF(0, 0)).y(), title});
    }
    std::sort(placed.begin(), placed.end());
    QStringList out;
    for (const auto &entry : placed)
        out << entry.second;
    return out;
}

Roadmap seedFour(fakegithub::Data &data)
{
    const Roadmap roadmap = seedRoadmap(data); // Fix login, Write docs, Ship it in Todo
    auto &repo = *data.repoByFullName(roadmap.repo);
    data.addIssueItem(*data.project(roadmap.projectId), data.addIssue(repo, QStringLiteral("Plan sprint")),
                      roadmap.options.at(0));
    data.addIssueItem(*data.project(roadmap.projectId), data.addIssue(repo, QStringLiteral("Review PR")),
                      roadmap.options.at(1));
    return roadmap;
}

void dropOnCard(UiHarness &h, const QString &dragged, const QString &target)
{
    dragTo(h.window(), centreOf(cardItem(h.window(), dragged)), centreOf(cardItem(h.window(), target)));
}

const QStringList kAll{QStringLiteral("Fix login"), QStringLiteral("Write docs"), QStringLiteral("Ship it"),
                       QStringLiteral("Plan sprint"), QStringLiteral("Review PR")};

} // namespace

class CardOrderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aDropBetweenTwoCardsIsGitHubsOrder_data();
    void aDropBetweenTwoCardsIsGitHubsOrder();
    void aPlaceMeetingSomeoneElsesMoveIsAConflict();
};

void CardOrderTest::aDropBetweenTwoCardsIsGitHubsOrder_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QStringList>("todo");
    QTest::addColumn<int>("moves");
    QTest::addRow("within its lane") << "Plan sprint"
                                     << QStringList{"Fix login", "Plan sprint", "Write docs", "Ship it"} << 0;
    QTest::addRow("from another lane")
        << "Review PR" << QStringList{"Fix login", "Review PR", "Write docs", "Ship it", "Plan sprint"} << 1;
}

void CardOrderTest::aDropBetweenTwoCardsIsGitHubsOrder()
{
    QFETCH(QString, dragged);
    QFETCH(QStringList, todo);
    QFETCH(int, moves);
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedFour(data);
    QVERIFY(openRoadmap(h, roadmap));
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), dragged), kWait);

    // Dropped on "Write docs": between "Fix login" and "Write docs".
    dropOnCard(h, dragged, QStringLiteral("Write docs"));
    QTRY_COMPARE_WITH_TIMEOUT(githubLane(data, roadmap, roadmap.options.at(0)), todo, kWait);
    QCOMPARE(h.server().requestCount(QStringLiteral("UpdateItemStatus")), moves);
    QCOMPARE(h.server().requestCount(QStringLiteral("UpdateItemPosition")), 1);
    const QJsonObject sent = h.server().requests(QStringLiteral("UpdateItemPosition")).constFirst().variables;
    QVERIFY(sent.value(QLatin1String("afterId")).isString());
    QTRY_COMPARE_WITH_TIMEOUT(shownLane(h, todo), todo, kWait);
    QVERIFY(!h.shows(QStringLiteral("Update failed — card moved back")));

    // GitHub's order is what a refetch brings back.
    const int fetched = h.server().requestCount(QStringLiteral("GetProjectItems"));
    QVERIFY(h.clickWhenShown(QStringLiteral("refreshButton")));
    QTRY_VERIFY_WITH_TIMEOUT(h.server().requestCount(QStringLiteral("GetProjectItems")) > fetched, kWait);
    QTest::qWait(300);
    QTRY_COMPARE_WITH_TIMEOUT(shownLane(h, todo), todo, kWait);
    QCOMPARE(h.ui()->queue()->getOps().size(), 0);
}

void CardOrderTest::aPlaceMeetingSomeoneElsesMoveIsAConflict()
{
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedFour(data);
    QVERIFY(openRoadmap(h, roadmap));

    // Offline, "Plan sprint" is put between "Fix login" and "Write docs".
    h.ui()->connectivity()->setSimulateOffline(true);
    dropOnCard(h, QStringLiteral("Plan sprint"), QStringLiteral("Write docs"));
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->queue()->getOps().size(), 1, kWait);
    const QStringList mine{"Fix login", "Plan sprint", "Write docs", "Ship it"};
    QTRY_COMPARE_WITH_TIMEOUT(shownLane(h, mine), mine, kWait);

    // Meanwhile a teammate puts it first on GitHub.
    auto &items = data.project(roadmap.projectId)->items;
    const QString planId = data.repoByFullName(roadmap.repo)->issues.at(3).nodeId;
    const auto plan = std::find_if(items.begin(), items.end(), [&planId](const fakegithub::Item &item) {
        return item.contentId == planId;
    });
    QVERIFY(plan != items.end());
    items.move(plan - items.begin(), 0);
    QCOMPARE(githubLane(data, roadmap, roadmap.options.at(0)).first(), QStringLiteral("Plan sprint"));

    h.ui()->connectivity()->setSimulateOffline(false);
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("syncProblemsStrip")), kWait);
    QCOMPARE(h.server().requestCount(QStringLiteral("UpdateItemPosition")), 0);
    QCOMPARE(githubLane(data, roadmap, roadmap.options.at(0)).first(), QStringLiteral("Plan sprint"));

    for (int attempt = 0; attempt < 5 && !h.shows(QStringLiteral("Use mine")); ++attempt) {
        QQuickItem *toggle = h.item(QStringLiteral("reviewToggle"));
        if (toggle && toggle->property("text").toString() == QLatin1String("Review"))
            h.click(QStringLiteral("reviewToggle"));
        (void)QTest::qWaitFor([&h] { return h.shows(QStringLiteral("Use mine")); }, 4000);
    }
    QVERIFY2(h.shows(QStringLiteral("Someone moved this card within the board on GitHub while you were "
                                    "offline, so its new place wasn't applied.")),
             qPrintable(h.texts().join(u" | ")));
    QVERIFY(h.shows(QStringLiteral("Keep GitHub's")));
    QVERIFY(clickText(h, QStringLiteral("Use mine")));
    QTRY_COMPARE_WITH_TIMEOUT(githubLane(data, roadmap, roadmap.options.at(0)), mine, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(shownLane(h, mine), mine, kWait);
}

QTEST_MAIN(CardOrderTest)
#include "card_order_test.moc"
