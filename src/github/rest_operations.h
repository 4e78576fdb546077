#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace quorvel {

class GitHubTransport;

// GitHub's REST calls. `fullName` is a repository's owner/name as held (`full_name`, or a card's
// `sourceRepoFullName`), inserted into the path unchanged. Lists are fetched page after page
// (per_page=100) until a short page; a failure on any page fails the whole call.

// GET /user/repos with sort=updated, type=all: every repository of every page.
QCoro::Task<QJsonArray> fetchUserRepos(GitHubTransport *transport, QString token);
// GET /repos/<owner/name>.
QCoro::Task<QJsonObject> fetchRepo(GitHubTransport *transport, QString fullName, QString token);
// GET /repos/<owner/name>/labels: every label of every page.
QCoro::Task<QJsonArray> fetchLabels(GitHubTransport *transport, QString fullName, QString token);
// GET /repos/<owner/name>/issues/<number>/comments, with body_html.
QCoro::Task<QJsonArray> fetchIssueComments(GitHubTransport *transport, QString fullName, int number,
                                           QString token);
// POST /repos/<owner/name>/issues/<number>/comments; the new comment.
QCoro::Task<QJsonObject> addIssueComment(GitHubTransport *transport, QString fullName, int number,
                                         QString body, QString token);
// PATCH /repos/<owner/name>/issues/comments/<id>; the edited comment.
QCoro::Task<QJsonObject> editIssueComment(GitHubTransport *transport, QString fullName, qint64 commentId,
                                          QString body, QString token);
// DELETE /repos/<owner/name>/issues/comments/<id>.
QCoro::Task<> deleteIssueComment(GitHubTransport *transport, QString fullName, qint64 commentId,
                                 QString token);
// POST /markdown in gfm mode; `context` (owner/name) only when the card has a repository.
QCoro::Task<QString> renderMarkdown(GitHubTransport *transport, QString text, std::optional<QString> context,
                                    QString token);

// The media type of the comment calls, which carries each comment's rendered HTML.
inline constexpr auto kFullJsonMediaType = "application/vnd.github.full+json";

} // namespace quorvel
