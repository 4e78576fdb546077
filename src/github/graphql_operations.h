#pragma once

#include "github/organization_boards.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

namespace quorvel {

// The value at a path of object keys in a GraphQL answer; undefined where a key is missing.
[[nodiscard]] QJsonValue valueAt(const QJsonValue &value, std::initializer_list<const char *> path);

class GitHubTransport;

// The GraphQL documents the program sends, each a single named operation. They are
// sent exactly as written; the demo backend finds the operation by the word after the first
// whole word `query` or `mutation`.
namespace gql {
[[nodiscard]] const QString &listViewerBoards();        // ListViewerBoards($after)
[[nodiscard]] const QString &getProjectFields();        // GetProjectFields($projectId)
[[nodiscard]] const QString &getProjectItems();         // GetProjectItems($projectId, $after)
[[nodiscard]] const QString &listRepoLabels();          // ListRepoLabels($owner, $repo, $after)
[[nodiscard]] const QString &updateItemStatus();        // UpdateItemStatus
[[nodiscard]] const QString &updateItemPosition();      // UpdateItemPosition
[[nodiscard]] const QString &updateIssue();             // UpdateIssue
[[nodiscard]] const QString &updateDraftIssue();        // UpdateDraftIssue
[[nodiscard]] const QString &addDraftIssue();           // AddDraftIssue
[[nodiscard]] const QString &deleteProjectItem();       // DeleteProjectItem
[[nodiscard]] const QString &deleteIssue();             // DeleteIssue
[[nodiscard]] const QString &addLabels();               // AddLabels
[[nodiscard]] const QString &removeLabels();            // RemoveLabels
[[nodiscard]] const QString &convertDraftIssue();       // ConvertDraftIssue
[[nodiscard]] const QString &listViewerOrganizations(); // ListViewerOrganizations($after)
[[nodiscard]] const QString &listOrganizationBoards();  // ListOrganizationBoards($login, $after)
[[nodiscard]] const QString &getOrganizationBoard();    // GetOrganizationBoard($login, $number)
[[nodiscard]] const QString &getUserBoard();            // GetUserBoard($login, $number)

// Every document with its operation name, in the order above.
[[nodiscard]] QList<QPair<QString, QString>> allDocuments();

// The operation name as the demo backend reads it: the first word after the first whole word
// `query` or `mutation`; empty when there is none.
[[nodiscard]] QString operationName(const QString &document);
} // namespace gql

// The board list as GitHub answers it: every project node of every page of the viewer's own boards
// (nodes may be null) and the viewer's login of the last page; then every organisation's boards
// and the organisations that refuse the token.
struct BoardListAnswer {
    QString viewerLogin;
    QJsonArray projects;
    QList<OwnerProjects> organizations;
    QList<RefusedOwner> refused;
};

// A project's fields as GitHub answers them, and the field whose options are the lanes.
struct ProjectFieldsAnswer {
    QJsonArray fields;
    QJsonValue statusField = QJsonValue(QJsonValue::Null); // a field object, or null
};

// The first SINGLE_SELECT field named "status" (case-blind, exact), else the first SINGLE_SELECT
// field, else null.
[[nodiscard]] QJsonValue chooseStatusField(const QJsonArray &fields);

// Members of an issue or pull request edit; only those given are sent.
struct IssueEdit {
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QString> state; // "OPEN" or "CLOSED"
};

// Members of a draft issue edit; only those given are sent.
struct DraftIssueEdit {
    std::optional<QString> title;
    std::optional<QString> body;
};

// The variables of the mutations, built as they are sent (missing members left out).
[[nodiscard]] QJsonObject updateIssueVariables(const QString &issueId, const IssueEdit &edit);
[[nodiscard]] QJsonObject updateDraftIssueVariables(const QString &draftIssueId, const DraftIssueEdit &edit);

// Queries. The paging loops fetch one page after another with no page limit; a failure on any
// page fails the whole call.
QCoro::Task<BoardListAnswer> fetchBoardList(GitHubTransport *transport, QString token);
QCoro::Task<ProjectFieldsAnswer> fetchProjectColumns(GitHubTransport *transport, QString projectId,
                                                     QString token);
// Item nodes in GitHub's order. A pull request's state arrives under `prState` (an issue's under
// `state`), because the two have different GraphQL types.
QCoro::Task<QJsonArray> fetchAllProjectItems(GitHubTransport *transport, QString projectId, QString token);
// Label nodes with `id`, `name`, `color`.
QCoro::Task<QJsonArray> fetchRepoLabels(GitHubTransport *transport, QString owner, QString repo,
                                        QString token);

// Mutations: each returns the answer's `data` once GitHub has answered.
QCoro::Task<QJsonObject> updateItemStatus(GitHubTransport *transport, QString projectId, QString itemId,
                                          QString fieldId, QString optionId, QString token);
// Puts the item right after `afterId` in the board's order, or first without one.
QCoro::Task<QJsonObject> updateItemPosition(GitHubTransport *transport, QString projectId, QString itemId,
                                            std::optional<QString> afterId, QString token);
QCoro::Task<QJsonObject> updateIssue(GitHubTransport *transport, QString issueId, IssueEdit edit,
                                     QString token);
QCoro::Task<QJsonObject> updateDraftIssue(GitHubTransport *transport, QString draftIssueId,
                                          DraftIssueEdit edit, QString token);
// data.addProjectV2DraftIssue.projectItem: `id`, `type`, `content` (the draft).
QCoro::Task<QJsonObject> addDraftIssue(GitHubTransport *transport, QString projectId, QString title,
                                       QString body, QString token);
QCoro::Task<QJsonObject> deleteProjectItem(GitHubTransport *transport, QString projectId, QString itemId,
                                           QString token);
QCoro::Task<QJsonObject> deleteIssue(GitHubTransport *transport, QString issueId, QString token);
QCoro::Task<QJsonObject> addLabels(GitHubTransport *transport, QString labelableId, QStringList labelIds,
                                   QString token);
QCoro::Task<QJsonObject> removeLabels(GitHubTransport *transport, QString labelableId, QStringList labelIds,
                                      QString token);
// data.convertProjectV2DraftIssueItemToIssue.item: `id`, `type`, `content` (the new issue).
QCoro::Task<QJsonObject> convertDraftIssue(GitHubTransport *transport, QString itemId, QString repositoryId,
                                           QString token);

} // namespace quorvel
