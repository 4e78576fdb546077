/*
 * Applies a user's board edits (moves, issue and draft edits, label changes, comments and new
 * cards) by sending them to GitHub at once or by recording them as Changes in the change queue.
 * Each public method copies the current context and wraps its body in run, which reports progress
 * on a MutationState and goes through the cache's runMutation. A body builds its Change through a
 * Builder. For card edits, optimistic writes the Change into the cached card list first, then
 * sendOrQueue decides between the queue and a direct send. On a queued or failed outcome the
 * cached card goes back to GitHub's values. New cards are upserted into the list, and
 * keepNewCardShown refetches until GitHub lists them.
 */
#include "changes/board_mutations.h"

#include "board/board_queries.h"
#include "board/board_rules.h"
#include "board/query_cache.h"
#include "board/query_kinds.h"
#include "changes/change_queue.h"
#include "changes/change_rules.h"
#include "changes/change_sender.h"
#include "changes/mutation_cards.h"
#include "changes/sync_api.h"
#include "changes/sync_scheduler.h"
#include "github/connectivity_monitor.h"
#include "github/errors.h"
#include "github/graphql_operations.h"
#include "github/rate_limit.h"
#include "github/rest_operations.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QPromise>

namespace quorvel {

namespace {

// Only queued is set; no card and no comment are returned. Callers and run read queued to tell a
// queued edit from one that was sent.
MutationResult queuedResult()
{
    MutationResult result;
    result.queued = true;
    return result;
}

// Used as the body when BoardMutations is gone before the cache starts it, so run still gets a
// task that finishes at once.
QCoro::Task<> nothing()
{
    co_return;
}

// Converts to UTC ISO 8601 with milliseconds. This is the timestamp given to a new card.
QString isoTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Falls back to the system clock once the cache is gone, so Builders still stamp Changes after the
// cache is destroyed.
qint64 nowOf(const QPointer<QueryCache> &cache)
{
    return cache ? cache->clock().now() : QDateTime::currentMSecsSinceEpoch();
}

// The direct calls, as free coroutines taking everything by value. A move, an edit or a label
// goes out as the Change it would be queued as, through the sender replay uses.
QCoro::Task<MutationResult> sendNow(GitHubTransport *t, QPointer<QueryCache> cache, QString token,
                                    Change change)
{
    GitHubSyncApi api(t, cache, token);
    QCoro::Task<> sending = sendChange(&api, change);
    co_await sending;
    // A successful direct send returns an empty result: queued is false, and there is no card or
    // comment.
    co_return MutationResult{};
}

// A comment and a new card go out as the Change they would be queued as, through the senders
// replay uses.
QCoro::Task<MutationResult> commentNow(GitHubTransport *t, QPointer<QueryCache> cache, QString token,
                                       Change change)
{
    GitHubSyncApi api(t, cache, token);
    QCoro::Task<QJsonObject> sending = sendComment(&api, change);
    MutationResult r;
    r.comment = co_await sending;
    co_return r;
}

// `made` receives the new draft's item as soon as GitHub has made it, so that a Change recorded, or
// a retry made, after a later failure finishes that draft instead of making another. A draft
// already in `made` is only given its Status.
QCoro::Task<MutationResult> createNow(GitHubTransport *t, QPointer<QueryCache> cache, QString token,
                                      Change change, std::shared_ptr<QJsonObject> made)
{
    GitHubSyncApi api(t, cache, token);
    std::optional<CreatedDraft> earlier;
    // An item in `made` is a draft an earlier try created. Its id and content.id are rebuilt into
    // the CreatedDraft that sendCreate finishes.
    if (!made->isEmpty()) {
        const QString contentId =
            made->value(QLatin1String("content")).toObject().value(QLatin1String("id")).toString();
        earlier = CreatedDraft{made->value(QLatin1String("id")).toString(), contentId, *made};
    }
    // The callback writes into the shared object, so createBody still sees the item when
    // sendCreate throws afterwards.
    std::function<void(const CreatedDraft &)> remember = [made](const CreatedDraft &draft) {
        *made = draft.item;
    };
    QCoro::Task<CreatedDraft> sending = sendCreate(&api, change, earlier, remember);
    const CreatedDraft draft = co_await sending;
    MutationResult r;
    // The new card takes the Status the user picked and the current time, without waiting for a
    // refetch.
    r.card = cardFromNewDraft(draft.item, change.statusOptionId, change.statusName, isoTime(nowOf(cache)));
    co_return r;
}

std::optional<QVariant> withCards(const std::optional<QVariant> &old,
                                  const std::function<void(CardList &)> &edit)
{
    // The edit callback only runs on a list that exists, so an update never creates a board list
    // that was not loaded.
    if (!old)
        return std::nullopt; // a missing list stays missing
    CardList cards = old->value<CardList>();
    edit(cards);
    return QVariant::fromValue(cards);
}

} // namespace

// All ten MutationState objects are children of this object and are destroyed with it.
BoardMutations::BoardMutations(QueryCache *cache, GitHubTransport *transport, ConnectivityMonitor *monitor,
                               ChangeQueue *queue, SyncScheduler *scheduler, QObject *parent)
    : QObject(parent), m_cache(cache), m_transport(transport), m_monitor(monitor), m_queue(queue),
      m_scheduler(scheduler), m_states{new MutationState(this), new MutationState(this),
                                       new MutationState(this), new MutationState(this),
                                       new MutationState(this), new MutationState(this),
                                       new MutationState(this), new MutationState(this),
                                       new MutationState(this), new MutationState(this)}
{}

BoardMutations::~BoardMutations() = default;

bool BoardMutations::queueLoaded() const
{
    return m_queue && m_queue->loaded();
}

std::optional<Card> BoardMutations::cachedCard(const QString &projectId, const QString &itemId) const
{
    // A card not in the cached list, or no list at all, gives nullopt. Callers then build Changes
    // without a base.
    if (!m_cache)
        return std::nullopt;
    const std::optional<CardList> cards = m_cache->dataAs<CardList>(query_keys::projectItems(projectId));
    if (!cards)
        return std::nullopt;
    for (const Card &c : *cards) {
        if (c.itemId == itemId)
            return c;
    }
    return std::nullopt;
}

QCoro::Task<> BoardMutations::run(MutationState *stateRaw, Network network, Body body,
                                  std::shared_ptr<MutationResult> out)
{
    // The state may be destroyed while the mutation runs, so every later use goes through this
    // QPointer.
    QPointer<MutationState> state(stateRaw);
    QPointer<QueryCache> cache = m_cache;
    const bool onlineOnly = network == Network::OnlineOnly;
    // begin is told whether an online-only mutation is starting while the cache is offline. The
    // returned call id tags every later report from this call.
    const quint64 call = state->begin(onlineOnly && cache && !cache->isOnline());
    // The state is marked running only when the body really starts, which runMutation may delay.
    Body started = [state, call, body]() {
        if (state)
            state->running(call);
        return body();
    };
    std::exception_ptr error;
    try {
        if (cache) {
            const MutationNetworkMode mode =
                onlineOnly ? MutationNetworkMode::OnlineOnly : MutationNetworkMode::Always;
            // Every mutation goes through the cache when there is one, so the cache's
            // running-mutation count, which the refresh gate reads, includes it.
            QCoro::Task<> task = cache->runMutation(mode, started);
            co_await task;
        } else {
            QCoro::Task<> task = started();
            co_await task;
        }
    } catch (...) {
        error = std::current_exception();
    }
    // The outcome is recorded before the error is rethrown, so the state shows the failure even
    // though the caller sees the exception.
    if (state) {
        if (error)
            state->fail(call, errorMessage(error));
        else
            state->succeed(call, out->queued);
    }
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<MutationResult> BoardMutations::sendOrQueue(QString itemId, Direct direct, Builder build)
{
    // A card's edits reach GitHub in the order they were made: a second edit made while the first
    // is on the wire waits for its answer, then goes, or follows it into the queue if it failed.
    // Side by side, a first edit that failed would be queued behind the second and sent after it.
    QPointer<BoardMutations> self(this);
    // The signal can be for another item, so the loop checks again after each wake-up. Creates
    // pass an empty id and never wait.
    while (self && !itemId.isEmpty() && self->m_sending.contains(itemId))
        co_await qCoro(self.data(), &BoardMutations::directSendEnded);
    if (!self)
        co_return MutationResult{};
    QPointer<ChangeQueue> queue = m_queue;
    QPointer<SyncScheduler> scheduler = m_scheduler;
    // With the queue not yet loaded, nothing is queued up front. The edit goes straight to a
    // direct send.
    if (queue && queue->loaded()) {
        const bool offline = m_monitor && !m_monitor->isOnline();
        // Every later edit of a card waits behind its queued ones, so GitHub gets them in order.
        if (offline || isLocalItemId(itemId) || (!itemId.isEmpty() && queue->hasChangeForItem(itemId))) {
            queue->enqueue(build(false));
            if (scheduler)
                scheduler->requestSync();
            co_return queuedResult();
        }
    }
    // The queue's key is taken before the send and compared after it. A failed edit is queued only
    // under the token that was current when it was made.
    const std::optional<QString> key = queue ? queue->key() : std::nullopt;
    std::exception_ptr error;
    std::optional<MutationResult> sent;
    // The entry is a count, removed when it drops to zero, so waiters see the item as free only
    // when no direct send for it is left.
    if (!itemId.isEmpty())
        ++m_sending[itemId];
    try {
        QCoro::Task<MutationResult> call = direct();
        sent = co_await call;
    } catch (...) {
        error = std::current_exception();
    }
    // Every path out calls ended, which frees the item and wakes the edits waiting on it.
    const auto ended = [self, itemId] {
        if (!self || itemId.isEmpty())
            return;
        if (--self->m_sending[itemId] <= 0)
            self->m_sending.remove(itemId);
        Q_EMIT self->directSendEnded(itemId);
    };
    if (sent) {
        ended();
        co_return *sent;
    }
    // GitHub may or may not have applied it: the queue takes over, checking before it resends.
    // Only for the token the edit was made with.
    // Refused for GitHub's rate limits: certainly not applied, and sent once the limit has passed.
    if ((isNetworkError(error) || isRateLimited(error)) && queue && queue->loaded() && queue->key() == key) {
        // A network error builds the Change as uncertain, so the queue checks GitHub before
        // resending. A rate-limit refusal builds it certain.
        queue->enqueue(build(isNetworkError(error)));
        ended();
        if (scheduler)
            scheduler->requestSync();
        co_return queuedResult();
    }
    ended();
    // Any other error, or a queue that is not loaded or whose key changed, reaches the caller
    // unqueued.
    std::rethrow_exception(error);
}

QCoro::Task<MutationResult> BoardMutations::optimistic(QString projectId, QString itemId,
                                                       std::function<void(Card &)> apply, Direct direct,
                                                       Builder build)
{
    QPointer<BoardMutations> self(this);
    QPointer<QueryCache> cache = m_cache;
    const QJsonArray key = query_keys::projectItems(projectId);
    std::optional<Card> before; // the card as GitHub has it
    if (cache) {
        // An answer that predates the edit must not overwrite it.
        cache->cancel(key);
        if (const std::optional<QVariant> cards = cache->data(key)) {
            for (const Card &c : cards->value<CardList>()) {
                if (c.itemId == itemId) {
                    before = c;
                    break;
                }
            }
        }
        // The optimistic change is written before the send, so the board shows it at once. Every
        // cached card with this item id gets it.
        cache->updateData(key, [&itemId, &apply](const std::optional<QVariant> &old) {
            return withCards(old, [&](CardList &cards) {
                for (Card &c : cards) {
                    if (c.itemId == itemId)
                        apply(c);
                }
            });
        });
    }
    MutationResult result;
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> send = sendOrQueue(itemId, direct, build);
        const MutationResult r = co_await send;
        result = r;
    } catch (...) {
        error = std::current_exception();
    }
    if (cache) {
        // Queued: the overlay of pending Changes shows the edit; the cached board keeps GitHub's state.
        // Only this card goes back, and only while it still holds the edit: while it was on the
        // wire, a drain or a refresh may have written the rest of the board, or this card, anew.
        if ((result.queued || error) && before) {
            // The expected edited card is rebuilt from the base. A card written anew in the
            // meantime no longer equals it and is left alone.
            Card edited = *before;
            apply(edited);
            cache->updateData(key, [&itemId, &before, &edited](const std::optional<QVariant> &old) {
                return withCards(old, [&](CardList &cards) {
                    for (Card &c : cards) {
                        if (c.itemId == itemId && c == edited)
                            c = *before;
                    }
                });
            });
        }
        // After a send, successful or failed, the list is marked stale so the next fetch brings
        // GitHub's state. A queued edit leaves the list as it is.
        if (!result.queued)
            cache->invalidate(key);
    }
    if (error)
        std::rethrow_exception(error);
    // What the edit changed, with GitHub's values before it, for the undo history.
    if (self)
        Q_EMIT self->applied(build(false));
    co_return result;
}

QCoro::Task<MutationResult> BoardMutations::moveCard(MoveCardInput input)
{
    // The context is copied at call time, so a board switch during the wait does not send the edit
    // with another project's ids or token.
    const MutationContext ctx = m_context;
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    // The body holds only a QPointer to this object. If the object is gone when the cache starts
    // the body, nothing runs.
    Body body = [self, ctx, input, out]() { return self ? self->moveBody(ctx, input, out) : nothing(); };
    QCoro::Task<> task = run(m_states.move, Network::Always, body, out);
    co_await task;
    // `out` is shared because the body fills it and run reads out->queued from it.
    co_return *out;
}

QCoro::Task<> BoardMutations::moveBody(MutationContext ctx, MoveCardInput input,
                                       std::shared_ptr<MutationResult> out)
{
    const std::optional<Card> base = cachedCard(ctx.projectId, input.itemId);
    // A move counts as entering Done only when the cached card was not already in a Done column.
    // An uncached card counts as not from Done.
    const bool fromDone = base && base->statusName && isDoneColumn(*base->statusName);
    // m_reducedMotion is optional. When it is unset, the celebration always fires on entering
    // Done.
    if (isDoneColumn(input.newOptionName) && !fromDone && !(m_reducedMotion && m_reducedMotion()))
        Q_EMIT celebrate();
    QPointer<QueryCache> cache = m_cache;
    // The Builder can run three times (here, when queued, and for the undo history), and each run
    // stamps its own time. The base comes from the card cached before the optimistic write.
    const Builder build = [cache, ctx, input, base](bool uncertain) {
        Change c;
        c.kind = ChangeKind::Move;
        c.projectId = ctx.projectId;
        c.itemId = input.itemId;
        c.cardTitle = base ? base->title : QString();
        c.uncertain = uncertain;
        c.fieldId = ctx.statusFieldId;
        c.toOptionId = input.newOptionId;
        c.toOptionName = input.newOptionName;
        if (base) {
            c.baseOptionId = base->statusOptionId;
            c.baseOptionName = base->statusName;
        }
        return stampChange(c, nowOf(cache));
    };
    // One Change serves both the optimistic apply and the direct send, so the board shows exactly
    // what is sent.
    const Change change = build(false);
    const auto apply = [change](Card &c) { applyChange(c, change); };
    GitHubTransport *transport = m_transport;
    const Direct direct = [transport, cache, token = ctx.token, change]() {
        return sendNow(transport, cache, token, change);
    };
    QCoro::Task<MutationResult> task = optimistic(ctx.projectId, input.itemId, apply, direct, build);
    const MutationResult r = co_await task;
    *out = r;
}

QCoro::Task<MutationResult> BoardMutations::editIssue(EditIssueInput input)
{
    const MutationContext ctx = m_context;
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input, out]() { return self ? self->editIssueBody(ctx, input, out) : nothing(); };
    QCoro::Task<> task = run(m_states.edit, Network::Always, body, out);
    co_await task;
    co_return *out;
}

namespace {

// The edit as the queue records it, with GitHub's values (the cached card) as its base.
Change editChange(const MutationContext &ctx, const QString &itemId, EditTarget target, const QString &nodeId,
                  const EditFields &fields, const std::optional<Card> &base, bool uncertain)
{
    Change c;
    c.kind = ChangeKind::Edit;
    c.projectId = ctx.projectId;
    c.itemId = itemId;
    // With no cached card, the new title, if any, names the Change.
    c.cardTitle = base ? base->title : fields.title.value_or(QString());
    c.uncertain = uncertain;
    c.target = target;
    c.nodeId = nodeId;
    c.changes = fields;
    // Only the fields being changed get a base. The state gets one only when the cached state is
    // non-empty.
    if (base) {
        if (fields.title)
            c.base.title = base->title;
        if (fields.body)
            c.base.body = base->body;
        if (fields.state && base->state && !base->state->isEmpty())
            c.base.state = base->state;
    }
    return c;
}

} // namespace

QCoro::Task<> BoardMutations::editIssueBody(MutationContext ctx, EditIssueInput input,
                                            std::shared_ptr<MutationResult> out)
{
    const std::optional<Card> base = cachedCard(ctx.projectId, input.itemId);
    QPointer<QueryCache> cache = m_cache;
    const Builder build = [cache, ctx, input, base](bool uncertain) {
        return stampChange(
            editChange(ctx, input.itemId, EditTarget::Issue, input.issueId, input.fields, base, uncertain),
            nowOf(cache));
    };
    const Change change = build(false);
    const auto apply = [change](Card &c) { applyChange(c, change); };
    GitHubTransport *transport = m_transport;
    const Direct direct = [transport, cache, token = ctx.token, change]() {
        return sendNow(transport, cache, token, change);
    };
    QCoro::Task<MutationResult> task = optimistic(ctx.projectId, input.itemId, apply, direct, build);
    const MutationResult r = co_await task;
    *out = r;
}

QCoro::Task<MutationResult> BoardMutations::editDraft(EditDraftInput input)
{
    const MutationContext ctx = m_context;
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input, out]() { return self ? self->editDraftBody(ctx, input, out) : nothing(); };
    QCoro::Task<> task = run(m_states.edit, Network::Always, body, out);
    co_await task;
    co_return *out;
}

QCoro::Task<> BoardMutations::editDraftBody(MutationContext ctx, EditDraftInput input,
                                            std::shared_ptr<MutationResult> out)
{
    const std::optional<Card> base = cachedCard(ctx.projectId, input.itemId);
    // Draft edits carry no state change, so editChange never records a state base for them.
    const EditFields fields{input.title, input.body, std::nullopt};
    QPointer<QueryCache> cache = m_cache;
    const Builder build = [cache, ctx, input, fields, base](bool uncertain) {
        return stampChange(
            editChange(ctx, input.itemId, EditTarget::Draft, input.draftIssueId, fields, base, uncertain),
            nowOf(cache));
    };
    const Change change = build(false);
    const auto apply = [change](Card &c) { applyChange(c, change); };
    GitHubTransport *transport = m_transport;
    const Direct direct = [transport, cache, token = ctx.token, change]() {
        return sendNow(transport, cache, token, change);
    };
    QCoro::Task<MutationResult> task = optimistic(ctx.projectId, input.itemId, apply, direct, build);
    const MutationResult r = co_await task;
    *out = r;
}

QCoro::Task<MutationResult> BoardMutations::changeLabel(ChangeLabelInput input)
{
    const MutationContext ctx = m_context;
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input, out]() { return self ? self->labelBody(ctx, input, out) : nothing(); };
    QCoro::Task<> task = run(m_states.label, Network::Always, body, out);
    co_await task;
    co_return *out;
}

QCoro::Task<> BoardMutations::labelBody(MutationContext ctx, ChangeLabelInput input,
                                        std::shared_ptr<MutationResult> out)
{
    // The cached card only names the Change; a label change records no base value.
    const std::optional<Card> cached = cachedCard(ctx.projectId, input.itemId);
    QPointer<QueryCache> cache = m_cache;
    const Builder build = [cache, ctx, input, cached](bool uncertain) {
        Change c;
        c.kind = ChangeKind::Label;
        c.projectId = ctx.projectId;
        c.itemId = input.itemId;
        c.cardTitle = cached ? cached->title : QString();
        c.uncertain = uncertain;
        c.labelableId = input.labelableId;
        c.action = input.action;
        c.label = input.label;
        return stampChange(c, nowOf(cache));
    };
    const Change change = build(false);
    const auto apply = [change](Card &c) { applyChange(c, change); };
    GitHubTransport *transport = m_transport;
    const Direct direct = [transport, cache, token = ctx.token, change]() {
        return sendNow(transport, cache, token, change);
    };
    QCoro::Task<MutationResult> task = optimistic(ctx.projectId, input.itemId, apply, direct, build);
    const MutationResult r = co_await task;
    *out = r;
}

QCoro::Task<MutationResult> BoardMutations::addComment(AddCommentInput input)
{
    const MutationContext ctx = m_context;
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input, out]() { return self ? self->commentBody(ctx, input, out) : nothing(); };
    QCoro::Task<> task = run(m_states.comment, Network::Always, body, out);
    co_await task;
    co_return *out;
}

QCoro::Task<> BoardMutations::commentBody(MutationContext ctx, AddCommentInput input,
                                          std::shared_ptr<MutationResult> out)
{
    const std::optional<Card> cached = cachedCard(ctx.projectId, input.itemId);
    GitHubTransport *transport = m_transport;
    QPointer<QueryCache> cache = m_cache;
    const Builder build = [cache, ctx, input, cached](bool uncertain) {
        Change c;
        c.kind = ChangeKind::Comment;
        c.projectId = ctx.projectId;
        c.itemId = input.itemId;
        c.cardTitle = cached ? cached->title : QString();
        c.uncertain = uncertain;
        c.repoFullName = input.repoFullName;
        c.issueNumber = input.issueNumber;
        c.body = input.body;
        return stampChange(c, nowOf(cache));
    };
    // The Change is built inside the direct call, so its stamp is the time the send starts.
    const Direct direct = [transport, cache, ctx, build]() {
        return commentNow(transport, cache, ctx.token, build(false));
    };
    // Comments do not go through optimistic, because no card field shows a new comment before
    // GitHub's answer.
    QCoro::Task<MutationResult> task = sendOrQueue(input.itemId, direct, build);
    const MutationResult r = co_await task;
    *out = r;
    if (r.queued || !cache)
        co_return; // the card panel shows it as a pending comment; no cache changes
    const QJsonObject comment = r.comment;
    // The returned comment is appended to the cached thread, or starts a new one when the thread
    // was not loaded.
    cache->updateData(query_keys::issueComments(input.repoFullName, input.issueNumber),
                      [comment](const std::optional<QVariant> &old) {
                          QJsonArray comments = old ? old->value<QJsonArray>() : QJsonArray();
                          comments.append(comment);
                          return std::optional<QVariant>(QVariant::fromValue(comments));
                      });
    cache->invalidate(query_keys::projectItems(ctx.projectId)); // the card's comment count
}

QCoro::Task<MutationResult> BoardMutations::createCard(CreateCardInput input)
{
    const MutationContext ctx = m_context;
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input, out]() { return self ? self->createBody(ctx, input, out) : nothing(); };
    QCoro::Task<> task = run(m_states.create, Network::Always, body, out);
    co_await task;
    co_return *out;
}

QCoro::Task<> BoardMutations::createBody(MutationContext ctx, CreateCardInput input,
                                         std::shared_ptr<MutationResult> out)
{
    GitHubTransport *transport = m_transport;
    QPointer<QueryCache> cache = m_cache;
    // A draft GitHub made on an earlier try, whose Status it then refused, is finished rather
    // than made again.
    const QString halfMadeKey =
        ctx.projectId + QChar(0) + input.title + QChar(0) + input.body.value_or(QString());
    // A copy of any remembered item is taken, so a try that makes no draft leaves the stored one
    // untouched until the outcome below.
    auto made = std::make_shared<QJsonObject>(m_halfMadeDrafts.value(halfMadeKey));
    const Builder build = [cache, ctx, input, made](bool uncertain) {
        Change c;
        c.kind = ChangeKind::Create;
        c.projectId = ctx.projectId;
        // Each run of build makes a new local item id. The queued Change and the undo entry get
        // different ids.
        c.itemId = newLocalItemId();
        c.cardTitle = input.title;
        c.uncertain = uncertain;
        // A queued create that carries the made draft's id lets the queue finish that draft
        // instead of making another.
        if (!made->isEmpty())
            c.createdItemId = made->value(QLatin1String("id")).toString();
        c.title = input.title;
        c.body = input.body.value_or(QString());
        c.statusFieldId = input.statusFieldId;
        c.statusOptionId = input.statusOptionId;
        c.statusName = input.statusName;
        return stampChange(c, nowOf(cache));
    };
    const Direct direct = [transport, cache, ctx, build, made]() {
        return createNow(transport, cache, ctx.token, build(false), made);
    };
    QPointer<BoardMutations> self(this);
    MutationResult r;
    std::exception_ptr error;
    try {
        // An empty item id means no wait for other sends of the item and no check for queued
        // Changes for it.
        QCoro::Task<MutationResult> task = sendOrQueue(QString(), direct, build);
        r = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    if (self) {
        // The draft is remembered only when this try failed after GitHub made it. Success, a
        // queued result or a failure before making clears it.
        if (error && !made->isEmpty())
            self->m_halfMadeDrafts.insert(halfMadeKey, *made);
        else
            self->m_halfMadeDrafts.remove(halfMadeKey);
    }
    if (error) {
        // The draft GitHub did make is on the board, in the lane GitHub has it in.
        if (!made->isEmpty() && cache)
            cache->invalidate(query_keys::projectItems(ctx.projectId));
        std::rethrow_exception(error);
    }
    *out = r;
    // Without a card, cache or object, nothing is written. A queued card shows through the
    // overlay.
    if (r.queued || !r.card || !cache || !self)
        co_return; // a queued card shows through the overlay, in its lane
    const Card card = *r.card;
    cache->updateData(query_keys::projectItems(ctx.projectId), [card](const std::optional<QVariant> &old) {
        const CardList cards = old ? old->value<CardList>() : CardList();
        return std::optional<QVariant>(QVariant::fromValue(upsertCard(cards, card)));
    });
    // This task is not awaited, so the form can close while the refetches run.
    keepNewCardShown(ctx.projectId, card); // in the background; the form closes now
}

QCoro::Task<> BoardMutations::wait(qint64 ms)
{
    // The promise is finished by the cache clock's timer, which makes waits follow that clock. The
    // timer handle stays in the frame until the wait ends.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    ClockTimerHandle timer = m_cache->clock().schedule(ms, [promise] { promise->finish(); });
    co_await done;
}

QCoro::Task<> BoardMutations::keepNewCardShown(QString projectId, Card card)
{
    QPointer<BoardMutations> self(this);
    const QJsonArray key = query_keys::projectItems(projectId);
    // The pauses grow: with a step S, attempt 0 waits S, attempt 1 waits 2S, and so on. There is
    // no pause after the last attempt.
    for (int attempt = 0; attempt < kNewCardAttempts; ++attempt) {
        QPointer<QueryCache> cache = m_cache;
        if (!self || !cache)
            co_return;
        // The list's update count is read before and after the refetch, to tell whether the
        // refetch wrote data.
        const std::optional<QueryState> before = cache->state(key);
        QCoro::Task<> refetch = cache->refetch(key);
        co_await refetch;
        if (!self || !cache)
            co_return;
        const std::optional<QueryState> after = cache->state(key);
        // An unchanged count means the refetch stored no new data.
        if (before && after && before->dataUpdateCount == after->dataUpdateCount)
            cache->invalidate(key); // not shown: marked stale for the next time it is
        const std::optional<CardList> cards = cache->dataAs<CardList>(key);
        const bool listed = cards && std::any_of(cards->cbegin(), cards->cend(),
                                                 [&card](const Card &c) { return c.itemId == card.itemId; });
        if (listed) {
            Q_EMIT newCardSettled(card.itemId, true);
            co_return;
        }
        // GitHub's answer did not list the card yet, so it is written back in. The board keeps
        // showing it until the next attempt.
        cache->updateData(key, [card](const std::optional<QVariant> &old) {
            const CardList current = old ? old->value<CardList>() : CardList();
            return std::optional<QVariant>(QVariant::fromValue(upsertCard(current, card)));
        });
        if (attempt < kNewCardAttempts - 1) {
            QCoro::Task<> pause = wait(kNewCardRefetchStepMs * (attempt + 1));
            co_await pause;
        }
    }
    // Emitted as false only after every attempt failed to find the card.
    if (self)
        Q_EMIT newCardSettled(card.itemId, false);
}

void BoardMutations::requestSync()
{
    // Forwards to the scheduler when one is set; otherwise it does nothing.
    if (m_scheduler)
        m_scheduler->requestSync();
}

} // namespace quorvel
