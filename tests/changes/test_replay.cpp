/*
 * Replays queued Changes through ChangesRig against a GitHub kept in memory, and checks what a
 * drain sends, what it leaves in the queue, and each Change's state and message. Most tests load
 * the queue under the rig's token key, record Changes (which read GitHub for their base), enqueue
 * them, and only then alter GitHub's data or set faults before calling drain. Answers that are
 * dropped or cut after GitHub applied a change leave the Change uncertain, and later drains must
 * find what GitHub already made instead of making it twice. The scheduler tests go through
 * requestSync instead, and check that drains run one at a time, that the board is fetched once per
 * drain, and that a token switch discards a running drain's results.
 */
#include "board/board_queries.h"
#include "changes/change_rules.h"
#include "changes_rig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A move of a card made offline, recorded while its "create" waits: it has no lane on GitHub yet.
Change moveOfNewCard(const ChangesRig &rig, const Change &create, int toOption)
{
    Change move;
    move.kind = ChangeKind::Move;
    move.projectId = rig.projectId;
    move.itemId = create.itemId;
    move.fieldId = rig.statusFieldId;
    move.toOptionId = rig.optionIds[toOption];
    move.toOptionName = rig.optionNames[toOption];
    return stampChange(move, QDateTime::currentMSecsSinceEpoch());
}

// Counts comments whose body matches exactly, so a trailing newline in the body counts.
int countWithBody(const fakegithub::Issue &issue, const QString &body)
{
    return int(std::count_if(issue.comments.cbegin(), issue.comments.cend(),
                             [&body](const fakegithub::Comment &c) { return c.body == body; }));
}

// Counts draft items with this title on the project. A count of 1 shows that a create was not made
// twice.
int draftsTitled(fakegithub::FakeGitHub &fake, const QString &projectId, const QString &title)
{
    int n = 0;
    for (const auto &item : fake.data().project(projectId)->items) {
        if (item.draft && item.draft->title == title)
            ++n;
    }
    return n;
}

} // namespace

class TestReplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A queued move Todo -> Done against what GitHub shows by the time it is sent.
    void move_data()
    {
        QTest::addColumn<int>("remoteOption"); // -1: status cleared on GitHub
        QTest::addColumn<QString>("message");  // empty: sent (or already there)
        QTest::addColumn<int>("statusCalls");
        // The move is recorded from option 0 to option 2. Unchanged on GitHub, it is sent once.
        // Already at option 2, nothing is sent and it still counts as synced.
        QTest::newRow("unchanged on GitHub") << 0 << QString() << 1;
        QTest::newRow("already where it should go") << 2 << QString() << 0;
        QTest::newRow("moved on GitHub")
            << 1
            << "Someone moved this card to \"In progress\" on GitHub while you were offline, so your move to "
               "\"Done\" wasn't applied."
            << 0;
        QTest::newRow("status cleared on GitHub")
            << -1
            << "Someone moved this card to \"No status\" on GitHub while you were offline, so your move to "
               "\"Done\" wasn't applied."
            << 0;
    }

    void move()
    {
        QFETCH(int, remoteOption);
        QFETCH(QString, message);
        QFETCH(int, statusCalls);
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        // Recorded while GitHub shows option 0, which becomes the move's base. setRemoteOption
        // then changes GitHub behind the queued move.
        const Change change = rig.recordMove(0, 2);
        rig.queue->enqueue(change);
        rig.setRemoteOption(rig.itemIds[0], remoteOption < 0 ? QString() : rig.optionIds[remoteOption]);
        // Clears the requests seen so far, so that requestCount counts only this drain's calls.
        rig.fake.clearRequests();

        const DrainResult result = rig.drain();
        QCOMPARE(rig.fake.requestCount(QStringLiteral("UpdateItemStatus")), statusCalls);
        // The project is reported as touched whether the move was sent or stopped.
        QVERIFY(result.touchedProjects.contains(rig.projectId));
        if (message.isEmpty()) {
            QVERIFY(rig.queue->getOps().isEmpty());
            QCOMPARE(result.synced.size(), 1);
            QCOMPARE(rig.remoteOption(rig.itemIds[0]), rig.optionIds[2]);
            return;
        }
        // A stopped move stays in the queue as a Conflict with its message, one attempt, and force
        // still off.
        QCOMPARE(rig.queue->getOps().size(), 1);
        const Change stopped = rig.queue->getOps().first();
        QCOMPARE(stopped.state, ChangeState::Conflict);
        QCOMPARE(*stopped.message, message);
        QCOMPARE(stopped.attempts, 1);
        QCOMPARE(stopped.force, false);

        // "Use mine": sent whatever GitHub shows.
        rig.queue->retry(stopped.id, true);
        rig.drain();
        QVERIFY(rig.queue->getOps().isEmpty());
        QCOMPARE(rig.remoteOption(rig.itemIds[0]), rig.optionIds[2]);
    }

    // A queued edit of title and description against what GitHub shows by then.
    void edit_data()
    {
        QTest::addColumn<QString>("remoteTitle");
        QTest::addColumn<QString>("remoteBody");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("remaining"); // fields left in the Change
        QTest::addColumn<int>("updateCalls");
        QTest::addColumn<QString>("finalTitle");
        QTest::addColumn<QString>("finalBody");
        // The edit is recorded while GitHub has "Issue 1" and "Body 1", which become its base.
        // Each row then changes GitHub before the drain.
        QTest::newRow("unchanged on GitHub") << "Issue 1"
                                             << "Body 1" << QString() << QStringList{} << 1 << "Mine"
                                             << "My body";
        // A body differing only by "\r\n" counts as already there: no update is sent, and GitHub's
        // text is kept as it is.
        QTest::newRow("GitHub shows it already") << "Mine"
                                                 << "My body\r\n"
                                                 << QString() << QStringList{} << 0 << "Mine"
                                                 << "My body\r\n";
        // Only the body conflicts. The title still goes out in one update, and only the body stays
        // in the stopped Change.
        QTest::newRow("description changed on GitHub") << "Issue 1"
                                                       << "Their body"
                                                       << "The description changed on GitHub while you were "
                                                          "offline, so your edit wasn't applied. Your other "
                                                          "changes were saved."
                                                       << QStringList{"body"} << 1 << "Mine"
                                                       << "Their body";
        // Both fields conflict, so no update is sent and both stay in the Change.
        QTest::newRow("both changed on GitHub") << "Their title"
                                                << "Their body"
                                                << "The title and description changed on GitHub while you "
                                                   "were offline, so your edit wasn't applied."
                                                << QStringList{"title", "body"} << 0 << "Their title"
                                                << "Their body";
        // The body already matches and is dropped from the Change. The title conflicts, so nothing
        // is sent.
        QTest::newRow("title changed, body already mine")
            << "Their title"
            << "My body"
            << "The title changed on GitHub while you were offline, so your edit wasn't applied."
            << QStringList{"title"} << 0 << "Their title"
            << "My body";
    }

    void edit()
    {
        QFETCH(QString, remoteTitle);
        QFETCH(QString, remoteBody);
        QFETCH(QString, message);
        QFETCH(QStringList, remaining);
        QFETCH(int, updateCalls);
        QFETCH(QString, finalTitle);
        QFETCH(QString, finalBody);
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        rig.queue->enqueue(
            rig.recordEdit(0, EditFields{QStringLiteral("Mine"), QStringLiteral("My body"), {}}));
        // Written after recording, so that these values stand for what GitHub shows by the time
        // the edit is sent.
        rig.issue(0)->title = remoteTitle;
        rig.issue(0)->body = remoteBody;
        rig.fake.clearRequests();

        rig.drain();
        QCOMPARE(rig.fake.requestCount(QStringLiteral("UpdateIssue")), updateCalls);
        QCOMPARE(rig.issue(0)->title, finalTitle);
        QCOMPARE(rig.issue(0)->body, finalBody);
        if (message.isEmpty()) {
            QVERIFY(rig.queue->getOps().isEmpty());
            return;
        }
        const Change stopped = rig.queue->getOps().first();
        QCOMPARE(stopped.state, ChangeState::Conflict);
        QCOMPARE(*stopped.message, message);
        QCOMPARE(stopped.changes.title.has_value(), remaining.contains(QStringLiteral("title")));
        QCOMPARE(stopped.changes.body.has_value(), remaining.contains(QStringLiteral("body")));
        // With one update sent, its variables carry the saved title and no body.
        if (updateCalls == 1) {
            // Only the field that was saved went out.
            const QJsonObject sent = rig.fake.requests(QStringLiteral("UpdateIssue")).first().variables;
            QVERIFY(sent.contains(QLatin1String("title")));
            QVERIFY(!sent.contains(QLatin1String("body")));
        }
    }

    // Card 0 is removed from GitHub's board. Its move stops with the missing-card message. The
    // label added to card 1 is sent. The removal from card 2 needs no call, because GitHub already
    // lacks the label, yet both label Changes count as synced.
    void removedCardAndLabels()
    {
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        rig.queue->enqueue(rig.recordMove(0, 1));
        rig.queue->enqueue(rig.recordLabel(1, QStringLiteral("add")));
        rig.queue->enqueue(rig.recordLabel(2, QStringLiteral("remove"))); // GitHub lacks it already
        // items.removeFirst takes card 0 off the board, as the check on the move that stays in the
        // queue shows.
        rig.fake.data().project(rig.projectId)->items.removeFirst();
        rig.fake.clearRequests();

        const DrainResult result = rig.drain();
        QCOMPARE(result.synced.size(), 2);
        QCOMPARE(rig.queue->getOps().size(), 1);
        QCOMPARE(
            *rig.queue->getOps().first().message,
            QStringLiteral("This card is no longer on the board on GitHub, so the change wasn't applied."));
        QCOMPARE(rig.issue(1)->labelIds, QStringList{rig.labelId});
        QCOMPARE(rig.fake.requestCount(QStringLiteral("AddLabels")), 1);
        QCOMPARE(rig.fake.requestCount(QStringLiteral("RemoveLabels")), 0);
    }

    // A card whose Change stopped holds back its later Changes; other cards go on, and the board is
    // fetched once per drain.
    void blockedCardWaitsWhileOthersGoOn()
    {
        // Card 0's move meets a card that GitHub moved to option 1 and stops. Its label waits
        // behind it, while the moves and edits of cards 1 and 2 are sent.
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        rig.queue->enqueue(rig.recordMove(0, 2));
        rig.queue->enqueue(rig.recordLabel(0, QStringLiteral("add")));
        rig.queue->enqueue(rig.recordMove(1, 1));
        rig.queue->enqueue(rig.recordEdit(2, EditFields{QStringLiteral("Renamed"), {}, {}}));
        rig.setRemoteOption(rig.itemIds[0], rig.optionIds[1]);
        rig.fake.clearRequests();

        rig.drain();
        // A single GetProjectItems for the whole drain, however many cards it checks.
        QCOMPARE(rig.fake.requestCount(QStringLiteral("GetProjectItems")), 1);
        QCOMPARE(rig.queue->getOps().size(), 2);
        QCOMPARE(rig.queue->getOps()[0].state, ChangeState::Conflict);
        QCOMPARE(rig.queue->getOps()[1].kind, ChangeKind::Label);
        QVERIFY(rig.queue->getOps()[1].isPending());
        QCOMPARE(rig.remoteOption(rig.itemIds[1]), rig.optionIds[1]);
        QCOMPARE(rig.issue(2)->title, QStringLiteral("Renamed"));

        // Later drains still hold it back, until the conflict is resolved.
        rig.drain();
        // The waiting label is still not sent while card 0's Change remains in conflict.
        QCOMPARE(rig.fake.requestCount(QStringLiteral("AddLabels")), 0);
        // Removing the stopped Change frees card 0, and the next drain sends its label.
        rig.queue->remove(rig.queue->getOps()[0].id); // "Keep GitHub's"
        rig.drain();
        QVERIFY(rig.queue->getOps().isEmpty());
        QCOMPARE(rig.issue(0)->labelIds, QStringList{rig.labelId});
    }

    // The answer to a comment or a draft was lost after GitHub made it: the next attempt finds it.
    void answerLostAfterGitHubApplied_data()
    {
        QTest::addColumn<bool>("comment");
        QTest::newRow("comment") << true;
        QTest::newRow("draft") << false;
    }

    // One request is dropped after GitHub applied it, leaving the Change uncertain. The next drain
    // must find the comment or draft already on GitHub instead of sending it again.
    void answerLostAfterGitHubApplied()
    {
        QFETCH(bool, comment);
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        // The route matches the request that posts the comment or makes the draft, so the fault
        // hits only that request.
        const QString route = comment ? QStringLiteral("POST /repos/:owner/:repo/issues/:number/comments")
                                      : QStringLiteral("AddDraftIssue");
        if (comment)
            rig.queue->enqueue(rig.recordComment(0, QStringLiteral("Looks good\n")));
        else
            rig.queue->enqueue(rig.recordCreate(QStringLiteral("New idea"), QStringLiteral("Details"), 1));
        fakegithub::Fault drop;
        drop.body_ = fakegithub::Fault::Body::Drop;
        drop.times = 1;
        rig.fake.setFault(route, drop);

        const DrainResult first = rig.drain();
        // A lost answer counts as being offline: the drain ends offline, and the monitor says so.
        QVERIFY(first.offline);
        QVERIFY(!rig.monitor->isOnline());
        const Change waiting = rig.queue->getOps().first();
        QVERIFY(waiting.isPending());
        QVERIFY(waiting.uncertain);
        QCOMPARE(waiting.attempts, 1);

        // recordContact brings the monitor back online, so the next drain goes ahead.
        rig.monitor->recordContact();
        const DrainResult second = rig.drain();
        QCOMPARE(second.synced.size(), 1);
        QVERIFY(rig.queue->getOps().isEmpty());
        // The requests were never cleared, so a count of 1 includes the first try: the second
        // drain did not send again.
        QCOMPARE(rig.fake.requestCount(route), 1);
        if (comment) {
            QCOMPARE(countWithBody(*rig.issue(0), QStringLiteral("Looks good\n")), 1);
            QVERIFY(second.touchedComments.contains(
                qMakePair(QStringLiteral("octo/repo"), rig.issue(0)->number)));
        } else {
            QCOMPARE(draftsTitled(rig.fake, rig.projectId, QStringLiteral("New idea")), 1);
            const fakegithub::Item &made = rig.fake.data().project(rig.projectId)->items.last();
            // The draft found on GitHub still gets the Status it was created with, option 1.
            QCOMPARE(made.values.value(rig.statusFieldId).toString(), rig.optionIds[1]);
        }
    }

    // A new card sent at once while a drain runs: GitHub makes it but the answer is lost, and it
    // joins the queue after the drain read its copy of the board. The drain must not take the
    // missing card in its older copy for a card GitHub never made.
    void aNewCardLostWhileADrainRunsIsNotMadeTwice()
    {
        // The drain fetches its board and then moves card 0. On that first status request, a draft
        // titled "New idea" appears on GitHub and its uncertain create joins the queue. The
        // drain's board is thus older than both.
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        rig.queue->enqueue(rig.recordMove(0, 2));
        Change lost = rig.recordCreate(QStringLiteral("New idea"), QString(), 1);
        lost.uncertain = true;
        bool added = false;
        QObject::connect(&rig.fake, &fakegithub::FakeGitHub::requestReceived, &rig.fake,
                         [&](const QString &route) {
                             // std::exchange sets added and hands back its old value, so the hook
                             // acts on the first status request only.
                             if (route != u"UpdateItemStatus" || std::exchange(added, true))
                                 return;
                             fakegithub::Project &project = *rig.fake.data().project(rig.projectId);
                             rig.fake.data().addDraftItem(project, QStringLiteral("New idea"), QString(),
                                                          rig.optionIds[1]);
                             rig.queue->enqueue(lost);
                         });

        const DrainResult result = rig.drain();
        QVERIFY(added);
        QCOMPARE(result.synced.size(), 2);
        QVERIFY(rig.queue->getOps().isEmpty());
        // No AddDraftIssue is sent. The drain did not take the draft missing from its older board
        // as one GitHub never made, and the one draft remains.
        QCOMPARE(rig.fake.requestCount(QStringLiteral("AddDraftIssue")), 0);
        QCOMPARE(draftsTitled(rig.fake, rig.projectId, QStringLiteral("New idea")), 1);
    }

    // The first edit of a card reached GitHub but its answer was lost; the second was made on the
    // board that showed the first, though its base was read from GitHub's copy before it.
    void aChangeAfterOneThatLandedUnseen_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("move after move") << true;
        QTest::newRow("title edit after title edit") << false;
    }

    void aChangeAfterOneThatLandedUnseen()
    {
        QFETCH(bool, move);
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        // The first Change is marked uncertain, and GitHub is made to show its result. The second
        // was recorded before GitHub changed, so its base is the value from before the first.
        Change first =
            move ? rig.recordMove(0, 2) : rig.recordEdit(0, EditFields{QStringLiteral("T1"), {}, {}});
        first.uncertain = true;
        const Change second =
            move ? rig.recordMove(0, 1) : rig.recordEdit(0, EditFields{QStringLiteral("T2"), {}, {}});
        rig.queue->enqueue(first);
        rig.queue->enqueue(second);
        if (move)
            rig.setRemoteOption(rig.itemIds[0], rig.optionIds[2]);
        else
            rig.issue(0)->title = QStringLiteral("T1");

        // Both count as synced. The first is found already applied, and the second is sent rather
        // than stopped by its older base.
        const DrainResult result = rig.drain();
        QCOMPARE(result.synced.size(), 2);
        QVERIFY(rig.queue->getOps().isEmpty());
        if (move)
            QCOMPARE(rig.remoteOption(rig.itemIds[0]), rig.optionIds[1]);
        else
            QCOMPARE(rig.issue(0)->title, QStringLiteral("T2"));
    }

    // Whether an uncertain comment counts as already posted depends on when GitHub's copy was made.
    void commentWindow_data()
    {
        QTest::addColumn<bool>("uncertain");
        QTest::addColumn<qint64>("ageBeforeChangeMs");
        QTest::addColumn<int>("expected");
        // An uncertain comment counts as posted when a comment by the viewer with the same body
        // was made 9 minutes before it, but not 11 minutes before, so the cut-off lies between the
        // two. A certain comment is always posted.
        QTest::newRow("uncertain, 9 minutes before") << true << qint64(9 * 60000) << 1;
        QTest::newRow("uncertain, 11 minutes before") << true << qint64(11 * 60000) << 2;
        QTest::newRow("certain, same body") << false << qint64(0) << 2;
    }

    void commentWindow()
    {
        QFETCH(bool, uncertain);
        QFETCH(qint64, ageBeforeChangeMs);
        QFETCH(int, expected);
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        Change c = rig.recordComment(0, QStringLiteral("Same words"));
        c.uncertain = uncertain;
        fakegithub::Comment existing;
        existing.id = rig.fake.data().newId();
        existing.body = QStringLiteral("Same words");
        existing.user = rig.fake.data().viewer;
        // The time is written as an ISO UTC string, measured back from the Change's createdAt.
        existing.createdAt = existing.updatedAt =
            QDateTime::fromMSecsSinceEpoch(c.createdAt - ageBeforeChangeMs, Qt::UTC).toString(Qt::ISODate);
        rig.issue(0)->comments.append(existing);
        rig.queue->enqueue(c);
        rig.drain();
        QVERIFY(rig.queue->getOps().isEmpty());
        QCOMPARE(countWithBody(*rig.issue(0), QStringLiteral("Same words")), expected);
    }

    // A comment taken back: by GitHub's id when it is known, else the newest comment with its
    // text; one already gone, or none with its text, is done.
    void commentTakenBack_data()
    {
        // The issue holds "Same words", "older" and "Same words". The target is matched by its id,
        // by its text (commentId 0), or by an id that no comment has.
        QTest::addColumn<QString>("target"); // "first", "none" (by text), "gone"
        QTest::addColumn<QStringList>("left");
        QTest::newRow("by its id") << "first"
                                   << QStringList{QStringLiteral("older"), QStringLiteral("Same words")};
        QTest::newRow("by its text: the newest")
            << "none" << QStringList{QStringLiteral("Same words"), QStringLiteral("older")};
        QTest::newRow("already gone") << "gone"
                                      << QStringList{QStringLiteral("Same words"), QStringLiteral("older"),
                                                     QStringLiteral("Same words")};
    }

    void commentTakenBack()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, left);
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        QList<qint64> ids;
        for (const QString &body :
             {QStringLiteral("Same words"), QStringLiteral("older"), QStringLiteral("Same words")}) {
            fakegithub::Comment comment;
            comment.id = rig.fake.data().newId();
            comment.body = body;
            comment.user = rig.fake.data().viewer;
            rig.issue(0)->comments.append(comment);
            ids << comment.id;
        }
        Change back = rig.recordComment(0, QStringLiteral("Same words"));
        back.kind = ChangeKind::DeleteComment;
        // An id past the last one matches no comment, so nothing is deleted and the Change is
        // still done.
        back.commentId = target == QLatin1String("first")  ? ids.first()
                         : target == QLatin1String("gone") ? ids.last() + 1000
                                                           : 0;
        rig.queue->enqueue(back);
        rig.drain();
        QVERIFY(rig.queue->getOps().isEmpty());
        QStringList bodies;
        for (const fakegithub::Comment &c : rig.issue(0)->comments)
            bodies << c.body;
        QCOMPARE(bodies, left);
    }

    // The draft was made but its lane could not be set: a retry only sets the lane.
    void draftMadeButNotMovedOnlyGetsItsStatus()
    {
        // A 502 on the Status request fails the create after the draft was made. The Change keeps
        // the draft's item id, and the project's sync marks show that item as Failed.
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        rig.queue->enqueue(rig.recordCreate(QStringLiteral("Plan"), QString(), 2));
        rig.fake.setFault(QStringLiteral("UpdateItemStatus"), fakegithub::Fault::withStatus(502, "{}"));
        rig.drain();
        const Change failed = rig.queue->getOps().first();
        QCOMPARE(failed.state, ChangeState::Failed);
        QCOMPARE(*failed.message, QStringLiteral("GitHub had a problem. Try again in a moment."));
        QVERIFY(failed.createdItemId.has_value());
        QCOMPARE(syncStatesFor(rig.queue->getOps(), rig.projectId).value(*failed.createdItemId),
                 SyncMark::Failed);
        // Saved with the draft's id, so that a restart does not make it again either.
        await(rig.queue->flush());
        // Reads the queue file back through the rig's store under the token's key. The stored
        // Change carries the same createdItemId.
        QCOMPARE(parseQueue(rig.stores->open(QStringLiteral("offline-queue.json"))
                                ->value(queueKeyForToken(rig.token))
                                ->toString())
                     ->first()
                     .createdItemId,
                 failed.createdItemId);

        rig.fake.clearFaults();
        rig.queue->retry(failed.id);
        rig.drain();
        QVERIFY(rig.queue->getOps().isEmpty());
        // The requests were never cleared, so one AddDraftIssue across both drains means the retry
        // only set the Status on the draft it already had.
        QCOMPARE(rig.fake.requestCount(QStringLiteral("AddDraftIssue")), 1);
        QCOMPARE(draftsTitled(rig.fake, rig.projectId, QStringLiteral("Plan")), 1);
        QCOMPARE(rig.remoteOption(*failed.createdItemId), rig.optionIds[2]);
    }

    // A draft GitHub made while its answer was lost is found on the board without its Status; a
    // move of the card made meanwhile starts from the Status the create then gives it.
    void moveOfADraftMadeUnseenStartsFromItsStatus()
    {
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        // The create asks for option 0. GitHub applies AddDraftIssue but its answer is cut,
        // leaving the create uncertain.
        const Change create = rig.recordCreate(QStringLiteral("Plan"), QString(), 0);
        rig.queue->enqueue(create);
        fakegithub::Fault lost;
        lost.cut = fakegithub::Fault::Cut::AfterApplying;
        lost.times = 1;
        rig.fake.setFault(QStringLiteral("AddDraftIssue"), lost);
        rig.drain();
        QVERIFY(rig.queue->getOps().first().uncertain);

        // The move to option 2 is queued as a second Change next to the uncertain create, as the
        // count of two shows.
        rig.queue->enqueue(moveOfNewCard(rig, create, 2));
        QCOMPARE(rig.queue->getOps().size(), 2);
        rig.monitor->recordContact();
        rig.drain();
        // On failure, prints the first Change left, with its state and message.
        QVERIFY2(rig.queue->getOps().isEmpty(),
                 qPrintable(describeChange(rig.queue->getOps().value(0)) + u' ' +
                            changeStateName(rig.queue->getOps().value(0).state) + u' ' +
                            rig.queue->getOps().value(0).message.value_or(QString())));
        QCOMPARE(draftsTitled(rig.fake, rig.projectId, QStringLiteral("Plan")), 1);
        const fakegithub::Item &made = rig.fake.data().project(rig.projectId)->items.last();
        // The draft found on GitHub gets the create's Status first, and then the move takes it to
        // option 2.
        QCOMPARE(made.values.value(rig.statusFieldId).toString(), rig.optionIds[2]);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        // Each row makes GitHub refuse the first move: a token it does not accept, a 403 on the
        // Status request, or a field id it cannot resolve. The message in that last row is
        // GitHub's own error text, passed on unchanged.
        QTest::newRow("token refused")
            << "401"
            << "GitHub didn't accept your token. Check it in Settings, then retry.";
        QTest::newRow("no permission") << "403"
                                       << "You don't have permission to make this change on GitHub.";
        QTest::newRow("GraphQL error") << "badOption"
                                       << "Could not resolve to a node with the global id of 'PVTSSF_gone'";
    }

    void refusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        Change move = rig.recordMove(0, 1);
        const Change other = rig.recordMove(1, 1);
        if (setup == QLatin1String("401"))
            rig.fake.data().acceptedTokens = {QStringLiteral("someone-else")};
        else if (setup == QLatin1String("403"))
            rig.fake.setFault(QStringLiteral("UpdateItemStatus"),
                              fakegithub::Fault::withStatus(403, R"({"message":"Resource not accessible"})"));
        else
            move.fieldId = QStringLiteral("PVTSSF_gone");
        rig.queue->enqueue(move);
        rig.queue->enqueue(other);
        // None of these counts as offline. The first move is Failed after one attempt, with its
        // row's message.
        const DrainResult result = rig.drain();
        QVERIFY(!result.offline);
        const Change failed = rig.queue->getOps().first();
        QCOMPARE(failed.state, ChangeState::Failed);
        QCOMPARE(*failed.message, message);
        QCOMPARE(failed.attempts, 1);
    }

    // Replay asked for while a drain runs follows it; a token switch throws a running drain's
    // results away.
    void schedulerRunsOneDrainAtATimeAndDropsOldTokens()
    {
        ChangesRig rig;
        rig.signIn();
        QSignalSpy finished(rig.scheduler.get(), &SyncScheduler::drainFinished);
        // The cache is seeded with GitHub's board, so that the drain has a cached board to write
        // back into.
        rig.cache->setData(query_keys::projectItems(rig.projectId), QVariant::fromValue(rig.remoteCards()));

        // Both recorded first: recording reads GitHub, and an answer read before the drain's
        // moves but written after them would leave an older board in the cache.
        const Change first = rig.recordMove(0, 1);
        const Change second = rig.recordMove(1, 2);
        rig.queue->enqueue(first);
        // requestSync starts a drain at once, as isRunning shows right after.
        rig.scheduler->requestSync();
        QVERIFY(rig.scheduler->isRunning());
        rig.queue->enqueue(second);
        // A request made while a drain runs is taken up by that drain or by the one after it.
        // Either way both moves are sent.
        rig.scheduler->requestSync(); // taken by the running drain, or by the one after it
        QTRY_VERIFY(!rig.scheduler->isRunning());
        QVERIFY(rig.queue->getOps().isEmpty());
        QVERIFY(finished.size() >= 1);
        // The drain's own copy of the board, with what it sent, is the cached board now.
        const auto cached = rig.cache->dataAs<CardList>(query_keys::projectItems(rig.projectId));
        QVERIFY(cached);
        QCOMPARE(cached->at(0).statusOptionId, rig.optionIds[1]);
        QCOMPARE(cached->at(1).statusOptionId, rig.optionIds[2]);
        QVERIFY(!rig.cache->state(query_keys::projectItems(rig.projectId))->isInvalidated);

        // The token is switched while the move is on the wire.
        rig.cache->setData(query_keys::projectItems(rig.projectId), QVariant::fromValue(rig.remoteCards()));
        QVERIFY(!rig.cache->state(query_keys::projectItems(rig.projectId))->isInvalidated);
        fakegithub::Fault slow;
        // The delay keeps the Status answer on the wire long enough for the token switch below to
        // happen before it arrives.
        slow.headDelayMs = 100;
        rig.fake.setFault(QStringLiteral("UpdateItemStatus"), slow);
        const Change sent = rig.recordMove(2, 2);
        bool switched = false;
        // On the first Status request, the scheduler is unbound and the queue is reloaded under a
        // second token's key, while the move is still unanswered.
        connect(&rig.fake, &fakegithub::FakeGitHub::requestReceived, this, [&](const QString &route) {
            if (route != QLatin1String("UpdateItemStatus") || switched)
                return;
            switched = true;
            rig.scheduler->unbind();
            rig.queue->unload();
            rig.token = QStringLiteral("ghp_secondtoken0123456789");
            rig.queue->load(queueKeyForToken(rig.token));
        });
        finished.clear();
        rig.queue->enqueue(sent);
        rig.scheduler->requestSync();
        QTRY_VERIFY(switched);
        QTRY_VERIFY(!rig.scheduler->isRunning());
        // The old token's drain ends without drainFinished and without invalidating the cache. The
        // second token's queue stays empty, and the queue now carries that token's key.
        QCOMPARE(finished.size(), 0);
        QVERIFY(!rig.cache->state(query_keys::projectItems(rig.projectId))->isInvalidated);
        QVERIFY(rig.queue->getOps().isEmpty()); // the second token's list is untouched
        QCOMPARE(rig.queue->key(), queueKeyForToken(rig.token));
    }

    // After a drain the board is not downloaded again: the drain's fetch is the only one, unless
    // the cached board was written while the drain ran (then its copy may be the older one).
    void drainFetchesTheBoardOnce_data()
    {
        QTest::addColumn<bool>("writtenMeanwhile");
        QTest::newRow("board left alone") << false;
        QTest::newRow("board written during the drain") << true;
    }

    void drainFetchesTheBoardOnce()
    {
        QFETCH(bool, writtenMeanwhile);
        ChangesRig rig;
        rig.signIn();
        const QueryKey key = query_keys::projectItems(rig.projectId);
        // The cache is seeded with GitHub's board, and three moves to option 2 are recorded before
        // any is queued.
        rig.cache->setData(key, QVariant::fromValue(rig.remoteCards()));
        // Recorded first: each reads GitHub, and every answer from GitHub is a chance to drain.
        ChangeList moves;
        for (int i = 0; i < 3; ++i)
            moves << rig.recordMove(i, 2);
        for (const Change &move : std::as_const(moves))
            rig.queue->enqueue(move);
        if (writtenMeanwhile) {
            connect(&rig.fake, &fakegithub::FakeGitHub::requestReceived, this, [&](const QString &route) {
                if (route == QLatin1String("UpdateItemStatus"))
                    rig.cache->updateData(key, [](const std::optional<QVariant> &old) { return *old; });
            });
        }
        rig.fake.clearRequests();
        rig.scheduler->requestSync();
        QTRY_VERIFY(!rig.scheduler->isRunning());
        QVERIFY(rig.queue->getOps().isEmpty());
        // One board fetch and three Status requests, whether or not the cache was written
        // meanwhile.
        QCOMPARE(rig.fake.requestCount(QStringLiteral("GetProjectItems")), 1);
        QCOMPARE(rig.fake.requestCount(QStringLiteral("UpdateItemStatus")), 3);
        QCOMPARE(rig.cache->state(key)->isInvalidated, writtenMeanwhile);
        // Either way the cached board has the moves, the queue no longer laying them over it: a
        // board read again (or failing to be) shows no card back where it was.
        const std::optional<CardList> cached = rig.cache->dataAs<CardList>(key);
        QVERIFY(cached);
        // Either way, every cached card is at option 2 with the queue empty, so no card would show
        // back in its old lane.
        for (const Card &c : *cached)
            QCOMPARE(c.statusOptionId, rig.optionIds[2]);
    }

    // A card made offline and then edited while its "create" was on the wire: the edit follows
    // the draft GitHub made.
    void editOfCardBeingCreatedFollowsTheDraft()
    {
        ChangesRig rig;
        await(rig.queue->load(queueKeyForToken(rig.token)));
        // The create asks for option 0. On its AddDraftIssue request, a move to option 2 and a
        // rename are queued, both pointing at create.itemId.
        const Change create = rig.recordCreate(QStringLiteral("Draft"), QString(), 0);
        rig.queue->enqueue(create);
        bool edited = false;
        connect(&rig.fake, &fakegithub::FakeGitHub::requestReceived, this, [&](const QString &route) {
            if (route != QLatin1String("AddDraftIssue") || edited)
                return;
            edited = true;
            rig.queue->enqueue(moveOfNewCard(rig, create, 2));
            Change edit;
            edit.kind = ChangeKind::Edit;
            edit.projectId = rig.projectId;
            edit.itemId = create.itemId;
            // The rename targets a draft, the kind of item the create makes.
            edit.target = EditTarget::Draft;
            edit.changes.title = QStringLiteral("Draft, renamed");
            rig.queue->enqueue(stampChange(edit, QDateTime::currentMSecsSinceEpoch()));
        });
        rig.drain();
        QVERIFY(edited);
        QVERIFY2(rig.queue->getOps().isEmpty(),
                 qPrintable(rig.queue->getOps().value(0).message.value_or(QString())));
        // The rename and the move both reached the draft GitHub made: one draft carries the new
        // title, and it sits at option 2.
        QCOMPARE(draftsTitled(rig.fake, rig.projectId, QStringLiteral("Draft, renamed")), 1);
        const fakegithub::Item &made = rig.fake.data().project(rig.projectId)->items.last();
        QCOMPARE(made.values.value(rig.statusFieldId).toString(), rig.optionIds[2]);
    }
};

QTEST_GUILESS_MAIN(TestReplay)
#include "test_replay.moc"
