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
    const QJsonArray repos =
        co_await transport->restGetAllPages(QStringLiteral("/user/repos"), token, params);
    co_return repos;
}

QCoro::Task<QJsonObject> fetchRepo(GitHubTransport *transport, QString fullName, QString token)
{
    const QJsonValue repo = co_await transport->restGet(repoPath(fullName), token);
    co_return repo.toObject();
}

QCoro::Task<QJsonArray> fetchLabels(GitHubTransport *transport, QString fullName, QString token)
{
    const QJsonArray labels =
        co_await transport->restGetAllPages(repoPath(fullName) + QStringLiteral("/labels"), token);
    co_return labels;
}

QCoro::Task<QJsonArray> fetchIssueComments(GitHubTransport *transport, QString fullName, int number,
                                           QString token)
{
    const QString path = repoPath(fullName) + QStringLiteral("/issues/%1/comments").arg(number);
    const QJsonArray comments =
        co_await transport->restGetAllPages(path, token, {}, QLatin1String(kFullJsonMediaType));
    co_return comments;
}

QCoro::Task<QJsonObject> addIssueComment(GitHubTransport *transport, QString fullName, int number,
                                         QString body, QString token)
{
    const QString path = repoPath(fullName) + QStringLiteral("/issues/%1/comments").arg(number);
    const QJsonObject payload{{QStringLiteral("body"), body}};
    const QJsonValue comment =
        co_await transport->restPost(path, token, payload, QLatin1String(kFullJsonMediaType));
    co_return comment.toObject();
}

QCoro::Task<QJsonObject> editIssueComment(GitHubTransport *transport, QString fullName, qint64 commentId,
                                          QString body, QString token)
{
    const QString path = repoPath(fullName) + QStringLiteral("/issues/comments/%1").arg(commentId);
    const QJsonObject payload{{QStringLiteral("body"), body}};
    const QJsonValue comment =
        co_await transport->restPatch(path, token, payload, QLatin1String(kFullJsonMediaType));
    co_return comment.toObject();
}

QCoro::Task<> deleteIssueComment(GitHubTransport *transport, QString fullName, qint64 commentId,
                                 QString token)
{
    const QString path = repoPath(fullName) + QStringLiteral("/issues/comments/%1").arg(commentId);
    co_await transport->restDelete(path, token);
}

QCoro::Task<QString> renderMarkdown(GitHubTransport *transport, QString text, std::optional<QString> context,
                                    QString token)
{
    QJsonObject payload{{QStringLiteral("text"), text}, {QStringLiteral("mode"), QStringLiteral("gfm")}};
    if (context)
        payload.insert(QLatin1String("context"), *context);
    const QJsonValue html = co_await transport->restPost(QStringLiteral("/markdown"), token, payload,
                                                         QStringLiteral("text/html"));
    co_return html.toString();
}

} // namespace quorvel
