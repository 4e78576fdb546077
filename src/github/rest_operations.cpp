/*
 * Thin coroutine wrappers over GitHubTransport's REST calls. Each builds a path under
 * /repos/<fullName> or a fixed path, picks query parameters, a body and an Accept value, awaits
 * the transport and reshapes the QJsonValue it returns. An empty accept string leaves the
 * transport's default Accept in place. List calls go through restGetAllPages, which keeps
 * requesting pages until one comes back short.
 */
#include "rest_operations.h"

#include "github/transport.h"

namespace quorvel {

namespace {

QString repoPath(const QString &fullName)
{
    return QStringLiteral("/repos/") + fullName;
}

} // namespace

QCoro::Task<QJsonArray> fetchUserRepos(GitHubTransport *transport, QString token)
{
    const QueryParams params{{QStringLiteral("sort"), QStringLiteral("updated")},
                             {QStringLiteral("type"), QStringLiteral("all")}};
    const QString path = QStringLiteral("/user/repos");
    const QString accept;
    // The caller's sort and type are merged over the transport's per_page and page, so every page
    // is requested with them.
    const QJsonArray repos = co_await transport->restGetAllPages(path, token, params, accept);
    co_return repos;
}

QCoro::Task<QJsonObject> fetchRepo(GitHubTransport *transport, QString fullName, QString token)
{
    const QString path = repoPath(fullName);
    const QueryParams none;
    const QString accept;
    const QJsonValue repo = co_await transport->restGet(path, token, none, accept);
    // toObject turns any non-object answer into an empty object.
    co_return repo.toObject();
}

QCoro::Task<QJsonArray> fetchLabels(GitHubTransport *transport, QString fullName, QString token)
{
    const QString path = repoPath(fullName) + QStringLiteral("/labels");
    const QueryParams none;
    const QString accept;
    const QJsonArray labels = co_await transport->restGetAllPages(path, token, none, accept);
    co_return labels;
}

QCoro::Task<QJsonArray> fetchIssueComments(GitHubTransport *transport, QString fullName, int number,
                                           QString token)
{
    const QString path = repoPath(fullName) + QStringLiteral("/issues/%1/comments").arg(number);
    const QueryParams params;
    // The full media type makes each comment carry body_html beside its raw body.
    const QString accept = QLatin1String(kFullJsonMediaType);
    const QJsonArray comments = co_await transport->restGetAllPages(path, token, params, accept);
    co_return comments;
}

QCoro::Task<QJsonObject> addIssueComment(GitHubTransport *transport, QString fullName, int number,
                                         QString body, QString token)
{
    const QString path = repoPath(fullName) + QStringLiteral("/issues/%1/comments").arg(number);
    const QJsonObject payload{{QStringLiteral("body"), body}};
    const QString accept = QLatin1String(kFullJsonMediaType);
    const QJsonValue comment = co_await transport->restPost(path, token, payload, accept);
    co_return comment.toObject();
}

QCoro::Task<QJsonObject> editIssueComment(GitHubTransport *transport, QString fullName, qint64 commentId,
                                          QString body, QString token)
{
    // Comments are addressed by their id alone under the repository, not under the issue number.
    const QString path = repoPath(fullName) + QStringLiteral("/issues/comments/%1").arg(commentId);
    const QJsonObject payload{{QStringLiteral("body"), body}};
    const QString accept = QLatin1String(kFullJsonMediaType);
    const QJsonValue comment = co_await transport->restPatch(path, token, payload, accept);
    co_return comment.toObject();
}

QCoro::Task<> deleteIssueComment(GitHubTransport *transport, QString fullName, qint64 commentId,
                                 QString token)
{
    const QString path = repoPath(fullName) + QStringLiteral("/issues/comments/%1").arg(commentId);
    // The transport's answer to a delete is discarded; only a thrown error reaches the caller.
    co_await transport->restDelete(path, token);
}

QCoro::Task<QString> renderMarkdown(GitHubTransport *transport, QString text, std::optional<QString> context,
                                    QString token)
{
    QJsonObject payload{{QStringLiteral("text"), text}, {QStringLiteral("mode"), QStringLiteral("gfm")}};
    if (context)
        payload.insert(QLatin1String("context"), *context);
    const QString path = QStringLiteral("/markdown");
    // Asking for text/html gets a non-JSON content type, which restRequest hands back as a string;
    // an answer parsed as a non-string JSON value would leave toString empty.
    const QString accept = QStringLiteral("text/html");
    const QJsonValue html = co_await transport->restPost(path, token, payload, accept);
    co_return html.toString();
}

} // namespace quorvel
