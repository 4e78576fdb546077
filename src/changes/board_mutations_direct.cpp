// The mutations that are never queued: they go straight to GitHub, and wait while offline.
#include "board/board_queries.h"
#include "board/query_cache.h"
#include "changes/board_mutations.h"
#include "changes/change_queue.h"
#include "changes/mutation_cards.h"
#include "changes/sync_api.h"
#include "github/errors.h"
#include "github/graphql_operations.h"
#include "github/rest_operations.h"

#include <QDateTime>

namespace quorvel {

namespace {

QCoro::Task<> nothingToDo()
{
    co_return;
}

// The card as GitHub has it now, or nothing when the item is no longer on the board. Asked after
// an edit whose connection dropped: GitHub may have applied it before the answer was lost, and
// these edits cannot be sent twice (a second conversion or delete is refused).
QCoro::Task<std::optional<Card>> cardOnGitHub(GitHubTransport *transport, QPointer<QueryCache> cache,
                                              QString token, QString projectId, QString itemId)
{
    GitHubSyncApi api(transport, cache, token);
    const CardList cards = co_await api.fetchCards(projectId);
    for (const Card &card : cards) {
        if (card.itemId == itemId)
            co_return card;
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<MutationResult> BoardMutations::deleteCard(DeleteCardInput input)
{
    auto out = std::make_shared<MutationResult>();
    if (isLocalItemId(input.itemId)) {
        // A card made offline exists only in the queue: discarding its Changes deletes it.
        const quint64 call = m_states.remove->begin(false);
        if (m_queue) {
            for (const Change &c : m_queue->getOps()) {
                if (c.itemId == input.itemId)
                    m_queue->remove(c.id);
            }
        }
        m_states.remove->succeed(call, false);
        co_return *out;
    }
    const MutationContext ctx = m_context;
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input, out]() {
        return self ? self->deleteBody(ctx, input, out) : nothingToDo();
    };
    QCoro::Task<> task = run(m_states.remove, Network::OnlineOnly, body, out);
    co_await task;
    co_return *out;
}

QCoro::Task<> BoardMutations::deleteBody(MutationContext ctx, DeleteCardInput input,
                                         std::shared_ptr<MutationResult> out)
{
    QPointer<QueryCache> cache = m_cache;
    const QJsonArray key = query_keys::projectItems(ctx.projectId);
    std::optional<QVariant> previous;
    std::optional<int> written; // the board's write count once the card left it
    if (cache) {
        cache->cancel(key);
        previous = cache->data(key);
        if (previous) {
            CardList cards = previous->value<CardList>();
            cards.removeIf([&input](const Card &c) { return c.itemId == input.itemId; });
            cache->setData(key, QVariant::fromValue(cards));
            written = cache->state(key)->dataUpdateCount;
        }
    }
    GitHubTransport *transport = m_transport;
    std::exception_ptr error;
    bool issueDeleted = false;
    try {
        if (input.type == QLatin1String("ISSUE") && input.issueNodeId) {
            // The issue goes first; if GitHub refuses, the card still leaves the board.
            std::exception_ptr issueError;
            try {
                const QJsonObject deleted = co_await deleteIssue(transport, *input.issueNodeId, ctx.token);
                Q_UNUSED(deleted);
                issueDeleted = true;
            } catch (...) {
                issueError = std::current_exception();
            }
            // GitHub takes a deleted issue's item off the board: an item gone means it was done.
            if (issueError && isNetworkError(issueError)) {
                const std::optional<Card> left =
                    co_await cardOnGitHub(transport, cache, ctx.token, ctx.projectId, input.itemId);
                issueDeleted = !left.has_value();
            }
            // The card still leaves the board, as the user chose; the issue stays, and they are
            // told why rather than shown a delete that did not happen.
            if (!issueDeleted && issueError)
                out->issueKept = describeChangeFailure(issueError);
        }
        if (!issueDeleted) {
            const QJsonObject removed =
                co_await deleteProjectItem(transport, ctx.projectId, input.itemId, ctx.token);
            Q_UNUSED(removed);
        }
    } catch (...) {
        // GitHub takes a deleted issue's items off its boards itself, so the item may be gone
        // already: the card is deleted either way.
        if (!issueDeleted)
            error = std::current_exception();
    }
    if (cache) {
        // The board before comes back only while nothing wrote it since (a newer copy from GitHub
        // still has the card).
        if (error && previous && written && cache->state(key) &&
            cache->state(key)->dataUpdateCount == *written)
            cache->setData(key, *previous);
        cache->invalidate(key);
    }
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<MutationResult> BoardMutations::convertDraft(ConvertDraftInput input)
{
    const MutationContext ctx = m_context;
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input, out]() {
        return self ? self->convertBody(ctx, input, out) : nothingToDo();
    };
    QCoro::Task<> task = run(m_states.convert, Network::OnlineOnly, body, out);
    co_await task;
    co_return *out;
}

QCoro::Task<> BoardMutations::convertBody(MutationContext ctx, ConvertDraftInput input,
                                          std::shared_ptr<MutationResult> out)
{
    QPointer<QueryCache> cache = m_cache;
    const QJsonArray key = query_keys::projectItems(ctx.projectId);
    if (cache)
        cache->cancel(key);
    const Card draft = cachedCard(ctx.projectId, input.itemId).value_or(Card{});
    GitHubTransport *transport = m_transport;
    std::exception_ptr error;
    try {
        std::optional<Card> converted;
        std::exception_ptr sendError;
        try {
            const QJsonObject data =
                co_await convertDraftIssue(transport, input.itemId, input.repositoryId, ctx.token);
            const QJsonObject item = data.value(QLatin1String("convertProjectV2DraftIssueItemToIssue"))
                                         .toObject()
                                         .value(QLatin1String("item"))
                                         .toObject();
            const qint64 now = cache ? cache->clock().now() : QDateTime::currentMSecsSinceEpoch();
            converted = cardFromConvertedIssue(
                item, draft, QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODateWithMs));
        } catch (...) {
            sendError = std::current_exception();
        }
        if (sendError) {
            if (!isNetworkError(sendError))
                std::rethrow_exception(sendError);
            // The item keeps its id when GitHub converts it; an issue there means it was done.
            const std::optional<Card> now =
                co_await cardOnGitHub(transport, cache, ctx.token, ctx.projectId, input.itemId);
            if (!now || now->type != QLatin1String("ISSUE"))
                std::rethrow_exception(sendError);
            converted = now;
        }
        const Card issue = *converted;
        out->card = issue;
        if (cache) {
            const QString draftId = input.itemId;
            cache->updateData(
                key, [draftId, issue](const std::optional<QVariant> &old) -> std::optional<QVariant> {
                    if (!old)
                        return std::nullopt;
                    CardList cards = old->value<CardList>();
                    for (Card &c : cards) {
                        if (c.itemId == draftId)
                            c = issue;
                    }
                    return QVariant::fromValue(cards);
                });
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Nothing was written before GitHub answered, so a failure has nothing to take back; what
    // others wrote meanwhile stays.
    if (cache)
        cache->invalidate(key);
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<MutationResult> BoardMutations::editComment(EditCommentInput input)
{
    const MutationContext ctx = m_context;
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input, out]() {
        return self ? self->editCommentBody(ctx, input, out) : nothingToDo();
    };
    QCoro::Task<> task = run(m_states.editComment, Network::OnlineOnly, body, out);
    co_await task;
    co_return *out;
}

QCoro::Task<> BoardMutations::editCommentBody(MutationContext ctx, EditCommentInput input,
                                              std::shared_ptr<MutationResult> out)
{
    QPointer<QueryCache> cache = m_cache;
    const QJsonObject edited =
        co_await editIssueComment(m_transport, input.repoFullName, input.commentId, input.body, ctx.token);
    out->comment = edited;
    if (!cache)
        co_return;
    const qint64 id = qint64(edited.value(QLatin1String("id")).toDouble());
    cache->updateData(query_keys::issueComments(input.repoFullName, input.issueNumber),
                      [id, edited](const std::optional<QVariant> &old) -> std::optional<QVariant> {
                          if (!old)
                              return std::nullopt;
                          QJsonArray comments = old->value<QJsonArray>();
                          for (qsizetype i = 0; i < comments.size(); ++i) {
                              if (qint64(comments.at(i).toObject().value(QLatin1String("id")).toDouble()) ==
                                  id)
                                  comments.replace(i, edited);
                          }
                          return QVariant::fromValue(comments);
                      });
}

QCoro::Task<MutationResult> BoardMutations::deleteComment(DeleteCommentInput input)
{
    const MutationContext ctx = m_context;
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input]() { return self ? self->deleteCommentBody(ctx, input) : nothingToDo(); };
    QCoro::Task<> task = run(m_states.deleteComment, Network::OnlineOnly, body, out);
    co_await task;
    co_return *out;
}

QCoro::Task<> BoardMutations::deleteCommentBody(MutationContext ctx, DeleteCommentInput input)
{
    QPointer<QueryCache> cache = m_cache;
    QCoro::Task<> call = deleteIssueComment(m_transport, input.repoFullName, input.commentId, ctx.token);
    co_await call;
    if (!cache)
        co_return;
    const qint64 id = input.commentId;
    cache->updateData(query_keys::issueComments(input.repoFullName, input.issueNumber),
                      [id](const std::optional<QVariant> &old) -> std::optional<QVariant> {
                          if (!old)
                              return std::nullopt;
                          QJsonArray comments = old->value<QJsonArray>();
                          for (qsizetype i = comments.size() - 1; i >= 0; --i) {
                              if (qint64(comments.at(i).toObject().value(QLatin1String("id")).toDouble()) ==
                                  id)
                                  comments.removeAt(i);
                          }
                          return QVariant::fromValue(comments);
                      });
    cache->invalidate(query_keys::projectItems(ctx.projectId));
}

QCoro::Task<MutationResult> BoardMutations::previewMarkdown(PreviewMarkdownInput input)
{
    const MutationContext ctx = m_context;
    auto out = std::make_shared<MutationResult>();
    QPointer<BoardMutations> self(this);
    Body body = [self, ctx, input, out]() {
        return self ? self->previewBody(ctx, input, out) : nothingToDo();
    };
    QCoro::Task<> task = run(m_states.preview, Network::OnlineOnly, body, out);
    co_await task;
    co_return *out;
}

QCoro::Task<> BoardMutations::previewBody(MutationContext ctx, PreviewMarkdownInput input,
                                          std::shared_ptr<MutationResult> out)
{
    const QString html = co_await renderMarkdown(m_transport, input.text, input.context, ctx.token);
    out->html = html;
}

} // namespace quorvel
