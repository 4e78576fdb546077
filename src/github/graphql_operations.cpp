/*
 * Builds the variables for each GitHub GraphQL operation, sends it through
 * GitHubTransport::graphqlRequest and picks out the part of the answer the caller needs. Every
 * paged query follows one loop: the first request sends a null cursor, readPage takes the nodes
 * and pageInfo, the nodes are appended, and the loop repeats with endCursor until hasNextPage is
 * false. valueAt walks the answer object by key. A missing or null level therefore gives empty
 * arrays and strings instead of failing. Mutations hand back the answer's data untouched.
 */
#include "graphql_operations.h"

#include "github/transport.h"

namespace quorvel {

// Each step calls toObject, so a missing key or a non-object part of the path turns every later
// lookup into undefined. For example, {"viewer": null} with path viewer, login gives undefined,
// and toString on that gives an empty string. An empty path returns the value unchanged.
QJsonValue valueAt(const QJsonValue &value, std::initializer_list<const char *> path)
{
    QJsonValue current = value;
    for (const char *key : path)
        current = current.toObject().value(QLatin1String(key));
    return current;
}

namespace {

// One page of a paged connection: its nodes, and the cursor of the next page when there is one.
struct Page {
    QJsonArray nodes;
    std::optional<QString> next;
};

// A missing or null connection gives empty nodes and no next cursor, which ends any paging loop
// after that page.
Page readPage(const QJsonValue &connection)
{
    Page page;
    page.nodes = connection.toObject().value(QLatin1String("nodes")).toArray();
    const QJsonObject info = connection.toObject().value(QLatin1String("pageInfo")).toObject();
    if (info.value(QLatin1String("hasNextPage")).toBool())
        page.next = info.value(QLatin1String("endCursor")).toString();
    return page;
}

QJsonValue cursorValue(const std::optional<QString> &after)
{
    // The first page sends `after` as an explicit JSON null rather than leaving the key out, so
    // every page of a query carries the same set of variables.
    return after ? QJsonValue(*after) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Two passes let a field named "Status" win even when another single-select field comes before it.
// For example, [Priority SINGLE_SELECT, Status SINGLE_SELECT] gives Status. [Size NUMBER, Priority
// SINGLE_SELECT] gives Priority, and an empty array gives null.
QJsonValue chooseStatusField(const QJsonArray &fields)
{
    auto isSingleSelect = [](const QJsonValue &field) {
        // dataType is compared exactly and case matters, unlike the name check below.
        return field.toObject().value(QLatin1String("dataType")).toString() == u"SINGLE_SELECT";
    };
    for (const QJsonValue &field : fields) {
        // The name is lowered and then compared whole, so "Status " with a trailing space or
        // "Status field" falls through to the second pass.
        if (isSingleSelect(field) &&
            field.toObject().value(QLatin1String("name")).toString().toLower() == u"status")
            return field;
    }
    for (const QJsonValue &field : fields) {
        if (isSingleSelect(field))
            return field;
    }
    return QJsonValue(QJsonValue::Null);
}

// issueId is always present. Each optional member is inserted only when it holds a value, so an
// edit with only a title gives {issueId, title}. An empty string that is given is still sent.
QJsonObject updateIssueVariables(const QString &issueId, const IssueEdit &edit)
{
    QJsonObject variables{{QStringLiteral("issueId"), issueId}};
    if (edit.title)
        variables.insert(QLatin1String("title"), *edit.title);
    if (edit.body)
        variables.insert(QLatin1String("body"), *edit.body);
    if (edit.state)
        variables.insert(QLatin1String("state"), *edit.state);
    return variables;
}

// Same rule as updateIssueVariables, keyed by draftIssueId and with no state member.
QJsonObject updateDraftIssueVariables(const QString &draftIssueId, const DraftIssueEdit &edit)
{
    QJsonObject variables{{QStringLiteral("draftIssueId"), draftIssueId}};
    if (edit.title)
        variables.insert(QLatin1String("title"), *edit.title);
    if (edit.body)
        variables.insert(QLatin1String("body"), *edit.body);
    return variables;
}

// The viewer's own boards are paged to their end before any organisation is asked for, so the
// organisation boards are only fetched once the viewer's list has finished.
QCoro::Task<BoardListAnswer> fetchBoardList(GitHubTransport *transport, QString token)
{
    BoardListAnswer answer;
    std::optional<QString> after;
    for (;;) {
        const QJsonObject variables{{QStringLiteral("after"), cursorValue(after)}};
        const QString document = gql::listViewerBoards();
        const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
        // Overwritten on every page, so the login kept is the one from the last page read.
        answer.viewerLogin = valueAt(data, {"viewer", "login"}).toString();
        const Page page = readPage(valueAt(data, {"viewer", "projectsV2"}));
        for (const QJsonValue &node : page.nodes)
            answer.projects.append(node);
        if (!page.next)
            break;
        after = page.next;
    }
    // Organisations that refuse the token come back as entries in refused, not as a failure, and
    // are copied into the answer beside the readable ones.
    QCoro::Task<OrganizationBoards> fetchingOrganizations = fetchOrganizationBoards(transport, token);
    const OrganizationBoards organizations = co_await fetchingOrganizations;
    answer.organizations = organizations.organizations;
    answer.refused = organizations.refused;
    co_return answer;
}

// Sends a single request with no cursor. Only the field nodes present in that one answer are
// returned, because the fields connection's pageInfo is not read.
QCoro::Task<ProjectFieldsAnswer> fetchProjectColumns(GitHubTransport *transport, QString projectId,
                                                     QString token)
{
    const QJsonObject variables{{QStringLiteral("projectId"), projectId}};
    const QString document = gql::getProjectFields();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    ProjectFieldsAnswer answer;
    answer.fields = valueAt(data, {"node", "fields", "nodes"}).toArray();
    // statusField is chosen from the same array the caller receives, so it is one of its elements
    // or null.
    answer.statusField = chooseStatusField(answer.fields);
    co_return answer;
}

// Items are appended in the order the pages arrive, which keeps the order GitHub gives across page
// boundaries.
QCoro::Task<QJsonArray> fetchAllProjectItems(GitHubTransport *transport, QString projectId, QString token)
{
    QJsonArray items;
    std::optional<QString> after;
    for (;;) {
        const QJsonObject variables{{QStringLiteral("projectId"), projectId},
                                    {QStringLiteral("after"), cursorValue(after)}};
        const QString document = gql::getProjectItems();
        const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
        // When node is null, for example for an unknown project id, readPage sees undefined and
        // the result holds only the items of earlier pages.
        const Page page = readPage(valueAt(data, {"node", "items"}));
        for (const QJsonValue &node : page.nodes)
            items.append(node);
        if (!page.next)
            break;
        after = page.next;
    }
    co_return items;
}

QCoro::Task<QJsonArray> fetchRepoLabels(GitHubTransport *transport, QString owner, QString repo,
                                        QString token)
{
    QJsonArray labels;
    std::optional<QString> after;
    for (;;) {
        const QJsonObject variables{{QStringLiteral("owner"), owner},
                                    {QStringLiteral("repo"), repo},
                                    {QStringLiteral("after"), cursorValue(after)}};
        const QString document = gql::listRepoLabels();
        const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
        // A null repository likewise yields no labels from that page and ends the loop.
        const Page page = readPage(valueAt(data, {"repository", "labels"}));
        for (const QJsonValue &node : page.nodes)
            labels.append(node);
        if (!page.next)
            break;
        after = page.next;
    }
    co_return labels;
}

QCoro::Task<QJsonObject> updateItemStatus(GitHubTransport *transport, QString projectId, QString itemId,
                                          QString fieldId, QString optionId, QString token)
{
    const QJsonObject variables{{QStringLiteral("projectId"), projectId},
                                {QStringLiteral("itemId"), itemId},
                                {QStringLiteral("fieldId"), fieldId},
                                {QStringLiteral("optionId"), optionId}};
    const QString document = gql::updateItemStatus();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    co_return data;
}

QCoro::Task<QJsonObject> updateItemPosition(GitHubTransport *transport, QString projectId, QString itemId,
                                            std::optional<QString> afterId, QString token)
{
    // Without afterId the key is still sent, holding a JSON null (QJsonValue() is a null value),
    // rather than being left out.
    const QJsonObject variables{{QStringLiteral("projectId"), projectId},
                                {QStringLiteral("itemId"), itemId},
                                {QStringLiteral("afterId"), afterId ? QJsonValue(*afterId) : QJsonValue()}};
    const QString document = gql::updateItemPosition();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    co_return data;
}

QCoro::Task<QJsonObject> updateIssue(GitHubTransport *transport, QString issueId, IssueEdit edit,
                                     QString token)
{
    const QJsonObject variables = updateIssueVariables(issueId, edit);
    const QString document = gql::updateIssue();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    co_return data;
}

QCoro::Task<QJsonObject> updateDraftIssue(GitHubTransport *transport, QString draftIssueId,
                                          DraftIssueEdit edit, QString token)
{
    const QJsonObject variables = updateDraftIssueVariables(draftIssueId, edit);
    const QString document = gql::updateDraftIssue();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    co_return data;
}

QCoro::Task<QJsonObject> addDraftIssue(GitHubTransport *transport, QString projectId, QString title,
                                       QString body, QString token)
{
    // Title and body are always sent, including when they are empty strings.
    const QJsonObject variables{{QStringLiteral("projectId"), projectId},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("body"), body}};
    const QString document = gql::addDraftIssue();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    co_return data;
}

QCoro::Task<QJsonObject> deleteProjectItem(GitHubTransport *transport, QString projectId, QString itemId,
                                           QString token)
{
    const QJsonObject variables{{QStringLiteral("projectId"), projectId}, {QStringLiteral("itemId"), itemId}};
    const QString document = gql::deleteProjectItem();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    co_return data;
}

QCoro::Task<QJsonObject> deleteIssue(GitHubTransport *transport, QString issueId, QString token)
{
    const QJsonObject variables{{QStringLiteral("issueId"), issueId}};
    const QString document = gql::deleteIssue();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    co_return data;
}

QCoro::Task<QJsonObject> addLabels(GitHubTransport *transport, QString labelableId, QStringList labelIds,
                                   QString token)
{
    // An empty labelIds list is sent as an empty JSON array.
    const QJsonObject variables{{QStringLiteral("labelableId"), labelableId},
                                {QStringLiteral("labelIds"), QJsonArray::fromStringList(labelIds)}};
    const QString document = gql::addLabels();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    co_return data;
}

QCoro::Task<QJsonObject> removeLabels(GitHubTransport *transport, QString labelableId, QStringList labelIds,
                                      QString token)
{
    const QJsonObject variables{{QStringLiteral("labelableId"), labelableId},
                                {QStringLiteral("labelIds"), QJsonArray::fromStringList(labelIds)}};
    const QString document = gql::removeLabels();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    co_return data;
}

QCoro::Task<QJsonObject> convertDraftIssue(GitHubTransport *transport, QString itemId, QString repositoryId,
                                           QString token)
{
    const QJsonObject variables{{QStringLiteral("itemId"), itemId},
                                {QStringLiteral("repositoryId"), repositoryId}};
    const QString document = gql::convertDraftIssue();
    const QJsonObject data = co_await transport->graphqlRequest(document, variables, token);
    co_return data;
}

} // namespace quorvel
