/*
 * Replays the offline queue's Changes on GitHub one at a time, checking GitHub's current state
 * against the state each Change was made on. drainQueue picks the next pending Change and hands it
 * to replayChange, which dispatches on its kind. Every replay in a drain shares one DrainBoards:
 * each project's board is fetched on first use and then patched with what was sent, so later
 * Changes see earlier ones. On success the drain removes the Change and rebases or redirects later
 * Changes of the same card; a conflict or failure holds back that card's later Changes. Comments
 * and drafts are marked uncertain before they are sent, so a retry searches GitHub before posting
 * again.
 */
#include "changes/replay.h"

#include "board/board_rules.h"
#include "changes/change_queue.h"
#include "changes/change_rules.h"
#include "changes/change_sender.h"
#include "changes/replay_position.h"
#include "github/errors.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPointer>

namespace quorvel {

QString missingCardMessage()
{
    return QCoreApplication::translate(
        "Replay", "This card is no longer on the board on GitHub, so the change wasn't applied.");
}

QString moveConflictMessage(const std::optional<QString> &currentName, const QString &targetName)
{
    // A card with no status on GitHub has no name here, so the message shows the translated "No
    // status" instead.
    const QString current = currentName.value_or(QCoreApplication::translate("Replay", "No status"));
    return QCoreApplication::translate(
               "Replay", "Someone moved this card to \"%1\" on GitHub while you were offline, so "
                         "your move to \"%2\" wasn't applied.")
        .arg(current, targetName);
}

QString editConflictMessage(const QStringList &fieldNames, bool othersSaved)
{
    // The names are joined with a translated " and ", so {"title", "description"} gives "The title
    // and description changed on GitHub…".
    QString text =
        QCoreApplication::translate(
            "Replay", "The %1 changed on GitHub while you were offline, so your edit wasn't applied.")
            .arg(fieldNames.join(QCoreApplication::translate("Replay", " and ")));
    // othersSaved is true when some fields of the same edit were sent, so the user learns that
    // part of it went through.
    if (othersSaved)
        text += QLatin1Char(' ') + QCoreApplication::translate("Replay", "Your other changes were saved.");
    return text;
}

namespace {

// The drain's copy of a board, fetched on first use.
QCoro::Task<CardList *> boardCards(SyncApi *api, DrainBoards *boards, QString projectId)
{
    // Each project is fetched only once per drain; later replays reuse and modify this same list,
    // and its version is taken right after the fetch.
    auto it = boards->cards.find(projectId);
    if (it == boards->cards.end()) {
        CardList fetched = co_await api->fetchCards(projectId);
        ++boards->fetches;
        boards->versions.insert(projectId, api->boardVersion(projectId));
        it = boards->cards.insert(projectId, fetched);
    }
    // The pointer refers into boards->cards, so after any later await the callers look the card up
    // again instead of keeping it.
    co_return &*it;
}

Card *findCard(CardList *cards, const QString &itemId)
{
    // Linear scan that returns the first card with this item id, or null when the board no longer
    // has it.
    for (Card &c : *cards) {
        if (c.itemId == itemId)
            return &c;
    }
    return nullptr;
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Compares the texts after normalizeText, so any difference that function removes does not
    // count as a change.
    return normalizeText(a) == normalizeText(b);
}

// Created no earlier than the window before the Change: it may be the Change's own.
bool withinOwnWindow(const QString &isoTime, qint64 changeCreatedAt)
{
    // With a Change made at 1,000,000 ms, a creation at 400,000 counts and one at 399,999 does
    // not; a time that cannot be parsed never counts. There is no upper bound.
    const std::optional<qint64> at = parseIsoTime(isoTime);
    return at && *at >= changeCreatedAt - kOwnCreationWindowMs;
}

ReplayOutcome done()
{
    // An empty outcome means success: no conflict, nothing remaining and no draft created.
    return ReplayOutcome{};
}

ReplayOutcome conflict(QString message)
{
    ReplayOutcome o;
    o.conflict = true;
    o.message = std::move(message);
    return o;
}

QCoro::Task<ReplayOutcome> replayMove(Change change, SyncApi *api, DrainBoards *boards)
{
    // The checks run in a fixed order: a missing card is a conflict, a card already in the target
    // lane is done without sending, and a different lane than the base is a conflict unless the
    // Change is forced.
    CardList *cards = co_await boardCards(api, boards, change.projectId);
    Card *card = findCard(cards, change.itemId);
    if (!card)
        co_return conflict(missingCardMessage());
    if (card->statusOptionId == change.toOptionId)
        co_return done();
    if (!change.force.value_or(false) && card->statusOptionId != change.baseOptionId)
        co_return conflict(moveConflictMessage(card->statusName, change.toOptionName));
    // Only after the send completes is the drain's copy updated, so a failed send leaves the copy
    // as GitHub has it.
    QCoro::Task<> sending = sendChange(api, change);
    co_await sending;
    // The list may have been refetched meanwhile: look the card up again.
    if (Card *again = findCard(&boards->cards[change.projectId], change.itemId))
        applyChange(*again, change);
    co_return done();
}

QCoro::Task<ReplayOutcome> replayEdit(Change change, SyncApi *api, DrainBoards *boards)
{
    CardList *cards = co_await boardCards(api, boards, change.projectId);
    const Card *card = findCard(cards, change.itemId);
    if (!card)
        co_return conflict(missingCardMessage());
    const bool force = change.force.value_or(false);
    EditFields apply;
    EditFields conflicting;
    QStringList conflictNames;
    // Sorts one field. It is skipped when not wanted or already equal on GitHub, sent when forced,
    // baseless or GitHub still holds the base, and otherwise it conflicts. For example, with base
    // title "A" and wanted "B", GitHub's "A" is sent, "B" is skipped and "C" conflicts.
    const auto sort = [&](const std::optional<QString> &wanted, const std::optional<QString> &current,
                          const std::optional<QString> &base, std::optional<QString> EditFields::*member,
                          const QString &name) {
        if (!wanted || sameText(current, wanted))
            return;
        if (force || !base || sameText(current, base)) {
            apply.*member = wanted;
        } else {
            conflicting.*member = wanted;
            conflictNames << name;
        }
    };
    sort(change.changes.title, card->title, change.base.title, &EditFields::title,
         QCoreApplication::translate("Replay", "title"));
    sort(change.changes.body, card->body, change.base.body, &EditFields::body,
         QCoreApplication::translate("Replay", "description"));
    sort(change.changes.state, card->state, change.base.state, &EditFields::state,
         QCoreApplication::translate("Replay", "open/closed state"));

    // Only the non-conflicting fields go out, in a copy of the Change, and the board copy gets
    // only those.
    if (!apply.isEmpty()) {
        Change sent = change;
        sent.changes = apply;
        QCoro::Task<> sending = sendChange(api, sent);
        co_await sending;
        if (Card *again = findCard(&boards->cards[change.projectId], change.itemId))
            applyChange(*again, sent);
    }
    // remaining lets the queued Change keep just the conflicting fields, so a later forced retry
    // does not resend those already saved.
    if (!conflicting.isEmpty()) {
        ReplayOutcome o = conflict(editConflictMessage(conflictNames, !apply.isEmpty()));
        o.remaining = conflicting;
        co_return o;
    }
    co_return done();
}

QCoro::Task<ReplayOutcome> replayLabel(Change change, SyncApi *api, DrainBoards *boards)
{
    CardList *cards = co_await boardCards(api, boards, change.projectId);
    const Card *card = findCard(cards, change.itemId);
    if (!card)
        co_return conflict(missingCardMessage());
    const bool has = std::any_of(card->labels.cbegin(), card->labels.cend(),
                                 [&change](const Label &l) { return l.id == change.label.id; });
    const bool adding = change.action == LabelAction::Add;
    // Adding a label the card already has, or removing one it lacks, is done without a request;
    // this also covers a label Change that reached GitHub before.
    if (has == adding)
        co_return done();
    QCoro::Task<> sending = sendChange(api, change);
    co_await sending;
    // The list may have been refetched meanwhile: look the card up again.
    if (Card *again = findCard(&boards->cards[change.projectId], change.itemId))
        applyChange(*again, change);
    co_return done();
}

// Comments and drafts are not idempotent: before one is sent, the Change is saved as uncertain, so
// that if the program dies before GitHub's answer is recorded, the next attempt looks on GitHub
// first instead of making it a second time.
QCoro::Task<> markSending(ChangeQueue *queue, QString changeId)
{
    // The queue may be gone by the time this coroutine runs; then nothing is marked.
    QPointer<ChangeQueue> guard(queue);
    if (!guard)
        co_return;
    guard->update(changeId, [](Change &c) { c.uncertain = true; });
    // The flush is awaited so that the uncertain mark is written before the comment or draft
    // request starts.
    QCoro::Task<> written = guard->flush();
    co_await written;
}

QCoro::Task<ReplayOutcome> replayComment(Change change, SyncApi *api, ChangeQueue *queue)
{
    // An uncertain comment counts as sent when GitHub has one with the same text created within
    // the window; otherwise it is posted again without marking, since the mark is already set.
    if (change.uncertain) {
        // It may have reached GitHub before the connection dropped: never post it twice.
        const QJsonArray comments = co_await api->fetchComments(change.repoFullName, change.issueNumber);
        for (const QJsonValue &v : comments) {
            const QJsonObject c = v.toObject();
            if (sameText(c.value(QLatin1String("body")).toString(), change.body) &&
                withinOwnWindow(c.value(QLatin1String("created_at")).toString(), change.createdAt))
                co_return done();
        }
    } else {
        QCoro::Task<> marked = markSending(queue, change.id);
        co_await marked;
    }
    QCoro::Task<QJsonObject> sending = sendComment(api, change);
    const QJsonObject comment = co_await sending;
    // The posted comment's data is not used; the drain only needs the outcome.
    Q_UNUSED(comment);
    co_return done();
}

// A comment taken back. Without its id (it was posted from the queue) it is the newest comment
// of the issue with its text; one already gone is done.
QCoro::Task<ReplayOutcome> replayDeleteComment(Change change, SyncApi *api)
{
    qint64 id = change.commentId;
    // A zero id means the comment's GitHub id is unknown, so it is looked up by its text.
    if (id == 0) {
        QCoro::Task<QJsonArray> fetching = api->fetchComments(change.repoFullName, change.issueNumber);
        const QJsonArray comments = co_await fetching;
        // Scans from the last entry backwards, so the latest comment with matching text is the one
        // taken.
        for (qsizetype i = comments.size() - 1; i >= 0; --i) {
            const QJsonObject c = comments.at(i).toObject();
            if (sameText(c.value(QLatin1String("body")).toString(), change.body)) {
                // JSON numbers are read as double and then converted to the 64-bit id.
                id = qint64(c.value(QLatin1String("id")).toDouble());
                break;
            }
        }
        // No comment with that text means it is already gone, which counts as done.
        if (id == 0)
            co_return done();
    }
    try {
        QCoro::Task<> deleting = api->deleteComment(change.repoFullName, id);
        co_await deleting;
    } catch (const GitHubApiError &error) {
        // A 404 means the comment was already deleted, which is also done; any other API error
        // goes on to the drain.
        if (error.status() != 404)
            throw;
    }
    co_return done();
}

QCoro::Task<ReplayOutcome> replayCreate(Change change, SyncApi *api, DrainBoards *boards, ChangeQueue *queue)
{
    // The callback below holds this guard, so a queue destroyed while the request runs is not
    // touched.
    QPointer<ChangeQueue> guard(queue);
    std::optional<CreatedDraft> draft;
    // A known item id means the draft exists already, so sendCreate gets it and does not make
    // another.
    if (change.createdItemId)
        draft = CreatedDraft{*change.createdItemId, QString(), {}};
    if (!draft && change.uncertain) {
        // The draft may have been made before the connection dropped: look for it first, on a
        // reading of the board made after that. The drain's copy may be older: a new card whose
        // answer was lost while this drain ran joins the queue after the copy was read.
        CardList read;
        // An existing drain copy may predate the uncertain mark, so a fresh read is made and not
        // stored; without a copy, the first fetch also becomes the drain's copy.
        if (boards->cards.contains(change.projectId)) {
            QCoro::Task<CardList> reading = api->fetchCards(change.projectId);
            read = co_await reading;
        } else {
            QCoro::Task<CardList *> reading = boardCards(api, boards, change.projectId);
            read = *co_await reading;
        }
        for (const Card &c : std::as_const(read)) {
            // Only a draft with the same title and body, created within the window, counts, and
            // the first such draft is taken.
            if (c.type == QLatin1String("DRAFT_ISSUE") && sameText(c.title, change.title) &&
                sameText(c.body, change.body) && withinOwnWindow(c.createdAt, change.createdAt)) {
                draft = CreatedDraft{c.itemId, c.issueNodeId.value_or(QString()), {}};
                break;
            }
        }
    }
    // A new create is marked uncertain before it is sent; an uncertain create that was not found
    // is sent again without re-marking.
    if (!draft && !change.uncertain) {
        QCoro::Task<> marked = markSending(queue, change.id);
        co_await marked;
    }
    // Saved before the status is set, so a failure from here on never makes the draft twice.
    const QString changeId = change.id;
    std::function<void(const CreatedDraft &)> remember = [guard, changeId](const CreatedDraft &made) {
        const QString itemId = made.itemId;
        if (guard)
            guard->update(changeId, [itemId](Change &c) { c.createdItemId = itemId; });
    };
    // Recording happens only for a draft found on the board; one taken from createdItemId already
    // matches the saved id.
    if (draft && draft->itemId != change.createdItemId)
        remember(*draft); // found on the board
    QCoro::Task<CreatedDraft> sending = sendCreate(api, change, draft, remember);
    const CreatedDraft created = co_await sending;
    ReplayOutcome o = done();
    // created is returned so that the drain can point later Changes of the local card at the new
    // draft.
    o.created = created;
    co_return o;
}

// After a "create" is done, later Changes of the local card (recorded while it was being sent)
// are about the draft GitHub now lists.
void followCreatedDraft(ChangeQueue *queue, DrainBoards *boards, const Change &create,
                        const CreatedDraft &draft)
{
    // Without an item id there is nothing to point later Changes at.
    if (draft.itemId.isEmpty())
        return;
    // The create itself has already been removed from the queue, so only later Changes of the same
    // local card match.
    for (const Change &c : queue->getOps()) {
        if (c.itemId != create.itemId)
            continue;
        queue->update(c.id, [&draft, &create](Change &later) {
            later.itemId = draft.itemId;
            // Where the create put the card is where GitHub has it now.
            if (later.kind == ChangeKind::Move && !later.baseOptionId) {
                later.baseOptionId = create.statusOptionId;
                later.baseOptionName = create.statusName;
            }
            // An edit without a node id gets the draft's content id, so it can be sent.
            if (later.kind == ChangeKind::Edit && later.nodeId.isEmpty())
                later.nodeId = draft.contentId;
        });
    }
    auto it = boards->cards.find(create.projectId);
    // A board the drain never read has no copy to update.
    if (it == boards->cards.end())
        return;
    if (Card *listed = findCard(&*it, draft.itemId)) {
        // Found on the board before the create gave it its Status.
        moveCardToLane(*listed, create.statusOptionId, create.statusName);
    } else {
        // The card is added from the create's own data under GitHub's item id, so later replays
        // find it.
        Card card = cardOfCreate(create, draft.itemId);
        if (!draft.contentId.isEmpty())
            card.issueNodeId = draft.contentId;
        it->append(card);
    }
}

} // namespace

// Each kind goes to its own replay. An unrecognised kind throws and is handled by the drain like
// any other failure.
QCoro::Task<ReplayOutcome> replayChange(Change change, SyncApi *api, DrainBoards *boards, ChangeQueue *queue)
{
    if (change.kind == ChangeKind::Move) {
        const ReplayOutcome o = co_await replayMove(change, api, boards);
        co_return o;
    }
    if (change.kind == ChangeKind::Edit) {
        const ReplayOutcome o = co_await replayEdit(change, api, boards);
        co_return o;
    }
    if (change.kind == ChangeKind::Label) {
        const ReplayOutcome o = co_await replayLabel(change, api, boards);
        co_return o;
    }
    if (change.kind == ChangeKind::Comment) {
        const ReplayOutcome o = co_await replayComment(change, api, queue);
        co_return o;
    }
    if (change.kind == ChangeKind::Create) {
        const ReplayOutcome o = co_await replayCreate(change, api, boards, queue);
        co_return o;
    }
    if (change.kind == ChangeKind::Position) {
        const ReplayOutcome o = co_await replayPosition(change, api, boards);
        co_return o;
    }
    if (change.kind == ChangeKind::DeleteComment) {
        const ReplayOutcome o = co_await replayDeleteComment(change, api);
        co_return o;
    }
    throw GitHubApiError(0, QStringLiteral("Unknown change"));
}

QCoro::Task<DrainResult> drainQueue(ChangeQueue *queue, std::shared_ptr<SyncApi> api,
                                    std::function<bool()> isOnline)
{
    // The queue may be destroyed during any await, so it is checked again after each Change.
    QPointer<ChangeQueue> q(queue);
    DrainResult result;
    if (!q)
        co_return result;
    // The drain belongs to the token whose list was loaded when it started.
    const std::optional<QString> key = q->key();
    DrainBoards boards;
    QSet<QString> incomplete; // boards whose copy lacks what GitHub made (comment counts, drafts)
    QSet<QString> blocked;
    QSet<QString> tried;
    // A change of token ends the drain, because the list it started on is no longer loaded.
    while (q && q->key() == key) {
        // Read afresh: Changes may have been added, retried or discarded meanwhile.
        const ChangeList ops = q->getOps();
        // Any non-pending Change, whether in conflict, failed or otherwise, blocks its card, so
        // that card's later Changes wait while other cards go on.
        for (const Change &c : ops) {
            if (!c.isPending())
                blocked.insert(c.itemId);
        }
        const Change *next = nullptr;
        for (const Change &c : ops) {
            // The first eligible Change in queue order is taken; tried ensures each Change is
            // attempted at most once per drain.
            if (c.isPending() && !tried.contains(c.id) && !blocked.contains(c.itemId)) {
                next = &c;
                break;
            }
        }
        if (!next)
            break;
        const Change change = *next;
        tried.insert(change.id);
        if (!isOnline()) {
            result.offline = true;
            break;
        }

        // The Change is marked busy while in flight and cleared once the replay ends, whether it
        // succeeded or not.
        q->setBusy(change.id);
        ReplayOutcome outcome;
        std::exception_ptr error;
        try {
            // Errors are captured rather than handled here, so the branches below can decide by
            // their kind after the queue checks.
            auto replay = replayChange(change, api.get(), &boards, q.data());
            const ReplayOutcome o = co_await replay;
            outcome = o;
        } catch (...) {
            error = std::current_exception();
        }
        // If the queue was destroyed meanwhile, the drain returns what it has so far and touches
        // nothing more.
        if (!q)
            co_return result;
        q->setBusy(std::nullopt);
        if (q->key() != key)
            break; // another token's list is loaded now: leave it alone

        if (!error && !outcome.conflict) {
            q->remove(change.id);
            Change synced = change;
            // The synced copy carries the new draft's item id, so callers can match the local card
            // to it.
            if (outcome.created)
                synced.createdItemId = outcome.created->itemId;
            result.synced.append(synced);
            result.touchedProjects.insert(change.projectId);
            if (change.kind == ChangeKind::Comment || change.kind == ChangeKind::DeleteComment)
                result.touchedComments.insert(qMakePair(change.repoFullName, change.issueNumber));
            // These kinds leave the board copy lacking what GitHub filled in, so those boards are
            // left out of result.boards.
            if (change.kind == ChangeKind::Comment || change.kind == ChangeKind::DeleteComment ||
                change.kind == ChangeKind::Create || change.kind == ChangeKind::Unknown)
                incomplete.insert(change.projectId);
            if (outcome.created)
                followCreatedDraft(q.data(), &boards, change, *outcome.created);
            // Later Changes of the same card are rebased on this one, so their bases reflect what
            // was just sent.
            for (const Change &later : q->getOps()) {
                if (later.itemId == change.itemId)
                    q->update(later.id, [&change](Change &c) { c = rebasedOn(c, change); });
            }
        } else if (!error) {
            // force is reset so that a conflicting Change is only resent after the user forces it
            // again; an edit keeps just its conflicting fields.
            q->update(change.id, [&outcome](Change &c) {
                c.state = ChangeState::Conflict;
                c.message = outcome.message;
                c.attempts += 1;
                c.force = false;
                if (outcome.remaining)
                    c.changes = *outcome.remaining;
            });
            blocked.insert(change.itemId);
            result.touchedProjects.insert(change.projectId);
        } else if (isNetworkError(error)) {
            // A network error may come after GitHub applied the request, so the Change is marked
            // uncertain and the drain stops as offline.
            q->update(change.id, [](Change &c) {
                c.uncertain = true;
                c.attempts += 1;
            });
            result.offline = true;
            break;
        } else {
            // Any other error marks the Change as failed with a readable message and holds back
            // its card's later Changes.
            const QString message = describeChangeFailure(error);
            q->update(change.id, [&message](Change &c) {
                c.state = ChangeState::Failed;
                c.message = message;
                c.attempts += 1;
            });
            blocked.insert(change.itemId);
            result.touchedProjects.insert(change.projectId);
        }
    }
    // Boards are returned only if no Change made their copy incomplete, each with its fetch-time
    // version or -1.
    for (auto it = boards.cards.cbegin(); it != boards.cards.cend(); ++it) {
        if (!incomplete.contains(it.key()))
            result.boards.insert(it.key(), DrainedBoard{it.value(), boards.versions.value(it.key(), -1)});
    }
    co_return result;
}

} // namespace quorvel
