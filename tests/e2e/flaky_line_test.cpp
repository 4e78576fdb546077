// The whole program on a line that drops: connections cut before or after GitHub applied an edit,
// answers cut in the middle, stalled heads, GitHub going away and coming back. Whatever happens on
// the way, every edit reaches GitHub exactly once and the board ends as GitHub has it.
#include "board_driving.h"
#include "changes/change_queue.h"
#include "changes/change_rules.h"
#include "github/connectivity_monitor.h"
#include "github/transport.h"
#include "ui/board/board_view_model.h"
#include "ui/board/drop_target.h"

#include <QJsonDocument>
#include <QRandomGenerator>

using namespace quorvel;
using namespace quorvel::driving;
using fakegithub::Fault;

namespace {

// Route key of the comment POST, used both to arm a fault on it and to count how often it was
// sent; the random run also lists it among the routes it may fault.
constexpr auto kCommentRoute = "POST /repos/:owner/:repo/issues/:number/comments";

// Counts the board's displayed cards whose title matches exactly: 0 means the card isn't shown, 2
// or more means it was doubled.
int cardsTitled(UiHarness &h, const QString &title)
{
    int n = 0;
    for (const Card &card : h.ui()->board()->displayedCards())
        n += card.title == title ? 1 : 0;
    return n;
}

// Looks the item up in the fake GitHub's current project by id; returns null when no item has that
// id, which the random run treats as a failure.
const fakegithub::Item *itemOf(fakegithub::Data &data, const Roadmap &roadmap, const QString &itemId)
{
    for (const auto &item : data.project(roadmap.projectId)->items)
        if (item.id == itemId)
            return &item;
    return nullptr;
}

// Nothing on screen says an edit failed.
bool nothingFailed(UiHarness &h)
{
    // Both the strip and the text are checked, so a failure counts whether it is shown as the
    // strip or as a message elsewhere.
    return !h.item(QStringLiteral("syncProblemsStrip")) && !h.shows(QStringLiteral("Couldn't sync"));
}

} // namespace

class FlakyLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anEditWhoseConnectionIsCutLandsOnce_data();
    void anEditWhoseConnectionIsCutLandsOnce();
    void randomFaultsLeaveGitHubAsTheBoardShows_data();
    void randomFaultsLeaveGitHubAsTheBoardShows();
};

// Comment, new card and move get both kinds of cut, conversion both, issue delete only the cut
// after applying: nine rows in all. The cut goes in as an int and is cast back to Fault::Cut when
// the row runs.
void FlakyLineTest::anEditWhoseConnectionIsCutLandsOnce_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("cut");
    for (const char *edit : {"comment", "new card", "move"}) {
        QTest::addRow("%s, cut after GitHub applied it", edit) << edit << int(Fault::Cut::AfterApplying);
        QTest::addRow("%s, cut before it reached GitHub", edit) << edit << int(Fault::Cut::BeforeApplying);
    }
    QTest::addRow("conversion, cut after GitHub applied it")
        << "conversion" << int(Fault::Cut::AfterApplying);
    QTest::addRow("conversion, cut before it reached GitHub")
        << "conversion" << int(Fault::Cut::BeforeApplying);
    QTest::addRow("issue delete, cut after GitHub applied it")
        << "issue delete" << int(Fault::Cut::AfterApplying);
}

// Each row arms one fault on the route its edit uses, makes the edit through the interface and
// then checks both the fake GitHub and the request count on that route.
void FlakyLineTest::anEditWhoseConnectionIsCutLandsOnce()
{
    QFETCH(QString, edit);
    QFETCH(int, cut);
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedRoadmap(data);
    const QString draftItemId =
        data.addDraftItem(*data.project(roadmap.projectId), QStringLiteral("Sketch the logo"), QString(),
                          roadmap.options.at(0))
            .id;
    QVERIFY(openRoadmap(h, roadmap));
    // Counted after the board is open, so the conversion row can check that exactly one issue was
    // added.
    const int issuesBefore = int(data.repoByFullName(roadmap.repo)->issues.size());

    Fault fault;
    fault.cut = Fault::Cut(cut);
    // With times at 1, the request counts below expect one faulted request and, when the cut came
    // before GitHub applied it, exactly one more request that gets through.
    fault.times = 1;
    // The fault is passed to setFault when arm is called, so it must be filled in before then.
    const auto arm = [&h, &fault](const QString &route) { h.server().setFault(route, fault); };

    if (edit == u"comment") {
        openCard(h, QStringLiteral("Fix login"));
        arm(QLatin1String(kCommentRoute));
        postComment(h, QStringLiteral("Tested on the staging site"));
        QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty() &&
                                     issueTitled(data, roadmap.repo, 1)->comments.size() == 1,
                                 kWait);
        // The short wait after the queue empties gives a late duplicate time to show before the
        // count is checked again.
        QTest::qWait(300);
        QCOMPARE(issueTitled(data, roadmap.repo, 1)->comments.size(), 1);
        // Cut after applying: the comment already landed and must not be sent again, so 1. Cut
        // before: one resend, so 2.
        QCOMPARE(h.server().requestCount(QLatin1String(kCommentRoute)),
                 cut == int(Fault::Cut::AfterApplying) ? 1 : 2);
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->property("commentCount").toInt(), 1, kWait);
    } else if (edit == u"new card") {
        arm(QStringLiteral("AddDraftIssue"));
        h.ui()->board()->addCard(roadmap.options.at(1), QStringLiteral("Buy milk"), QString());
        // GitHub has the draft before the program has heard of the cut: it is done once the draft
        // also has its Status.
        const auto placed = [&] {
            for (const auto &item : data.project(roadmap.projectId)->items)
                if (item.draft && item.draft->title == u"Buy milk")
                    return item.values.value(roadmap.fieldId).toString() == roadmap.options.at(1);
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty() &&
                                     draftsTitled(data, roadmap, QStringLiteral("Buy milk")) == 1 && placed(),
                                 kWait);
        QTest::qWait(300);
        QCOMPARE(draftsTitled(data, roadmap, QStringLiteral("Buy milk")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(cardsTitled(h, QStringLiteral("Buy milk")), 1, kWait);
        QVERIFY(placed());
    } else if (edit == u"move") {
        arm(QStringLiteral("UpdateItemStatus"));
        dragCardToLane(h, QStringLiteral("Fix login"), roadmap.options.at(2));
        QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty() &&
                                     statusOfIssue(data, roadmap, 1) == roadmap.options.at(2),
                                 kWait);
        // Same counting as for comments: a move GitHub already applied is not sent again, one that
        // never arrived is sent once more.
        QCOMPARE(h.server().requestCount(QStringLiteral("UpdateItemStatus")),
                 cut == int(Fault::Cut::AfterApplying) ? 1 : 2);
    } else if (edit == u"conversion") {
        openCard(h, QStringLiteral("Sketch the logo"));
        arm(QStringLiteral("ConvertDraftIssue"));
        QVERIFY(h.clickWhenShown(QStringLiteral("convertButton")));
        // A cut after applying needs no second press: the panel must reach ISSUE by itself.
        if (cut == int(Fault::Cut::BeforeApplying)) {
            // GitHub never saw it: the panel says so, and the second press converts it once.
            QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->property("convertError").toString(),
                                      QStringLiteral("Couldn't reach GitHub. Check your connection."), kWait);
            QCOMPARE(itemOf(data, roadmap, draftItemId)->type, QStringLiteral("DRAFT_ISSUE"));
            QVERIFY(h.clickWhenShown(QStringLiteral("convertButton")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->property("type").toString(), QStringLiteral("ISSUE"),
                                  kWait);
        QVERIFY(h.ui()->cardPanel()->property("convertError").toString().isEmpty());
        QCOMPARE(itemOf(data, roadmap, draftItemId)->type, QStringLiteral("ISSUE"));
        // One more issue than before means the draft was converted once and not twice.
        QCOMPARE(int(data.repoByFullName(roadmap.repo)->issues.size()), issuesBefore + 1);
    } else if (edit == u"issue delete") {
        openCard(h, QStringLiteral("Ship it"));
        arm(QStringLiteral("DeleteIssue"));
        QVERIFY(h.clickWhenShown(QStringLiteral("deleteButton")));
        QVERIFY(h.clickWhenShown(QStringLiteral("confirmDelete")));
        // The card leaves the board at once; the delete itself follows, and is not rolled back.
        QTRY_VERIFY_WITH_TIMEOUT(!issueTitled(data, roadmap.repo, 3), kWait);
        // Once deleting is false, the extra 500 ms lets any retry of the delete reach the server
        // before the counts are read.
        QTRY_VERIFY_WITH_TIMEOUT(!h.ui()->cardPanel()->property("deleting").toBool(), kWait);
        QTest::qWait(500);
        QCOMPARE(h.server().requestCount(QStringLiteral("DeleteIssue")), 1);
        // No DeleteProjectItem request means the cut delete was never undone or replaced by
        // removing the item instead.
        QCOMPARE(h.server().requestCount(QStringLiteral("DeleteProjectItem")), 0);
        QVERIFY(h.ui()->board()->openCardId().isEmpty());
        QVERIFY(h.ui()->cardPanel()->property("deleteError").toString().isEmpty());
        QCOMPARE(cardsTitled(h, QStringLiteral("Ship it")), 0); // and it does not come back
    }
    // Every row also ends with nothing on screen saying an edit failed; the visible texts are
    // printed if it does.
    QVERIFY2(nothingFailed(h), qPrintable(h.texts().join(u" | ")));
}

// A seeded run of moves, comments and new cards while the line misbehaves at random. Once the line
// is good again, GitHub holds exactly what the board shows, once each.
void FlakyLineTest::randomFaultsLeaveGitHubAsTheBoardShows_data()
{
    // Seeds whose runs doubled edits before edits were sent at most once (1, 4), and one whose run
    // stopped a move as a conflict with the user's own earlier move while the cache had lost that
    // move (11); QUORVEL_FLAKY_SEED runs one other seed instead.
    QTest::addColumn<quint32>("seed");
    // qEnvironmentVariableIntValue gives 0 when the value isn't a number, so a bad value runs seed
    // 0.
    if (qEnvironmentVariableIsSet("QUORVEL_FLAKY_SEED")) {
        const auto seed = quint32(qEnvironmentVariableIntValue("QUORVEL_FLAKY_SEED"));
        QTest::addRow("seed %u", seed) << seed;
        return;
    }
    for (const quint32 seed : {1u, 4u, 11u})
        QTest::addRow("seed %u", seed) << seed;
}

void FlakyLineTest::randomFaultsLeaveGitHubAsTheBoardShows()
{
    QFETCH(quint32, seed);
    // The same seed gives the same draws in the same order; the log kept below is what lets a
    // failing run be read back.
    QRandomGenerator random(seed);
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedRoadmap(data);
    // Adds Task 4 to Task 6 as issues on the board, one in each of the first three lanes (i % 3
    // gives 0, 1, 2).
    for (int i = 0; i < 3; ++i) {
        const fakegithub::Issue &issue =
            data.addIssue(*data.repoByFullName(roadmap.repo), QStringLiteral("Task %1").arg(i + 4));
        data.addIssueItem(*data.project(roadmap.projectId), issue, roadmap.options.at(i % 3));
    }
    QVERIFY(openRoadmap(h, roadmap));
    // Stalls past this deadline become timeouts without the run taking minutes.
    h.ui()->transport()->setDeadline(std::chrono::milliseconds(2500));

    // Indexes 0 to 2 are the write routes of a move, a new card and a comment; the two reads are
    // only faulted by the 30% of faults that pick a route at random.
    const QStringList routes{QStringLiteral("UpdateItemStatus"), QStringLiteral("AddDraftIssue"),
                             QLatin1String(kCommentRoute), QStringLiteral("GetProjectItems"),
                             QStringLiteral("GET /repos/:owner/:repo/issues/:number/comments")};
    // posted and newCards hold what GitHub must end with; log is the trail printed with any
    // failure.
    QHash<int, int> posted; // comments posted per issue number
    QStringList newCards;
    QStringList log;
    // Most faults hit the request the next edit makes; the rest hit whatever comes.
    const auto armRandomFault = [&](const QString &nextRoute) {
        // Roll ranges: below 20 cut before applying, 20–44 cut after, 45–54 body dropped, 55–64
        // reset, 65–71 stall past the deadline, 72–79 slow head, 80–87 server stopped, 88–99 no
        // fault.
        const int roll = int(random.bounded(100));
        const QString route =
            random.bounded(100) < 70 ? nextRoute : routes.at(int(random.bounded(qsizetype(routes.size()))));
        Fault fault;
        fault.times = 1;
        if (roll < 20)
            fault.cut = Fault::Cut::BeforeApplying;
        else if (roll < 45)
            fault.cut = Fault::Cut::AfterApplying;
        else if (roll < 55)
            fault.body_ = Fault::Body::Drop;
        else if (roll < 65)
            fault.body_ = Fault::Body::Reset;
        else if (roll < 72)
            fault.headDelayMs = 3500; // past the deadline
        else if (roll < 80)
            fault.headDelayMs = 400; // slow, but in time
        else if (roll < 88) {
            log << QStringLiteral("GitHub goes away");
            h.server().stop();
            // The server stays down for 300 to 1499 ms; the timer restarts it only if nothing else
            // already has, and no route fault is set for this step.
            const int downFor = 300 + int(random.bounded(1200));
            QTimer::singleShot(downFor, &h.server(), [&h] {
                if (!h.server().isRunning())
                    h.server().restart();
            });
            return;
        } else {
            return; // a good line this time
        }
        log << QStringLiteral("fault on %1 (%2)").arg(route).arg(roll);
        h.server().setFault(route, fault);
    };

    const int steps = 36;
    for (int step = 0; step < steps; ++step) {
        const int what = int(random.bounded(3));
        armRandomFault(routes.at(what == 0 ? 0 : what == 1 ? 2 : 1));
        const CardList cards = h.ui()->board()->displayedCards();
        if (what == 0 && !cards.isEmpty()) {
            const Card card = cards.at(int(random.bounded(qsizetype(cards.size()))));
            const QString lane = roadmap.options.at(int(random.bounded(3)));
            log << QStringLiteral("move %1 to %2").arg(card.title, lane);
            // The drag model is driven directly with a random card and lane, which may be the lane
            // the card is already in.
            h.ui()->board()->drag()->startDrag(card.itemId);
            h.ui()->board()->drag()->dragOver(DropTarget{DropTarget::Kind::Lane, lane, {}});
            h.ui()->board()->drag()->drop();
        } else if (what == 1) {
            const int number = 1 + int(random.bounded(3));
            const fakegithub::Issue *issue = issueTitled(data, roadmap.repo, number);
            QString itemId;
            for (const Card &card : cards)
                if (card.issueNumber == number)
                    itemId = card.itemId;
            // Skips the step when the issue is gone from GitHub or has no card on the board, so
            // nothing is added to posted.
            if (!issue || itemId.isEmpty())
                continue;
            const QString text = QStringLiteral("Note %1 on #%2").arg(step).arg(number);
            log << QStringLiteral("comment %1").arg(text);
            h.ui()->board()->openCard(itemId);
            QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->property("itemId").toString(), itemId, kWait);
            h.ui()->cardPanel()->commentThread()->setCommentText(text);
            h.ui()->cardPanel()->commentThread()->postComment();
            // The text box clearing is taken as the post having been accepted, and only then is
            // the comment counted as expected.
            QTRY_VERIFY_WITH_TIMEOUT(h.ui()->cardPanel()->commentThread()->commentText().isEmpty(), kWait);
            ++posted[number];
        } else {
            const QString title = QStringLiteral("New card %1").arg(step);
            log << QStringLiteral("add %1").arg(title);
            h.ui()->board()->addCard(roadmap.options.at(int(random.bounded(3))), title, QString());
            // Each new card must show exactly once before the run goes on; the message adds the
            // queue size and the trail so far.
            QTRY_VERIFY2_WITH_TIMEOUT(cardsTitled(h, title) == 1,
                                      qPrintable(QStringLiteral("%1 shown %2 times, %3 queued\n")
                                                     .arg(title)
                                                     .arg(cardsTitled(h, title))
                                                     .arg(h.ui()->queue()->getOps().size()) +
                                                 log.join(u'\n')),
                                      kWait);
            newCards << title;
        }
        // A random pause of 0 to 249 ms between steps varies how edits overlap with faults and
        // outages.
        QTest::qWait(int(random.bounded(250)));
    }

    // The line is good again.
    h.server().clearFaults();
    // The restart timer may not have fired yet, so a stopped server is started here.
    if (!h.server().isRunning())
        QVERIFY(h.server().restart());
    const auto settled = [&h] {
        // checkNow is called on every poll, so connectivity is rechecked for as long as the wait
        // lasts.
        h.ui()->connectivity()->checkNow();
        return h.ui()->queue()->getOps().isEmpty() && !h.ui()->board()->drag()->saving();
    };
    const QString trail = QStringLiteral("seed %1:\n%2").arg(seed).arg(log.join(u'\n'));
    // On a timeout, every Change still queued is listed with its state, uncertainty and message,
    // and each move adds its base lane and every UpdateItemStatus request sent for its item.
    if (!QTest::qWaitFor(settled, 60000)) {
        QStringList left;
        for (const Change &c : h.ui()->queue()->getOps()) {
            left << describeChange(c) + QStringLiteral(" [") + changeStateName(c.state) +
                        (c.uncertain ? QStringLiteral(" uncertain") : QString()) + QStringLiteral("] ") +
                        c.message.value_or(QString());
            if (c.kind != ChangeKind::Move)
                continue;
            // What the program asked of GitHub for this card, in order.
            left << QStringLiteral("  %1 from %2")
                        .arg(c.cardTitle, c.baseOptionId.value_or(QStringLiteral("?")));
            for (const fakegithub::RecordedRequest &r :
                 h.server().requests(QStringLiteral("UpdateItemStatus")))
                if (r.variables.value(u"itemId").toString() == c.itemId)
                    left << QStringLiteral("  sent %1")
                                .arg(QString::fromUtf8(
                                    QJsonDocument(r.variables).toJson(QJsonDocument::Compact)));
        }
        QFAIL(qPrintable(QStringLiteral("not settled: online %1, saving %2, busy %3\n%4\n")
                             .arg(h.ui()->connectivity()->isOnline())
                             .arg(h.ui()->board()->drag()->saving())
                             .arg(h.ui()->queue()->getBusyId().value_or(QString()), left.join(u'\n')) +
                         trail));
    }
    // The board is refreshed and given 1.5 s before the comparisons below read it.
    h.ui()->board()->refresh();
    QTest::qWait(1500);

    // GitHub holds exactly what the board shows, nothing twice, and no edit failed.
    // QtTest cuts a message at about a thousand characters: what concerns the card comes first,
    // then the end of the trail.
    const auto aboutNewCard = [&](const QString &title) {
        QStringList sent;
        for (const fakegithub::RecordedRequest &r : h.server().requests(QStringLiteral("AddDraftIssue")))
            if (r.variables.value(u"title").toString() == title)
                sent << QString::fromUtf8(QJsonDocument(r.variables).toJson(QJsonDocument::Compact));
        // If the title is not in the log, indexOf gives -1 and the start is clamped to 0;
        // otherwise the 12 lines begin 3 lines before the card was added.
        const qsizetype at = log.indexOf(QStringLiteral("add %1").arg(title));
        return QStringLiteral("%1 on GitHub %2 times, on the board %3 times, sent %4 times: %5\n%6")
            .arg(title)
            .arg(draftsTitled(data, roadmap, title))
            .arg(cardsTitled(h, title))
            .arg(sent.size())
            .arg(sent.join(u' '), log.mid(std::max<qsizetype>(0, at - 3), 12).join(u'\n'));
    };
    // Every new card must be on GitHub exactly once, and every issue must hold exactly as many
    // comments as were posted to it.
    for (const QString &title : std::as_const(newCards))
        QVERIFY2(draftsTitled(data, roadmap, title) == 1, qPrintable(aboutNewCard(title)));
    for (auto it = posted.cbegin(); it != posted.cend(); ++it)
        QVERIFY2(issueTitled(data, roadmap.repo, it.key())->comments.size() == it.value(),
                 qPrintable(QStringLiteral("#%1\n").arg(it.key()) + trail));
    const CardList shown = h.ui()->board()->displayedCards();
    // Equal counts plus a matching item and lane for every shown card mean the board and GitHub
    // agree card by card.
    QCOMPARE(shown.size(), data.project(roadmap.projectId)->items.size());
    for (const Card &card : shown) {
        const fakegithub::Item *item = itemOf(data, roadmap, card.itemId);
        QVERIFY2(item, qPrintable(card.title + u'\n' + trail));
        QVERIFY2(item->values.value(roadmap.fieldId).toString() == card.statusOptionId.value_or(QString()),
                 qPrintable(card.title + u'\n' + trail));
    }
    QVERIFY2(nothingFailed(h), qPrintable(trail));
}

// QTEST_MAIN makes the main function that runs both tests, each data row in turn.
QTEST_MAIN(FlakyLineTest)
#include "flaky_line_test.moc"
