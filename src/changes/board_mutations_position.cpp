// A card's place within its lane: the cached board shows it at once, then GitHub gets it or the
// queue records it, like a move.
#include "board/board_queries.h"
#include "board/query_cache.h"
#include "changes/board_mutations.h"
#include "changes/change_queue.h"
#include "changes/change_rules.h"
#include "changes/sync_api.h"
#include "shell/demo_token.h"

namespace quorvel {

namespace {

qsizetype indexOf(const CardList &cards, const QString &itemId)
{
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (cards.at(i).itemId == itemId)
            return i;
    }
    return -1;
}

QCoro::Task<MutationResult> sendPosition(GitHubTransport *transport, QPointer<QueryCache> cache,
                                         QString token, PositionCardInput input, QString projectId)
{
    GitHubSyncApi api(transport, cache, std::move(token));
    QCoro::Task<> sending = api.setPosition(projectId, input.itemId, input.afterId);
    co_await sending;
    co_return MutationResult{};
}

QCoro::Task<> noPosition()
{
    co_return;
}

} // namespace

QCoro::Task<MutationResult> BoardMutations::positionCard(PositionCardInput input)
{
    const MutationContext ctx = m_context;
    // The demo board keeps its own order; a card made offline has no place on GitHub yet.
    if (ctx.token == QLatin1String(kDemoToken) || isLocalItemId(input.itemId) || isLocalItemId(input.afterId))
        co_return MutationResult{};
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input, out]() {
        return self ? self->positionBody(ctx, input, out) : noPosition();
    };
    QCoro::Task<> task = run(m_states.move, Network::Always, body, out);
    co_await task;
    co_return *out;
}

QCoro::Task<> BoardMutations::positionBody(MutationContext ctx, PositionCardInput input,
                                           std::shared_ptr<MutationResult> out)
{
    QPointer<BoardMutations> self(this);
    QPointer<QueryCache> cache = m_cache;
    const QueryKey key = query_keys::projectItems(ctx.projectId);
    // The base is GitHub's order as last loaded: the card before this one then.
    std::optional<QString> baseAfter;
    QString title;
    if (cache) {
        if (const std::optional<CardList> cards = cache->dataAs<CardList>(key)) {
            const qsizetype at = indexOf(*cards, input.itemId);
            if (at >= 0) {
                baseAfter = at > 0 ? cards->at(at - 1).itemId : QString();
                title = cards->at(at).title;
            }
        }
    }
    const Builder build = [cache, ctx, input, baseAfter, title](bool uncertain) {
        Change c;
        c.kind = ChangeKind::Position;
        c.projectId = ctx.projectId;
        c.itemId = input.itemId;
        c.cardTitle = title;
        c.uncertain = uncertain;
        c.afterId = input.afterId;
        c.baseAfterId = baseAfter;
        return stampChange(c, cache ? cache->clock().now() : 0);
    };
    GitHubTransport *transport = m_transport;
    const Direct direct = [transport, cache, token = ctx.token, input, projectId = ctx.projectId]() {
        return sendPosition(transport, cache, token, input, projectId);
    };

    std::optional<QVariant> previous;
    std::optional<int> written; // the board's write count after the new place went in
    if (cache) {
        // An answer that predates the new place must not overwrite it.
        cache->cancel(key);
        previous = cache->data(key);
        if (const std::optional<CardList> cards = cache->dataAs<CardList>(key)) {
            CardList placed = *cards;
            const qsizetype from = indexOf(placed, input.itemId);
            if (from >= 0 && placeAfter(placed, from, input.afterId)) {
                cache->setData(key, QVariant::fromValue(placed));
                written = cache->state(key)->dataUpdateCount;
            }
        }
    }
    MutationResult result;
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> send = sendOrQueue(input.itemId, direct, build);
        const MutationResult r = co_await send;
        result = r;
    } catch (...) {
        error = std::current_exception();
    }
    if (cache) {
        // Queued: the overlay of pending Changes shows the place; the cached board keeps GitHub's.
        // The order before goes back only while nothing wrote the board since: a drain's or a
        // refresh's copy written while this was on the wire is GitHub's newer state.
        if ((result.queued || error) && previous && written && cache->state(key) &&
            cache->state(key)->dataUpdateCount == *written)
            cache->setData(key, *previous);
        if (!result.queued)
            cache->invalidate(key);
    }
    if (error)
        std::rethrow_exception(error);
    // The place it left, for the undo history.
    if (self)
        Q_EMIT self->applied(build(false));
    *out = result;
}

} // namespace quorvel
