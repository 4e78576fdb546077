// One user's day with the whole program, wired as the program wires itself, on an offscreen window:
// against the fake GitHub (going offline, quitting and coming back, a conflict) and on the demo
// board. Pictures of the main moments land in QUORVEL_UI_SHOTS when it names a folder.
#include "board_driving.h"
#include "changes/change_queue.h"
#include "github/connectivity_monitor.h"
#include "state/selection_state.h"
#include "ui/board/board_view_model.h"
#include "ui/card_panel/card_panel_view_model.h"
#include "ui/shell/interface_setup.h"
#include "ui_harness.h"

#include <QQuickItem>
#include <QTest>

using namespace quorvel;
using namespace quorvel::driving;

class UserDayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aDayWithGitHub();
    void aDayOnTheDemoBoard();
};

void UserDayTest::aDayWithGitHub()
{
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    auto &data = h.github();

    // First start: onboarding, the token checked and saved, the board picked, its lanes shown.
    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
    h.shot(QStringLiteral("01-onboarding"));
    QVERIFY(h.clickWhenShown(QStringLiteral("haveTokenButton")));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("tokenField")) &&
                                 h.item(QStringLiteral("tokenField"))->hasActiveFocus(),
                             kWait);
    h.type(QStringLiteral("ghp_userdaytoken1234"));
    QVERIFY(h.click(QStringLiteral("checkTokenButton")));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("checkSuccessCard")), kWait);
    QVERIFY(h.click(QStringLiteral("continueButton")));
    QVERIFY(h.clickWhenShown(QStringLiteral("boardChoice_") + roadmap.projectId));
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Fix login")), kWait);
    QCOMPARE(h.tokens().token, QStringLiteral("ghp_userdaytoken1234"));
    h.shot(QStringLiteral("02-board"));

    // "Open on GitHub" on a card goes to the browser through the link opener, and opens no card.
    {
        QQuickItem *card = cardItem(h.window(), QStringLiteral("Ship it"));
        QQuickItem *link = card ? card->findChild<QQuickItem *>(QStringLiteral("cardLink")) : nullptr;
        QVERIFY(link && link->isVisible());
        QTest::mouseClick(h.window(), Qt::LeftButton, {}, centreOf(link));
        QTRY_COMPARE_WITH_TIMEOUT(h.openedLinks().size(), 1, kWait);
        QCOMPARE(h.openedLinks().constFirst(), card->property("url").toString());
        QVERIFY(h.openedLinks().constFirst().startsWith(QStringLiteral("https://github.com/")));
        QTest::qWait(50);
        QVERIFY(h.ui()->cardPanel()->title().isEmpty());
    }

    // A card dragged to another lane is moved on GitHub.
    dragCardToLane(h, QStringLiteral("Fix login"), roadmap.options.at(1));
    QTRY_COMPARE_WITH_TIMEOUT(statusOfIssue(data, roadmap, 1), roadmap.options.at(1), kWait);

    // The Status select of the card panel moves it too; the title is edited in place.
    openCard(h, QStringLiteral("Write docs"));
    h.shot(QStringLiteral("03-card-panel"));
    chooseStatus(h, 1);
    QTRY_COMPARE_WITH_TIMEOUT(statusOfIssue(data, roadmap, 2), roadmap.options.at(1), kWait);
    renameOpenCard(h, QStringLiteral("Write the docs"));
    QTRY_COMPARE_WITH_TIMEOUT(issueTitled(data, roadmap.repo, 2)->title, QStringLiteral("Write the docs"),
                              kWait);
    // The label picker opens from the panel and closes at a press on the board beside it.
    QVERIFY(h.click(QStringLiteral("editLabels")));
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->cardPanel()->labelPicker()->isOpen(), kWait);
    QQuickItem *todoLane = laneItem(h.window(), roadmap.options.at(0));
    QVERIFY(todoLane);
    QTest::mouseClick(
        h.window(), Qt::LeftButton, {},
        todoLane->mapToScene(QPointF(todoLane->width() / 2, todoLane->height() - 30)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(!h.ui()->cardPanel()->labelPicker()->isOpen(), kWait);

    // GitHub goes away: the board says so and every edit waits on this computer.
    QVERIFY(h.server().isRunning());
    h.server().stop();
    QVERIFY(h.click(QStringLiteral("refreshButton"))); // the next contact fails
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("offlineStrip")), kWait);
    postComment(h, QStringLiteral("Looks good"));
    QTRY_VERIFY_WITH_TIMEOUT(
        chipShown(h, QStringLiteral("Write the docs"), QStringLiteral("Waiting to sync")), kWait);
    h.ui()->board()->addCard(roadmap.options.at(0), QStringLiteral("Buy milk"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(chipShown(h, QStringLiteral("Buy milk"), QStringLiteral("Waiting to sync")),
                             kWait);
    openCard(h, QStringLiteral("Ship it"));
    renameOpenCard(h, QStringLiteral("Ship it today"));
    QTRY_VERIFY_WITH_TIMEOUT(chipShown(h, QStringLiteral("Ship it today"), QStringLiteral("Waiting to sync")),
                             kWait);
    h.shot(QStringLiteral("04-offline-queued"));
    QCOMPARE(h.ui()->queue()->getOps().size(), 3);

    // Meanwhile someone renames the same issue on GitHub.
    fakegithub::Issue *shipIt = issueTitled(data, roadmap.repo, 3);
    shipIt->title = QStringLiteral("Ship it tomorrow");
    shipIt->updatedAt = fakegithub::timestamp();

    // Quit and start again, still offline: the board is back at once from disk, edits included.
    QVERIFY(h.restart());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Buy milk")), kWait);
    QVERIFY(cardItem(h.window(), QStringLiteral("Write the docs")));
    QVERIFY(cardItem(h.window(), QStringLiteral("Ship it today")));
    QTRY_VERIFY_WITH_TIMEOUT(chipShown(h, QStringLiteral("Buy milk"), QStringLiteral("Waiting to sync")),
                             kWait);
    QCOMPARE(h.ui()->queue()->getOps().size(), 3);
    h.shot(QStringLiteral("05-restarted-offline"));

    // GitHub is back: everything is sent once; the rename meets the remote one.
    QVERIFY(h.server().restart());
    h.ui()->connectivity()->checkNow();
    QTRY_COMPARE_WITH_TIMEOUT(draftsTitled(data, roadmap, QStringLiteral("Buy milk")), 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(issueTitled(data, roadmap.repo, 2)->comments.size(), 1, kWait);
    QCOMPARE(issueTitled(data, roadmap.repo, 2)->comments.first().body, QStringLiteral("Looks good"));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("syncProblemsStrip")), kWait);
    QCOMPARE(shipIt->title, QStringLiteral("Ship it tomorrow"));
    QTRY_VERIFY_WITH_TIMEOUT(!chipShown(h, QStringLiteral("Buy milk"), QString()), kWait);
    QVERIFY(!chipShown(h, QStringLiteral("Write the docs"), QString()));
    h.shot(QStringLiteral("06-conflict"));

    // The strip's buttons and the card panel's act through one set of review actions.
    QVERIFY(h.ui()->board()->reviewStrip()->review());
    QCOMPARE(h.ui()->cardPanel()->review(), h.ui()->board()->reviewStrip()->review());
    // "Use mine" sends the rename without its check.
    // The strip has just appeared; on a loaded machine its layout may still move under the
    // pointer, so the toggle is pressed again while it still offers "Review".
    for (int attempt = 0; attempt < 5 && !h.shows(QStringLiteral("Use mine")); ++attempt) {
        QQuickItem *toggle = h.item(QStringLiteral("reviewToggle"));
        if (toggle && toggle->property("text").toString() == QLatin1String("Review"))
            h.click(QStringLiteral("reviewToggle"));
        (void)QTest::qWaitFor([&h] { return h.shows(QStringLiteral("Use mine")); }, 4000);
    }
    QVERIFY(h.shows(QStringLiteral("Use mine")));
    h.shot(QStringLiteral("07-review"));
    QVERIFY(clickText(h, QStringLiteral("Use mine")));
    QTRY_COMPARE_WITH_TIMEOUT(shipIt->title, QStringLiteral("Ship it today"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("syncProblemsStrip")), kWait);
    // Sent exactly once, even across the restart.
    QCOMPARE(draftsTitled(data, roadmap, QStringLiteral("Buy milk")), 1);
    QCOMPARE(issueTitled(data, roadmap.repo, 2)->comments.size(), 1);
    h.shot(QStringLiteral("08-synced"));

    // Signing out takes the token, the cached boards and the queue away.
    QVERIFY(h.click(QStringLiteral("signOutButton")));
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
    QVERIFY(!h.tokens().token.has_value());
    QTRY_VERIFY_WITH_TIMEOUT(!h.storeFile(QStringLiteral("query-cache.json")).contains("Roadmap"), kWait);
    QVERIFY(!h.storeFile(QStringLiteral("offline-queue.json")).contains("Buy milk"));
}

void UserDayTest::aDayOnTheDemoBoard()
{
    UiHarness h;
    h.server().stop(); // the demo needs no GitHub at all
    QVERIFY(h.start());
    QVERIFY(h.clickWhenShown(QStringLiteral("tryDemoButton")));
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    const QString draft = QStringLiteral("Ask the bakery for photos of the cakes");
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), draft), kWait);
    h.shot(QStringLiteral("10-demo-board"));

    // Moves, edits and new cards work on the demo's own data, and survive a restart.
    dragCardToLane(h, draft, QStringLiteral("opt_doing"));
    const auto statusOf = [&h](const QString &title) {
        for (const Card &card : h.ui()->board()->displayedCards())
            if (card.title == title)
                return card.statusOptionId.value_or(QString());
        return QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(draft), QStringLiteral("opt_doing"), kWait);
    openCard(h, draft);
    h.shot(QStringLiteral("11-demo-card"));
    renameOpenCard(h, QStringLiteral("Ask the bakery for cake photos"));
    h.ui()->board()->addCard(QStringLiteral("opt_todo"), QStringLiteral("Order balloons"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Order balloons")), kWait);
    QVERIFY(h.ui()->queue()->getOps().isEmpty()); // nothing is queued on the demo board

    // A card dragged across two lanes into the done lane is cheered by the figure in the corner.
    // The panel is closed first: the done lane's strip would sit at the row's edge, where a drag
    // scrolls it.
    QVERIFY(h.click(QStringLiteral("closePanel")));
    QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("titleText")), kWait);
    QTest::qWait(400); // the lanes take back the panel's width
    QQuickItem *celebration = h.item(QStringLiteral("celebration"));
    QVERIFY(celebration && !celebration->property("showing").toBool());
    dragCardToLane(h, QStringLiteral("Ask the bakery for cake photos"), QStringLiteral("opt_done"));
    QTRY_VERIFY_WITH_TIMEOUT(celebration->property("showing").toBool(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(QStringLiteral("Ask the bakery for cake photos")),
                              QStringLiteral("opt_done"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!celebration->property("showing").toBool(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!h.ui()->board()->drag()->saving(), kWait);

    QVERIFY(h.restart());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Order balloons")), kWait);
    QCOMPARE(statusOf(QStringLiteral("Ask the bakery for cake photos")), QStringLiteral("opt_done"));
    QVERIFY(h.item(QStringLiteral("demoBanner")));

    // Stats counts the same board, and the Board button brings the lanes back.
    QVERIFY(h.click(QStringLiteral("viewStatsButton")));
    const QString statsTitle = h.ui()->board()->header()->boardTitle() + QStringLiteral(" — Stats");
    QTRY_VERIFY_WITH_TIMEOUT(textShown(h, statsTitle), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!cardItem(h.window(), QStringLiteral("Order balloons")), kWait);
    h.shot(QStringLiteral("12-demo-stats"));
    // "Show all" counts the other repositories' cards too, and "Only" goes back to the board's own.
    const QString allRepos = QStringLiteral("Showing items from all repos on this board");
    QVERIFY(!textShown(h, allRepos));
    QVERIFY(h.click(QStringLiteral("repoScopeButton")));
    QTRY_VERIFY_WITH_TIMEOUT(textShown(h, allRepos), kWait);
    QVERIFY(h.click(QStringLiteral("repoScopeButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!textShown(h, allRepos), kWait);
    QVERIFY(h.click(QStringLiteral("viewBoardButton")));
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Order balloons")), kWait);
    QVERIFY(!textShown(h, statsTitle));

    // Leaving the demo returns to the start.
    QVERIFY(h.click(QStringLiteral("exitDemoButton")));
    QVERIFY(h.clickWhenShown(QStringLiteral("confirmExitDemoButton")));
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
    QVERIFY(!h.ui()->selection()->hasPat());
}

QTEST_MAIN(UserDayTest)
#include "user_day_test.moc"
