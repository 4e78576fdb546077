#pragma once

#include "model/board_types.h"
#include "changes/change.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>

namespace quorvel {

class GitHubTransport;
class QueryCache;

// A draft made on GitHub: its project item id, the draft's own node id, and the project item as
// GitHub answered it (empty for a draft found rather than made).
struct CreatedDraft {
    QString itemId;
    QString contentId;
    QJsonObject item;
};

// The GitHub operations replay uses, bound to one token. Failures leave as GitHub's error classes.
class SyncApi {
public:
    virtual ~SyncApi() = default;
    // The board's cards as GitHub has them now (also written into the cached board).
    virtual QCoro::Task<CardList> fetchCards(QString projectId) = 0;
    // How often the cached board has been written (-1: not cached). Equal before and after means
    // nobody else wrote it in between.
    [[nodiscard]] virtual int boardVersion(const QString &projectId) const
    {
        Q_UNUSED(projectId);
        return -1;
    }
    // Every comment of the issue or pull request, as GitHub's REST records.
    virtual QCoro::Task<QJsonArray> fetchComments(QString repoFullName, int issueNumber) = 0;
    virtual QCoro::Task<> setStatus(QString projectId, QString itemId, QString fieldId, QString optionId) = 0;
    virtual QCoro::Task<> updateIssue(QString nodeId, EditFields fields) = 0;
    virtual QCoro::Task<> updateDraft(QString nodeId, EditFields fields) = 0;
    virtual QCoro::Task<> addLabel(QString labelableId, QString labelId) = 0;
    virtual QCoro::Task<> removeLabel(QString labelableId, QString labelId) = 0;
    // GitHub's record of the new comment (REST).
    virtual QCoro::Task<QJsonObject> addComment(QString repoFullName, int issueNumber, QString body) = 0;
    virtual QCoro::Task<CreatedDraft> addDraft(QString projectId, QString title, QString body) = 0;
    // Puts the item right after `afterId` in the board's order (first when empty).
    virtual QCoro::Task<> setPosition(QString projectId, QString itemId, QString afterId);
    // Deletes a comment of an issue or pull request (the undo of a posted one).
    virtual QCoro::Task<> deleteComment(QString repoFullName, qint64 commentId);
};

// The real thing: GitHub through the transport, the board's lanes from the query cache.
class GitHubSyncApi : public SyncApi {
public:
    GitHubSyncApi(GitHubTransport *transport, QueryCache *cache, QString token);

    QCoro::Task<CardList> fetchCards(QString projectId) override;
    [[nodiscard]] int boardVersion(const QString &projectId) const override;
    QCoro::Task<QJsonArray> fetchComments(QString repoFullName, int issueNumber) override;
    QCoro::Task<> setStatus(QString projectId, QString itemId, QString fieldId, QString optionId) override;
    QCoro::Task<> updateIssue(QString nodeId, EditFields fields) override;
    QCoro::Task<> updateDraft(QString nodeId, EditFields fields) override;
    QCoro::Task<> addLabel(QString labelableId, QString labelId) override;
    QCoro::Task<> removeLabel(QString labelableId, QString labelId) override;
    QCoro::Task<QJsonObject> addComment(QString repoFullName, int issueNumber, QString body) override;
    QCoro::Task<CreatedDraft> addDraft(QString projectId, QString title, QString body) override;
    QCoro::Task<> setPosition(QString projectId, QString itemId, QString afterId) override;
    QCoro::Task<> deleteComment(QString repoFullName, qint64 commentId) override;

private:
    GitHubTransport *m_transport;
    QPointer<QueryCache> m_cache;
    QString m_token;
};

} // namespace quorvel
