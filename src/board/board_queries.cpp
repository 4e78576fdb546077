/*
 * Describes each query the board views use as a QuerySpec, made of a cache key, a loader and an
 * enabled flag, built by BoardQueries from the transport and a token getter. The keys in
 * query_keys hold the query's kind and arguments, so two specs with equal arguments share one
 * cache entry. Loaders are coroutines that fetch through the GitHub operations, map the answer to
 * board records and wrap them in a QVariant. A spec is enabled only when there is a token and its
 * arguments are present, which is how the cards wait for the lanes' Status field id.
 */
#include "board/board_queries.h"

#include "board/board_json.h"
#include "board/board_list.h"
#include "board/board_rules.h"
#include "board/query_kinds.h"
#include "github/graphql_operations.h"
#include "github/rest_operations.h"

namespace quorvel {

namespace query_keys {

QueryKey boards()
{
    return QueryKey{QLatin1String(query_kind::kBoards)};
}

QueryKey repos()
{
    return QueryKey{QLatin1String(query_kind::kRepos)};
}

QueryKey repo(const QString &fullName)
{
    // Lowercased so that Owner/Repo and owner/repo share one cache entry.
    return QueryKey{QLatin1String(query_kind::kRepo), fullName.toLower()};
}

QueryKey projectColumns(const QString &projectId)
{
    return QueryKey{QLatin1String(query_kind::kProjectColumns), projectId};
}

QueryKey projectItems(const QString &projectId)
{
    return QueryKey{QLatin1String(query_kind::kProjectItems), projectId};
}

QueryKey repoLabels(const QString &owner, const QString &name)
{
    return QueryKey{QLatin1String(query_kind::kRepoLabels), owner, name};
}

QueryKey labels(const QString &owner, const QString &name)
{
    return QueryKey{QLatin1String(query_kind::kLabels), owner, name};
}

QueryKey issueComments(const QString &fullName, std::optional<int> number)
{
    // An absent number gets a null key, distinct from 0, although the loader is then given 0.
    return QueryKey{QLatin1String(query_kind::kIssueComments), fullName,
                    number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null)};
}

} // namespace query_keys

ProjectColumns projectColumnsFromAnswer(const ProjectFieldsAnswer &answer)
{
    ProjectColumns columns;
    // Fields that are not objects are skipped.
    for (const QJsonValue &field : answer.fields) {
        if (field.isObject())
            columns.fields.append(projectFieldFromJson(field));
    }
    if (answer.statusField.isObject())
        columns.statusField = projectFieldFromJson(answer.statusField);
    return columns;
}

QCoro::Task<ProjectColumns> fetchColumnsOfProject(GitHubTransport *transport, QString projectId,
                                                  QString token)
{
    QCoro::Task<ProjectFieldsAnswer> fetching = fetchProjectColumns(transport, projectId, token);
    const ProjectFieldsAnswer answer = co_await fetching;
    co_return projectColumnsFromAnswer(answer);
}

QCoro::Task<CardList> fetchCardsOfProject(GitHubTransport *transport, QString projectId, QString token,
                                          QString statusFieldId)
{
    QCoro::Task<QJsonArray> fetching = fetchAllProjectItems(transport, projectId, token);
    const QJsonArray items = co_await fetching;
    co_return projectItemsToCards(items, statusFieldId);
}

namespace {

// Each loader below takes its arguments by value and reads the token when it starts.

QCoro::Task<QVariant> loadBoards(GitHubTransport *transport, QString token,
                                 std::function<QList<Board>(QString token)> remembered)
{
    QCoro::Task<BoardListAnswer> fetching = fetchBoardList(transport, token);
    const BoardListAnswer answer = co_await fetching;
    BoardList list = boardListFromAnswer(answer);
    // When no remembered-board reader is set, GitHub's list is used as it came; otherwise the
    // reader gets the same token the fetch used.
    if (remembered)
        list = withRememberedBoards(std::move(list), remembered(token));
    co_return QVariant::fromValue(list);
}

QCoro::Task<QVariant> loadRepos(GitHubTransport *transport, QString token)
{
    QCoro::Task<QJsonArray> fetching = fetchUserRepos(transport, token);
    const QJsonArray repos = co_await fetching;
    co_return QVariant(repos);
}

QCoro::Task<QVariant> loadRepo(GitHubTransport *transport, QString fullName, QString token)
{
    QCoro::Task<QJsonObject> fetching = fetchRepo(transport, fullName, token);
    const QJsonObject repo = co_await fetching;
    co_return QVariant(repo);
}

QCoro::Task<QVariant> loadColumns(GitHubTransport *transport, QString projectId, QString token)
{
    QCoro::Task<ProjectColumns> fetching = fetchColumnsOfProject(transport, projectId, token);
    const ProjectColumns columns = co_await fetching;
    co_return QVariant::fromValue(columns);
}

QCoro::Task<QVariant> loadItems(GitHubTransport *transport, QString projectId, QString token,
                                QString statusFieldId)
{
    QCoro::Task<CardList> fetching = fetchCardsOfProject(transport, projectId, token, statusFieldId);
    const CardList cards = co_await fetching;
    co_return QVariant::fromValue(cards);
}

QCoro::Task<QVariant> loadRepoLabels(GitHubTransport *transport, QString owner, QString name, QString token)
{
    QCoro::Task<QJsonArray> fetching = fetchRepoLabels(transport, owner, name, token);
    const QJsonArray nodes = co_await fetching;
    co_return QVariant::fromValue(labelListFromJson(nodes));
}

QCoro::Task<QVariant> loadLabels(GitHubTransport *transport, QString fullName, QString token)
{
    QCoro::Task<QJsonArray> fetching = fetchLabels(transport, fullName, token);
    const QJsonArray labels = co_await fetching;
    co_return QVariant(labels);
}

QCoro::Task<QVariant> loadComments(GitHubTransport *transport, QString fullName, int number, QString token)
{
    QCoro::Task<QJsonArray> fetching = fetchIssueComments(transport, fullName, number, token);
    const QJsonArray comments = co_await fetching;
    co_return QVariant(comments);
}

} // namespace

BoardQueries::BoardQueries(GitHubTransport *transport, std::function<QString()> token)
    : m_transport(transport), m_token(std::move(token))
{}

bool BoardQueries::hasToken() const
{
    // False when the getter is unset or gives empty text, which disables every spec.
    return m_token && !m_token().isEmpty();
}

QuerySpec BoardQueries::boards() const
{
    return {query_keys::boards(),
            [t = m_transport, token = m_token, remembered = m_remembered] {
                return loadBoards(t, token(), remembered);
            },
            hasToken()};
}

QuerySpec BoardQueries::repos() const
{
    return {query_keys::repos(), [t = m_transport, token = m_token] { return loadRepos(t, token()); },
            hasToken()};
}

QuerySpec BoardQueries::repo(const std::optional<QString> &fetchAlone) const
{
    // nullopt becomes empty text, which gives a disabled spec whose key holds an empty name.
    const QString fullName = fetchAlone.value_or(QString());
    return {query_keys::repo(fullName),
            [t = m_transport, token = m_token, fullName] { return loadRepo(t, fullName, token()); },
            hasToken() && !fullName.isEmpty()};
}

QuerySpec BoardQueries::projectColumns(const std::optional<QString> &projectId) const
{
    const QString id = projectId.value_or(QString());
    return {query_keys::projectColumns(id),
            [t = m_transport, token = m_token, id] { return loadColumns(t, id, token()); },
            hasToken() && !id.isEmpty()};
}

QuerySpec BoardQueries::projectItems(const std::optional<QString> &projectId,
                                     const std::optional<ProjectColumns> &columns) const
{
    const QString id = projectId.value_or(QString());
    // The Status field id is empty until the lanes have loaded with a Status field, which keeps
    // the spec disabled; the key holds only the project id, so cached cards are found before the
    // lanes arrive.
    const QString statusFieldId = columns && columns->statusField ? columns->statusField->id : QString();
    return {query_keys::projectItems(id),
            [t = m_transport, token = m_token, id, statusFieldId] {
                return loadItems(t, id, token(), statusFieldId);
            },
            hasToken() && !id.isEmpty() && !statusFieldId.isEmpty()};
}

QuerySpec BoardQueries::repoLabels(const QString &owner, const QString &name) const
{
    return {
        query_keys::repoLabels(owner, name),
        [t = m_transport, token = m_token, owner, name] { return loadRepoLabels(t, owner, name, token()); },
        hasToken() && !owner.isEmpty() && !name.isEmpty()};
}

QuerySpec BoardQueries::labels(const QString &owner, const QString &name) const
{
    // Unlike repoLabels, the label list is fetched by the full name, joined here as owner/name;
    // the key still holds the two parts.
    const QString fullName = owner + QLatin1Char('/') + name;
    return {query_keys::labels(owner, name),
            [t = m_transport, token = m_token, fullName] { return loadLabels(t, fullName, token()); },
            hasToken() && !owner.isEmpty() && !name.isEmpty()};
}

QuerySpec BoardQueries::issueComments(const QString &fullName, std::optional<int> number) const
{
    // An absent number passes 0 to the loader, but the spec is then disabled and does not load.
    const int n = number.value_or(0);
    return {query_keys::issueComments(fullName, number),
            [t = m_transport, token = m_token, fullName, n] { return loadComments(t, fullName, n, token()); },
            hasToken() && !fullName.isEmpty() && number.has_value()};
}

} // namespace quorvel
