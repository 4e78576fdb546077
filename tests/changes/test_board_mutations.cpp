/*
 * Tests BoardMutations against the rig: optimistic writes to the cached board, what happens
 * online, offline, on network failures and on GitHub's refusals, and how queued Changes drain once
 * GitHub is reachable. Each test builds its own BoardRig, so no state carries between them. Faults
 * set on the fake and its request counts show what reached the wire. The cached board (GitHub's
 * copy) and the shown board (the cache with queued Changes laid over it) are compared to tell an
 * optimistic edit from a queued one.
 */
#include "board/board_queries.h"
#include "board/board_rules.h"
#include "changes/board_mutations.h"
#include "changes/change_rules.h"
#include "changes_rig.h"
#include "github/graphql_operations.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QString messageOf(const std::exception_ptr &error)
{
    return errorMessage(error);
}

// Returns the exception the task ended with, or null if it finished; await rethrows inside the
// try, so the error is caught here.
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

class TestBoardMutations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moveOnlineShowsAtOnceAndRefetchesAfter()
    {
        BoardRig rig;
        QSignalSpy moveState(rig.mutations->moveState(), &MutationState::changed);
        // The task starts at once and runs to its first suspension, so the cache already shows the
        // new lane below.
        auto task = rig.mutations->moveCard({rig.itemIds[0], rig.optionIds[1], rig.optionNames[1]});
        // The lane changes before GitHub has answered.
        QCOMPARE(rig.cachedCard(rig.itemIds[0]).statusOptionId, rig.optionIds[1]);
        QVERIFY(rig.mutations->moveState()->isPending());
        QVERIFY(rig.cache->runningMutations() == 1);
        const MutationResult result = await(std::move(task));
        // Sent online, so nothing was queued.
        QVERIFY(!result.queued);
        QVERIFY(rig.mutations->moveState()->isSuccess());
        QCOMPARE(rig.remoteOption(rig.itemIds[0]), rig.optionIds[1]);
        QVERIFY(rig.queue->getOps().isEmpty());
        // Marked stale and refetched because the board is shown.
        QTRY_COMPARE(rig.fake.requestCount(QStringLiteral("GetProjectItems")), 2);
        rig.waitForBoardLoaded();
        QCOMPARE(rig.cachedCard(rig.itemIds[0]).statusOptionId, rig.optionIds[1]);
    }

    void movedBackOfflineLeavesNothing()
    {
        BoardRig rig;
        rig.goOffline();
        // Cleared after going offline, so the count at the end covers only the two moves.
        rig.fake.clearRequests();
        const CardList before = rig.cached();
        QVERIFY(
            await(rig.mutations->moveCard({rig.itemIds[0], rig.optionIds[1], rig.optionNames[1]})).queued);
        QCOMPARE(rig.shownCard(rig.itemIds[0]).statusOptionId, rig.optionIds[1]);
        QCOMPARE(syncStatesFor(rig.queue->getOps(), rig.projectId).value(rig.itemIds[0]), SyncMark::Waiting);
        QVERIFY(
            await(rig.mutations->moveCard({rig.itemIds[0], rig.optionIds[0], rig.optionNames[0]})).queued);
        // Moving back to the original lane removes the queued move instead of adding a second
        // Change.
        QVERIFY(rig.queue->getOps().isEmpty());
        QVERIFY(syncStatesFor(rig.queue->getOps(), rig.projectId).isEmpty());
        QCOMPARE(rig.cached(), before); // the cached board keeps GitHub's state
        QCOMPARE(rig.fake.totalRequests(), 0);
    }

    void networkFailureOnlineRecordsAnUncertainChange()
    {
        BoardRig rig;
        // The fake stops while the monitor still counts GitHub as online, so the move is tried on
        // the wire and fails there.
        rig.fake.stop();
        const MutationResult r =
            await(rig.mutations->moveCard({rig.itemIds[0], rig.optionIds[2], rig.optionNames[2]}));
        QVERIFY(r.queued);
        QVERIFY(rig.mutations->moveState()->isSuccess());
        // The mutation counts as a success because it ended in the queue.
        QVERIFY(rig.mutations->moveState()->isQueued());
        const Change c = rig.queue->getOps().value(0);
        QCOMPARE(c.kind, ChangeKind::Move);
        QVERIFY(c.uncertain);
        QCOMPARE(c.baseOptionId, rig.optionIds[0]);
        QCOMPARE(c.baseOptionName, rig.optionNames[0]);
        QCOMPARE(c.cardTitle, QStringLiteral("Issue 1"));
        QCOMPARE(rig.cachedCard(rig.itemIds[0]).statusOptionId, rig.optionIds[0]);
        QCOMPARE(rig.shownCard(rig.itemIds[0]).statusOptionId, rig.optionIds[2]);

        // GitHub is back: the queue sends it.
        QVERIFY(rig.fake.restart());
        // recordContact marks GitHub reachable, and the scheduler then drains the queue.
        rig.monitor->recordContact();
        QTRY_VERIFY(rig.queue->getOps().isEmpty());
        QCOMPARE(rig.remoteOption(rig.itemIds[0]), rig.optionIds[2]);
    }

    // Two moves of one card, the second made while the first is on the wire: GitHub ends where the
    // second put it, whatever became of the first.
    void editsOfACardReachGitHubInTheOrderMade_data()
    {
        QTest::addColumn<int>("cut"); // fakegithub::Fault::Cut of the first move
        QTest::newRow("first answered") << int(fakegithub::Fault::Cut::None);
        QTest::newRow("first cut before GitHub had it") << int(fakegithub::Fault::Cut::BeforeApplying);
        QTest::newRow("first cut after GitHub applied it") << int(fakegithub::Fault::Cut::AfterApplying);
    }

    void editsOfACardReachGitHubInTheOrderMade()
    {
        QFETCH(int, cut);
        BoardRig rig;
        fakegithub::Fault first;
        // One fault, delayed 150 ms, so the second move is made while the first is still in
        // flight.
        first.cut = fakegithub::Fault::Cut(cut);
        first.headDelayMs = 150;
        first.times = 1;
        rig.fake.setFault(QStringLiteral("UpdateItemStatus"), first);
        auto toDone = rig.mutations->moveCard({rig.itemIds[0], rig.optionIds[2], rig.optionNames[2]});
        auto back = rig.mutations->moveCard({rig.itemIds[0], rig.optionIds[1], rig.optionNames[1]});
        // The shown lane already follows the later move.
        QCOMPARE(rig.shownCard(rig.itemIds[0]).statusOptionId, rig.optionIds[1]);
        await(std::move(toDone));
        await(std::move(back));
        // Marks GitHub reachable in case a cut left it offline, so whatever was queued drains.
        rig.monitor->recordContact();
        QTRY_VERIFY(rig.queue->getOps().isEmpty());
        QCOMPARE(rig.remoteOption(rig.itemIds[0]), rig.optionIds[1]);
    }

    // A move or a new place that fails on the wire goes to the queue and the cached board back to
    // GitHub's state; what was written into the cache meanwhile (a drain's copy of another card, a
    // newer copy of this one) stays.
    void aQueuedFailureTakesBackOnlyItsOwnEdit()
    {
        BoardRig rig;
        fakegithub::Fault cut;
        cut.cut = fakegithub::Fault::Cut::BeforeApplying;
        cut.headDelayMs = 150;
        rig.fake.setFault(QStringLiteral("UpdateItemStatus"), cut);
        const QueryKey key = query_keys::projectItems(rig.projectId);
        // Someone else moves a card on GitHub, and a drain or a refresh writes it into the cache.
        const auto writeStatus = [&](const QString &itemId, const QString &optionId, const QString &name) {
            fakegithub::Project *project = rig.fake.data().project(rig.projectId);
            rig.fake.data().item(*project, itemId)->values.insert(rig.statusFieldId, optionId);
            // Edits the cached list directly, as a drain or a refresh would write it.
            rig.cache->updateData(key, [&](const std::optional<QVariant> &old) -> std::optional<QVariant> {
                CardList cards = old->value<CardList>();
                for (Card &c : cards)
                    if (c.itemId == itemId)
                        moveCardToLane(c, optionId, name);
                return QVariant::fromValue(cards);
            });
        };

        // Nothing left for a drain to send meanwhile.
        const auto emptyQueue = [&rig] {
            for (const Change &c : rig.queue->getOps())
                rig.queue->remove(c.id);
        };

        auto first = rig.mutations->moveCard({rig.itemIds[0], rig.optionIds[2], rig.optionNames[2]});
        // Written while the first move is in flight.
        writeStatus(rig.itemIds[1], rig.optionIds[2], rig.optionNames[2]);
        QVERIFY(await(std::move(first)).queued);
        QCOMPARE(rig.cachedCard(rig.itemIds[0]).statusOptionId, rig.optionIds[0]);
        QCOMPARE(rig.shownCard(rig.itemIds[0]).statusOptionId, rig.optionIds[2]);
        QCOMPARE(rig.cachedCard(rig.itemIds[1]).statusOptionId, rig.optionIds[2]);

        // Clears the queued move so no drain writes the cache during the next step, and marks
        // GitHub reachable so the next move is tried online.
        emptyQueue();
        rig.monitor->recordContact();
        auto second = rig.mutations->moveCard({rig.itemIds[2], rig.optionIds[1], rig.optionNames[1]});
        writeStatus(rig.itemIds[2], rig.optionIds[2], rig.optionNames[2]); // a newer copy of the card
        QVERIFY(await(std::move(second)).queued);
        // Two requests: the second move was sent to GitHub rather than queued straight away.
        QCOMPARE(rig.fake.requestCount(QStringLiteral("UpdateItemStatus")), 2);
        // The newer copy written mid-flight survives the rollback of the failed move.
        QCOMPARE(rig.cachedCard(rig.itemIds[2]).statusOptionId, rig.optionIds[2]);

        // A new place in the lane: the order before comes back only if nothing wrote the board.
        rig.fake.clearFaults();
        rig.fake.setFault(QStringLiteral("UpdateItemPosition"), cut);
        emptyQueue();
        const auto order = [&rig] {
            QStringList ids;
            for (const Card &c : rig.cached())
                ids << c.itemId;
            return ids;
        };
        const QStringList before = order();
        rig.monitor->recordContact();
        QVERIFY(await(rig.mutations->positionCard({before.last(), QString()})).queued);
        // Nothing wrote the board meanwhile, so the rollback restores the earlier order exactly.
        QCOMPARE(order(), before);
        QCOMPARE(rig.fake.requestCount(QStringLiteral("UpdateItemPosition")), 1);
        emptyQueue();
        rig.monitor->recordContact();
        auto third = rig.mutations->positionCard({before.last(), QString()});
        writeStatus(rig.itemIds[1], rig.optionIds[1], rig.optionNames[1]);
        QVERIFY(await(std::move(third)).queued);
        QCOMPARE(rig.fake.requestCount(QStringLiteral("UpdateItemPosition")), 2);
        // The status written during the failed repositioning stays in the cache.
        QCOMPARE(rig.cachedCard(rig.itemIds[1]).statusOptionId, rig.optionIds[1]);
    }

    void withoutAQueueANetworkFailureIsTheError()
    {
        BoardRig rig;
        // With the queue unloaded there is nowhere to put the move, so the network error reaches
        // the caller.
        rig.queue->unload();
        rig.fake.stop();
        const std::exception_ptr error =
            failureOf(rig.mutations->moveCard({rig.itemIds[0], rig.optionIds[2], rig.optionNames[2]}));
        QVERIFY(isNetworkError(error));
        QCOMPARE(rig.mutations->moveState()->errorMessage(), NetworkError::unreachableText());
        // Rolled back, and nothing queued in its place.
        QCOMPARE(rig.cachedCard(rig.itemIds[0]).statusOptionId, rig.optionIds[0]); // rolled back
    }

    void refusedEditRollsBack()
    {
        BoardRig rig;
        rig.fake.setFault(QStringLiteral("UpdateIssue"),
                          fakegithub::Fault::withStatus(422, R"({"message":"Validation Failed"})"));
        // What the board shows when the failure is reported, before the refetch that follows it.
        QString titleAtFailure;
        connect(rig.mutations->editState(), &MutationState::failed, this,
                [&] { titleAtFailure = rig.cachedCard(rig.itemIds[0]).title; });
        auto task = rig.mutations->editIssue(
            {rig.issueNodeIds[0], rig.itemIds[0], EditFields{QStringLiteral("New"), {}, {}}});
        // The new title shows before GitHub answers.
        QCOMPARE(rig.cachedCard(rig.itemIds[0]).title, QStringLiteral("New"));
        const std::exception_ptr error = failureOf(std::move(task));
        QCOMPARE(messageOf(error), QStringLiteral("GitHub API error 422: Validation Failed"));
        QVERIFY(rig.mutations->editState()->isError());
        QCOMPARE(rig.mutations->editState()->errorMessage(),
                 QStringLiteral("GitHub API error 422: Validation Failed"));
        QCOMPARE(titleAtFailure, QStringLiteral("Issue 1"));
        // Which of the three holds depends on how far the refetch after the failure has got when
        // this runs.
        QVERIFY(rig.cache->isStale(query_keys::projectItems(rig.projectId)) ||
                rig.cache->state(query_keys::projectItems(rig.projectId))->isFetching() ||
                rig.fake.requestCount(QStringLiteral("GetProjectItems")) == 2);
        QVERIFY(rig.queue->getOps().isEmpty());
        QCOMPARE(rig.cache->runningMutations(), 0);
    }

    // An edit of a card that already has a queued Change waits behind it, even online.
    void laterEditsOfACardWithAChangeAreQueued()
    {
        BoardRig rig;
        // A queued Change in the Conflict state is enough to hold back later edits of the same
        // card.
        Change conflict = rig.recordMove(0, 2);
        conflict.state = ChangeState::Conflict;
        rig.queue->enqueue(conflict);
        rig.fake.clearRequests();
        const MutationResult r = await(rig.mutations->editIssue(
            {rig.issueNodeIds[0], rig.itemIds[0], EditFields{{}, {}, QStringLiteral("CLOSED")}}));
        QVERIFY(r.queued);
        QCOMPARE(rig.queue->getOps().size(), 2);
        const Change edit = rig.queue->getOps()[1];
        QCOMPARE(edit.changes.state, QStringLiteral("CLOSED"));
        // The base state is GitHub's OPEN, and no title base is kept because the title is not
        // edited.
        QCOMPARE(edit.base.state, QStringLiteral("OPEN"));
        QVERIFY(!edit.base.title);
        QCOMPARE(describeChange(edit), QStringLiteral("Edit close"));
        QCOMPARE(rig.fake.requestCount(QStringLiteral("UpdateIssue")), 0);
        // The drain sends nothing, since the edit waits behind the conflicted move.
        rig.drain();
        QCOMPARE(rig.fake.requestCount(QStringLiteral("UpdateIssue")), 0);
        QCOMPARE(rig.issue(0)->state, QStringLiteral("OPEN"));
    }

    void celebration_data()
    {
        QTest::addColumn<QString>("from"); // empty: the card is not in the cached board
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("reducedMotion");
        QTest::addColumn<int>("celebrations");
        QTest::newRow("review to done") << "Review"
                                        << "Done" << false << 1;
        QTest::newRow("done to closed") << "Done"
                                        << "Closed" << false << 0;
        QTest::newRow("todo to in progress") << "Todo"
                                             << "In progress" << false << 0;
        QTest::newRow("reduced motion") << "Review"
                                        << "Done" << true << 0;
        QTest::newRow("card not cached") << ""
                                         << "Complete" << false << 1;
    }

    void celebration()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, reducedMotion);
        QFETCH(int, celebrations);
        BoardRig rig;
        // Offline, so each move is only queued and the option id need not be a real one.
        rig.goOffline();
        rig.mutations->setReducedMotion([reducedMotion] { return reducedMotion; });
        QString itemId = QStringLiteral("PVTI_elsewhere");
        if (!from.isEmpty()) {
            itemId = rig.itemIds[0];
            // Gives the first card the row's old lane name in the cache.
            rig.cache->updateData(query_keys::projectItems(rig.projectId),
                                  [from](const std::optional<QVariant> &old) {
                                      CardList cards = old->value<CardList>();
                                      cards[0].statusName = from;
                                      return std::optional<QVariant>(QVariant::fromValue(cards));
                                  });
        }
        QSignalSpy celebrate(rig.mutations.get(), &BoardMutations::celebrate);
        await(rig.mutations->moveCard({itemId, QStringLiteral("opt_x"), to}));
        QCOMPARE(celebrate.size(), celebrations);
    }

    // The new card is re-inserted until GitHub's list shows it.
    void newCardStaysShownUntilListed()
    {
        BoardRig rig;
        QSignalSpy settled(rig.mutations.get(), &BoardMutations::newCardSettled);
        // GitHub's list lags: the new item shows up only from the second refetch on.
        std::optional<fakegithub::Item> hidden;
        int listings = 0;
        connect(&rig.fake, &fakegithub::FakeGitHub::requestReceived, &rig.fake, [&](const QString &route) {
            auto &items = rig.fake.data().project(rig.projectId)->items;
            if (route == QLatin1String("UpdateItemStatus") && !hidden) {
                // takeLast assumes the new item is the last one in the project's list.
                hidden = items.takeLast();
            } else if (route == QLatin1String("GetProjectItems") && hidden && ++listings == 1) {
                items.append(*hidden);
            }
        });
        rig.fake.clearRequests();
        const MutationResult r =
            await(rig.mutations->createCard({QStringLiteral("Fresh"), std::nullopt, rig.optionIds[1],
                                             rig.optionNames[1], rig.statusFieldId}));
        QVERIFY(!r.queued);
        QVERIFY(r.card);
        QCOMPARE(r.card->type, QStringLiteral("DRAFT_ISSUE"));
        QCOMPARE(r.card->statusOptionId, rig.optionIds[1]);
        QVERIFY(r.card->issueNodeId.has_value());
        // No body was given, so the draft is sent with an empty string as its body.
        QCOMPARE(
            rig.fake.requests(QStringLiteral("AddDraftIssue")).first().variables.value(QLatin1String("body")),
            QJsonValue(QString()));
        QVERIFY(rig.mutations->createState()->isSuccess());

        QTRY_COMPARE(rig.fake.requestCount(QStringLiteral("GetProjectItems")), 1);
        rig.waitForBoardLoaded();
        // The refetch after the create does not list the card yet, so it is put back into the
        // cache.
        QTRY_COMPARE(rig.cachedCard(r.card->itemId).title,
                     QStringLiteral("Fresh")); // put back after the refetch
        QCOMPARE(settled.size(), 0);
        // Time moves on in steps until the next attempt finds it listed.
        QTRY_VERIFY((rig.clock->advance(100), settled.size() == 1));
        // The second signal argument is true when the card was found listed.
        QCOMPARE(settled.first().at(1).toBool(), true);
        QCOMPARE(rig.fake.requestCount(QStringLiteral("GetProjectItems")), 2);
        QCOMPARE(rig.cachedCard(r.card->itemId).statusOptionId, rig.optionIds[1]);
    }

    void newCardGivesUpAfterFourAttempts()
    {
        BoardRig rig;
        QSignalSpy settled(rig.mutations.get(), &BoardMutations::newCardSettled);
        connect(&rig.fake, &fakegithub::FakeGitHub::requestReceived, &rig.fake, [&](const QString &route) {
            if (route == QLatin1String("UpdateItemStatus"))
                rig.fake.data().project(rig.projectId)->items.removeLast(); // never listed
        });
        const MutationResult r =
            await(rig.mutations->createCard({QStringLiteral("Ghost"), QStringLiteral("text"),
                                             rig.optionIds[0], rig.optionNames[0], rig.statusFieldId}));
        QTRY_VERIFY((rig.clock->advance(100), settled.size() == 1));
        QCOMPARE(settled.first().at(1).toBool(), false);
        // The board's first load plus four attempts, after which it gives up.
        QCOMPARE(rig.fake.requestCount(QStringLiteral("GetProjectItems")), 1 + 4);
        // The card stays in the cache after the attempts end.
        QCOMPARE(rig.cachedCard(r.card->itemId).title, QStringLiteral("Ghost"));
    }

    // Everything done to a card made offline folds into its "create"; deleting it sends nothing.
    void cardMadeOfflineLivesInTheQueue()
    {
        BoardRig rig;
        rig.goOffline();
        rig.fake.clearRequests();
        const MutationResult made = await(rig.mutations->createCard(
            {QStringLiteral("Idea"), std::nullopt, rig.optionIds[0], rig.optionNames[0], rig.statusFieldId}));
        QVERIFY(made.queued);
        QCOMPARE(rig.queue->getOps().size(), 1);
        // The create is the only queued Change, and its item id is local.
        const QString localId = rig.queue->getOps().first().itemId;
        QVERIFY(isLocalItemId(localId));
        QCOMPARE(rig.shownCard(localId).title, QStringLiteral("Idea"));

        // A local card has no node id, so the first field is empty.
        await(rig.mutations->editDraft(
            {QString(), localId, QStringLiteral("Better idea"), QStringLiteral("Why")}));
        await(rig.mutations->moveCard({localId, rig.optionIds[2], rig.optionNames[2]}));
        // The edit and the move fold into the create, leaving one Change.
        QCOMPARE(rig.queue->getOps().size(), 1);
        const Card shown = rig.shownCard(localId);
        QCOMPARE(shown.title, QStringLiteral("Better idea"));
        QCOMPARE(shown.body, QStringLiteral("Why"));
        QCOMPARE(shown.statusOptionId, rig.optionIds[2]);
        QCOMPARE(describeChange(rig.queue->getOps().first()), QStringLiteral("New card in \"Done\""));

        await(rig.mutations->deleteCard({localId, QStringLiteral("DRAFT_ISSUE"), std::nullopt}));
        QVERIFY(rig.queue->getOps().isEmpty());
        QVERIFY(rig.mutations->deleteState()->isSuccess());
        // Nothing was ever sent to GitHub.
        QCOMPARE(rig.fake.totalRequests(), 0);
    }

    // Deleting and converting wait while offline, paused, and run when the connection returns.
    void directOnlyMutationsWaitWhileOffline()
    {
        BoardRig rig;
        // Adds a draft to the fake, then refetches so the board knows it before going offline.
        const QString draftItem = [&] {
            auto &d = rig.fake.data();
            return d
                .addDraftItem(*d.project(rig.projectId), QStringLiteral("Draft"), QStringLiteral("Notes"),
                              rig.optionIds[1])
                .id;
        }();
        await(rig.board->refetch());
        rig.goOffline();
        rig.fake.clearRequests();
        bool deleted = false, converted = false;
        MutationResult convertResult;
        const DeleteCardInput deleteInput{rig.itemIds[0], QStringLiteral("ISSUE"), rig.issueNodeIds[0]};
        const ConvertDraftInput convertInput{draftItem, rig.repoNodeId};
        // Wrapped in coroutines so the test can see when each one finishes.
        auto del = [&]() -> QCoro::Task<> {
            const MutationResult r = co_await rig.mutations->deleteCard(deleteInput);
            Q_UNUSED(r);
            deleted = true;
        };
        auto conv = [&]() -> QCoro::Task<> {
            const MutationResult r = co_await rig.mutations->convertDraft(convertInput);
            convertResult = r;
            converted = true;
        };
        auto delTask = del();
        auto convTask = conv();
        // Both are paused at once because GitHub is unreachable.
        QVERIFY(rig.mutations->deleteState()->isPaused());
        QVERIFY(rig.mutations->convertState()->isPaused());
        // A short real wait shows that nothing is sent while offline.
        QTest::qWait(50);
        QCOMPARE(rig.fake.totalRequests(), 0);
        QVERIFY(!deleted && !converted);

        // Reachable again: both paused mutations go ahead.
        rig.monitor->recordContact();
        QTRY_VERIFY(deleted && converted);
        QVERIFY(rig.mutations->deleteState()->isSuccess());
        QVERIFY(rig.mutations->convertState()->isSuccess());
        // The issue and its project item are both gone from the fake.
        QVERIFY(!rig.fake.data().issueByNodeId(rig.issueNodeIds[0]));
        QVERIFY(!rig.fake.data().item(*rig.fake.data().project(rig.projectId), rig.itemIds[0]));
        QVERIFY(convertResult.card);
        QCOMPARE(convertResult.card->type, QStringLiteral("ISSUE"));
        QCOMPARE(convertResult.card->statusOptionId, rig.optionIds[1]); // kept from the draft
        QCOMPARE(convertResult.card->title, QStringLiteral("Draft"));
        QVERIFY(convertResult.card->issueNumber.has_value());
    }

    void refusedDeleteRollsBackButAFailedIssueDeleteIsIgnored()
    {
        BoardRig rig;
        // The issue delete is refused and the item delete fails; the error reported is the item
        // delete's 500, so the 403 does not stop it.
        rig.fake.setFault(QStringLiteral("DeleteIssue"),
                          fakegithub::Fault::withStatus(403, R"({"message":"No"})"));
        rig.fake.setFault(QStringLiteral("DeleteProjectItem"),
                          fakegithub::Fault::withStatus(500, R"({"message":"Boom"})"));
        qsizetype cardsAtFailure = 0;
        connect(rig.mutations->deleteState(), &MutationState::failed, this,
                [&] { cardsAtFailure = rig.cached().size(); });
        auto task = rig.mutations->deleteCard({rig.itemIds[1], QStringLiteral("ISSUE"), rig.issueNodeIds[1]});
        // The card leaves the cache at once: three seeded, two left.
        QCOMPARE(rig.cached().size(), 2);
        const std::exception_ptr error = failureOf(std::move(task));
        QCOMPARE(messageOf(error), QStringLiteral("GitHub API error 500: Boom"));
        // The card is back in the cache by the time failed is signalled.
        QCOMPARE(cardsAtFailure, 3);
        QCOMPARE(rig.fake.requestCount(QStringLiteral("DeleteProjectItem")), 1);
    }

    void commentsSentOrQueued()
    {
        BoardRig rig;
        const int number = rig.issue(0)->number;
        const QJsonArray key = query_keys::issueComments(QStringLiteral("octo/repo"), number);
        const MutationResult sent = await(rig.mutations->addComment(
            {rig.itemIds[0], QStringLiteral("octo/repo"), number, QStringLiteral("First")}));
        QVERIFY(!sent.queued);
        QCOMPARE(sent.comment.value(QLatin1String("body")).toString(), QStringLiteral("First"));
        // One comment after the send.
        QCOMPARE(rig.cache->dataAs<QJsonArray>(key)->size(), 1); // an absent list counts as empty
        QVERIFY(rig.mutations->commentState()->isSuccess());

        rig.goOffline();
        const MutationResult queued = await(rig.mutations->addComment(
            {rig.itemIds[0], QStringLiteral("octo/repo"), number, QStringLiteral("Second")}));
        QVERIFY(queued.queued);
        // A queued comment leaves the comments list alone, while the shown card counts it.
        QCOMPARE(rig.cache->dataAs<QJsonArray>(key)->size(), 1);
        QCOMPARE(rig.shownCard(rig.itemIds[0]).commentCount, rig.cachedCard(rig.itemIds[0]).commentCount + 1);

        // Editing and deleting go straight to GitHub once it is back.
        rig.monitor->recordContact();
        QTRY_VERIFY(rig.queue->getOps().isEmpty());
        const qint64 id = qint64(sent.comment.value(QLatin1String("id")).toDouble());
        const MutationResult edited = await(rig.mutations->editComment(
            {QStringLiteral("octo/repo"), number, id, QStringLiteral("First, edited")}));
        QCOMPARE(edited.comment.value(QLatin1String("body")).toString(), QStringLiteral("First, edited"));
        QCOMPARE(
            rig.cache->dataAs<QJsonArray>(key)->first().toObject().value(QLatin1String("body")).toString(),
            QStringLiteral("First, edited"));
        await(rig.mutations->deleteComment({QStringLiteral("octo/repo"), number, id}));
        QCOMPARE(countIf(rig.issue(0)->comments, QStringLiteral("First, edited")), 0);
        // The deleted comment is gone from the cached list too.
        for (const QJsonValue &c : *rig.cache->dataAs<QJsonArray>(key))
            QVERIFY(qint64(c.toObject().value(QLatin1String("id")).toDouble()) != id);

        const MutationResult preview =
            await(rig.mutations->previewMarkdown({QStringLiteral("**hi**"), std::nullopt}));
        QVERIFY(preview.html.contains(QStringLiteral("hi")));
        // No context was given, so the markdown request carries none.
        QVERIFY(!rig.fake.requests(QStringLiteral("POST /markdown")).first().body.contains("context"));
    }

private:
    static int countIf(const QList<fakegithub::Comment> &comments, const QString &body)
    {
        // Counts the fake's comments whose body equals the given text.
        return int(std::count_if(comments.cbegin(), comments.cend(),
                                 [&body](const auto &c) { return c.body == body; }));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestBoardMutations)
#include "test_board_mutations.moc"
