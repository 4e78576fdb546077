#pragma once

#include "changes/sync_api.h"

#include <QPointer>
#include <memory>

namespace quorvel {

class GitHubTransport;
class QueryCache;
class RateLimits;
class RefreshGate;

// How replay spaces its requests so that GitHub never has to refuse them: mutations one at a time,
// a pause between them once a short burst is spent (GitHub's secondary limits allow about 80 a
// minute), never more points than the hour has left, and a wait until GitHub's stated time after
// a refusal. Time and delays come from the cache's clock.
class ReplayPacing {
public:
    // GitHub asks for a second between content-creating requests.
    static constexpr qint64 kMutationGapMs = 1000;
    // After a quiet spell this many go out without a pause (a few edits sync at once).
    static constexpr int kBurst = 10;
    // What a GraphQL mutation costs of the hour's 5,000 points.
    static constexpr int kMutationCost = 5;

    ReplayPacing(RateLimits *limits, QueryCache *cache);

    // Waits until a request of `cost` points on `resource` ("graphql" or "core") may go out; a
    // mutation also waits for its turn in the spacing.
    QCoro::Task<> beforeRequest(QString resource, int cost, bool mutation);
    // Holds everything back until `resumeAt` (ms since the epoch); the board says so meanwhile.
    QCoro::Task<> waitUntil(qint64 resumeAt);

    [[nodiscard]] int refusals() const { return m_refusals; }
    void noteRefusal() { ++m_refusals; }

private:
    QCoro::Task<> sleep(qint64 ms);
    [[nodiscard]] qint64 now() const;

    QPointer<RateLimits> m_limits;
    QPointer<QueryCache> m_cache;
    double m_allowance = kBurst;
    qint64 m_lastMutationAt = 0;
    int m_refusals = 0;
};

// The replay's GitHub operations with the pacing above. A request GitHub refuses for its rate
// limits is sent again once the limit has passed, so the Change it belongs to stays pending and
// in its place instead of failing.
class PacedSyncApi : public SyncApi {
public:
    PacedSyncApi(std::shared_ptr<SyncApi> inner, std::shared_ptr<ReplayPacing> pacing);

    QCoro::Task<CardList> fetchCards(QString projectId) override;
    [[nodiscard]] int boardVersion(const QString &projectId) const override
    {
        return m_inner->boardVersion(projectId);
    }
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

    [[nodiscard]] ReplayPacing *pacing() const { return m_pacing.get(); }

private:
    template <typename T>
    QCoro::Task<T> paced(QString resource, int cost, bool mutation, std::function<QCoro::Task<T>()> call);
    QCoro::Task<> pacedVoid(QString resource, int cost, std::function<QCoro::Task<>()> call);

    std::shared_ptr<SyncApi> m_inner;
    std::shared_ptr<ReplayPacing> m_pacing;
};

// GitHub's operations for replay, bound to `token`, paced by the limits `limits` reports.
[[nodiscard]] std::shared_ptr<SyncApi> pacedGitHubSyncApi(GitHubTransport *transport, QueryCache *cache,
                                                          RateLimits *limits, QString token);

// The limits are read on the cache's clock, and while the hour's points are spent the open board
// does not refresh itself (each refresh would be refused and use up what comes back first).
void followRateLimits(RateLimits *limits, QueryCache *cache, RefreshGate *gate);

} // namespace quorvel
