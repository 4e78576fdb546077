/*
 * Implements the replay operations against GitHub by passing the stored token and transport to
 * request helpers. Mutation replies are discarded except where a caller needs them: the new
 * comment record and the created draft's ids. fetchCards reads the board's columns from the query
 * cache when present and downloads them otherwise. It then downloads the items and writes them
 * back into the cache. boardVersion exposes the cache's write count for that board, so a caller
 * can compare it before and after. The base class's setPosition and deleteComment fail with an
 * error, so an implementation that does not override them reports those changes as failures.
 */
#include "changes/sync_api.h"

#include "board/board_queries.h"
#include "board/query_cache.h"
#include "github/errors.h"
#include "github/graphql_operations.h"
#include "github/rest_operations.h"

namespace quorvel {

GitHubSyncApi::GitHubSyncApi(GitHubTransport *transport, QueryCache *cache, QString token)
    : m_transport(transport), m_cache(cache), m_token(std::move(token))
{}

QCoro::Task<CardList> GitHubSyncApi::fetchCards(QString projectId)
{
    // The status field id is needed to read each card's lane. A cached column set avoids one
    // request, and a missing cache (the QPointer reads null once it is deleted) simply fetches.
    std::optional<ProjectColumns> columns;
    if (m_cache)
        columns = m_cache->dataAs<ProjectColumns>(query_keys::projectColumns(projectId));
    if (!columns) {
        QCoro::Task<ProjectColumns> fetching = fetchColumnsOfProject(m_transport, projectId, m_token);
        columns = co_await fetching;
    }
    // A project without a status field passes an empty id.
    const QString statusFieldId = columns->statusField ? columns->statusField->id : QString();
    QCoro::Task<CardList> fetching = fetchCardsOfProject(m_transport, projectId, m_token, statusFieldId);
    const CardList cards = co_await fetching;
    // Keeps the cached board equal to what replay just read.
    if (m_cache)
        m_cache->setData(query_keys::projectItems(projectId), QVariant::fromValue(cards));
    co_return cards;
}

int GitHubSyncApi::boardVersion(const QString &projectId) const
{
    // -1 for both "no cache" and "board never cached", so a caller cannot mistake either case for
    // an unchanged board.
    if (!m_cache)
        return -1;
    const std::optional<QueryState> state = m_cache->state(query_keys::projectItems(projectId));
    return state ? state->dataUpdateCount : -1;
}

QCoro::Task<QJsonArray> GitHubSyncApi::fetchComments(QString repoFullName, int issueNumber)
{
    const QJsonArray comments = co_await fetchIssueComments(m_transport, repoFullName, issueNumber, m_token);
    co_return comments;
}

QCoro::Task<> GitHubSyncApi::setStatus(QString projectId, QString itemId, QString fieldId, QString optionId)
{
    const QJsonObject data =
        co_await updateItemStatus(m_transport, projectId, itemId, fieldId, optionId, m_token);
    Q_UNUSED(data);
}

QCoro::Task<> GitHubSyncApi::updateIssue(QString nodeId, EditFields fields)
{
    // Only the title, body and state of the requested fields are carried into the request.
    const IssueEdit edit{fields.title, fields.body, fields.state};
    const QJsonObject data = co_await quorvel::updateIssue(m_transport, nodeId, edit, m_token);
    Q_UNUSED(data);
}

QCoro::Task<> GitHubSyncApi::updateDraft(QString nodeId, EditFields fields)
{
    const DraftIssueEdit edit{fields.title, fields.body};
    const QJsonObject data = co_await updateDraftIssue(m_transport, nodeId, edit, m_token);
    Q_UNUSED(data);
}

QCoro::Task<> GitHubSyncApi::addLabel(QString labelableId, QString labelId)
{
    const QStringList labelIds{labelId};
    const QJsonObject data = co_await addLabels(m_transport, labelableId, labelIds, m_token);
    Q_UNUSED(data);
}

QCoro::Task<> GitHubSyncApi::removeLabel(QString labelableId, QString labelId)
{
    const QStringList labelIds{labelId};
    const QJsonObject data = co_await removeLabels(m_transport, labelableId, labelIds, m_token);
    Q_UNUSED(data);
}

QCoro::Task<QJsonObject> GitHubSyncApi::addComment(QString repoFullName, int issueNumber, QString body)
{
    QCoro::Task<QJsonObject> posting = addIssueComment(m_transport, repoFullName, issueNumber, body, m_token);
    const QJsonObject comment = co_await posting;
    co_return comment;
}

QCoro::Task<CreatedDraft> GitHubSyncApi::addDraft(QString projectId, QString title, QString body)
{
    const QJsonObject data = co_await addDraftIssue(m_transport, projectId, title, body, m_token);
    // Missing keys along this path give empty objects, so itemId and contentId come out as empty
    // strings rather than failing.
    const QJsonObject item = data.value(QLatin1String("addProjectV2DraftIssue"))
                                 .toObject()
                                 .value(QLatin1String("projectItem"))
                                 .toObject();
    CreatedDraft created{
        item.value(QLatin1String("id")).toString(),
        item.value(QLatin1String("content")).toObject().value(QLatin1String("id")).toString(), item};
    co_return created;
}

// The co_return makes this a coroutine, so the error is raised when the task is awaited, not when
// it is called; status 0 marks it as not coming from GitHub.
QCoro::Task<> SyncApi::setPosition(QString projectId, QString itemId, QString afterId)
{
    Q_UNUSED(projectId);
    Q_UNUSED(itemId);
    Q_UNUSED(afterId);
    throw GitHubApiError(0, QStringLiteral("Unknown change"));
    co_return;
}

QCoro::Task<> GitHubSyncApi::setPosition(QString projectId, QString itemId, QString afterId)
{
    // An empty afterId becomes no anchor, which places the item first.
    const std::optional<QString> after = afterId.isEmpty() ? std::nullopt : std::optional<QString>(afterId);
    const QJsonObject data = co_await updateItemPosition(m_transport, projectId, itemId, after, m_token);
    Q_UNUSED(data);
}

QCoro::Task<> SyncApi::deleteComment(QString repoFullName, qint64 commentId)
{
    Q_UNUSED(repoFullName);
    Q_UNUSED(commentId);
    throw GitHubApiError(0, QStringLiteral("Unknown change"));
    co_return;
}

// Deletes by REST comment id within the given repository.
QCoro::Task<> GitHubSyncApi::deleteComment(QString repoFullName, qint64 commentId)
{
    QCoro::Task<> deleting = deleteIssueComment(m_transport, repoFullName, commentId, m_token);
    co_await deleting;
}

} // namespace quorvel
