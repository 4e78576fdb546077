/*
 * Sends every SyncApi request through ReplayPacing before it leaves. PacedSyncApi wraps another
 * SyncApi, and each of its methods copies the arguments into a callable that paced() may run more
 * than once. ReplayPacing waits out any refusal or exhausted bucket that RateLimits reports, and
 * spaces out mutations with a token bucket. A RateLimitedError makes paced() wait until GitHub's
 * resume time and then send the same request again. followRateLimits sets RateLimits to the query
 * cache's clock and holds a RefreshGate's automatic refresh while a limit is exhausted.
 */
#include "changes/paced_sync_api.h"

#include "board/query_cache.h"
#include "board/refresh_gate.h"
#include "github/rate_limit.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QPromise>

namespace quorvel {

namespace {

// These are the resource names handed to RateLimits when it checks an exhausted bucket.
const QString kGraphql = QStringLiteral("graphql");
const QString kCore = QStringLiteral("core");

} // namespace

ReplayPacing::ReplayPacing(RateLimits *limits, QueryCache *cache) : m_limits(limits), m_cache(cache) {}

qint64 ReplayPacing::now() const
{
    // Uses the cache's clock when there is a cache, and wall-clock milliseconds otherwise.
    return m_cache ? m_cache->clock().now() : QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<> ReplayPacing::sleep(qint64 ms)
{
    // Without a cache there is no clock to schedule on, so there is no wait.
    if (ms <= 0 || !m_cache)
        co_return;
    // The timer callback shares the promise, which keeps it alive until the callback finishes the
    // future the coroutine awaits.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    ClockTimerHandle timer = m_cache->clock().schedule(ms, [promise] { promise->finish(); });
    co_await done;
}

QCoro::Task<> ReplayPacing::waitUntil(qint64 resumeAt)
{
    const qint64 wait = resumeAt - now();
    if (wait <= 0)
        co_return;
    // This is a QPointer and is checked again after the sleep, so a RateLimits deleted in the
    // meantime is not touched.
    QPointer<RateLimits> limits = m_limits;
    // RateLimits is told of the pause for its whole length and is told to resume once it ends.
    if (limits)
        limits->pauseUntil(resumeAt);
    QCoro::Task<> slept = sleep(wait);
    co_await slept;
    if (limits)
        limits->resume();
}

QCoro::Task<> ReplayPacing::beforeRequest(QString resource, int cost, bool mutation)
{
    if (m_limits) {
        // A refusal GitHub gave an edit made online counts as much as one replay met.
        if (const std::optional<qint64> until = m_limits->refusedUntil()) {
            QCoro::Task<> waited = waitUntil(*until);
            co_await waited;
        }
    }
    if (m_limits) {
        // The resource's bucket is checked for `cost` after any refusal wait, so both waits can
        // run one after the other.
        if (const std::optional<qint64> until = m_limits->exhaustedUntil(resource, cost)) {
            QCoro::Task<> waited = waitUntil(*until);
            co_await waited;
        }
    }
    // Reads stop here; only mutations use the token bucket below.
    if (!mutation)
        co_return;
    // A bucket of kBurst turns, one back every kMutationGapMs.
    const qint64 at = now();
    // The first mutation skips the refill, as there is no earlier time to measure from. Each
    // kMutationGapMs since the last mutation adds one turn, capped at kBurst.
    if (m_lastMutationAt > 0)
        m_allowance = std::min<double>(kBurst, m_allowance + double(at - m_lastMutationAt) / kMutationGapMs);
    if (m_allowance < 1.0) {
        // Example: an allowance of 0.25 waits three quarters of kMutationGapMs plus 1 ms. The
        // extra millisecond makes up for the truncation to whole milliseconds.
        const qint64 wait = qint64((1.0 - m_allowance) * kMutationGapMs) + 1;
        QCoro::Task<> slept = sleep(wait);
        co_await slept;
        // After that wait one full turn has built up, and this request then spends it.
        m_allowance = 1.0;
    }
    m_allowance -= 1.0;
    // The time is taken after any sleep, so the next refill counts from when this request was let
    // through.
    m_lastMutationAt = now();
}

PacedSyncApi::PacedSyncApi(std::shared_ptr<SyncApi> inner, std::shared_ptr<ReplayPacing> pacing)
    : m_inner(std::move(inner)), m_pacing(std::move(pacing))
{}

template <typename T>
QCoro::Task<T> PacedSyncApi::paced(QString resource, int cost, bool mutation,
                                   std::function<QCoro::Task<T>()> call)
{
    // The local copy keeps the pacing object alive in the coroutine frame across every suspension.
    std::shared_ptr<ReplayPacing> pacing = m_pacing;
    for (;;) {
        QCoro::Task<> ready = pacing->beforeRequest(resource, cost, mutation);
        co_await ready;
        // The wait happens after the try block because co_await is not allowed inside a catch
        // handler.
        qint64 resumeAt = 0;
        // Only RateLimitedError is caught; any other error goes to the caller with no retry.
        try {
            // call() runs afresh on each pass, so a retry makes a new request with the same
            // arguments.
            QCoro::Task<T> sent = call();
            T value = co_await sent;
            co_return value;
        } catch (const RateLimitedError &refused) {
            // GitHub did not apply it: the same request goes again once the limit has passed.
            resumeAt = refused.resumeAt();
        }
        pacing->noteRefusal();
        QCoro::Task<> waited = pacing->waitUntil(resumeAt);
        co_await waited;
    }
}

QCoro::Task<> PacedSyncApi::pacedVoid(QString resource, int cost, std::function<QCoro::Task<>()> call)
{
    // The void request is wrapped to return a bool so that the one template serves it; the value
    // is thrown away.
    std::function<QCoro::Task<bool>()> wrapped = [call]() -> QCoro::Task<bool> {
        QCoro::Task<> sent = call();
        co_await sent;
        co_return true;
    };
    // pacedVoid always marks its request as a mutation.
    QCoro::Task<bool> sending = paced<bool>(std::move(resource), cost, true, std::move(wrapped));
    const bool sent = co_await sending;
    Q_UNUSED(sent);
}

QCoro::Task<CardList> PacedSyncApi::fetchCards(QString projectId)
{
    // The call and its task are named: GCC ends temporaries of a co_await expression too early.
    std::shared_ptr<SyncApi> inner = m_inner;
    // The lambda captures copies of the inner api and of the arguments, so each retry repeats the
    // same request.
    std::function<QCoro::Task<CardList>()> call = [inner, projectId] { return inner->fetchCards(projectId); };
    // This is a read: cost 1 on the GraphQL resource, outside the mutation bucket.
    QCoro::Task<CardList> task = paced<CardList>(kGraphql, 1, false, std::move(call));
    const CardList value = co_await task;
    co_return value;
}

QCoro::Task<QJsonArray> PacedSyncApi::fetchComments(QString repoFullName, int issueNumber)
{
    std::shared_ptr<SyncApi> inner = m_inner;
    std::function<QCoro::Task<QJsonArray>()> call = [inner, repoFullName, issueNumber] {
        return inner->fetchComments(repoFullName, issueNumber);
    };
    // Comments are read from the core resource, not from GraphQL.
    QCoro::Task<QJsonArray> task = paced<QJsonArray>(kCore, 1, false, std::move(call));
    const QJsonArray value = co_await task;
    co_return value;
}

QCoro::Task<> PacedSyncApi::setStatus(QString projectId, QString itemId, QString fieldId, QString optionId)
{
    std::shared_ptr<SyncApi> inner = m_inner;
    std::function<QCoro::Task<>()> call = [inner, projectId, itemId, fieldId, optionId] {
        return inner->setStatus(projectId, itemId, fieldId, optionId);
    };
    // GraphQL mutations are checked against kMutationCost and spend a turn of the bucket.
    QCoro::Task<> task = pacedVoid(kGraphql, ReplayPacing::kMutationCost, std::move(call));
    co_await task;
}

QCoro::Task<> PacedSyncApi::updateIssue(QString nodeId, EditFields fields)
{
    std::shared_ptr<SyncApi> inner = m_inner;
    std::function<QCoro::Task<>()> call = [inner, nodeId, fields] {
        return inner->updateIssue(nodeId, fields);
    };
    QCoro::Task<> task = pacedVoid(kGraphql, ReplayPacing::kMutationCost, std::move(call));
    co_await task;
}

QCoro::Task<> PacedSyncApi::updateDraft(QString nodeId, EditFields fields)
{
    std::shared_ptr<SyncApi> inner = m_inner;
    std::function<QCoro::Task<>()> call = [inner, nodeId, fields] {
        return inner->updateDraft(nodeId, fields);
    };
    QCoro::Task<> task = pacedVoid(kGraphql, ReplayPacing::kMutationCost, std::move(call));
    co_await task;
}

QCoro::Task<> PacedSyncApi::addLabel(QString labelableId, QString labelId)
{
    std::shared_ptr<SyncApi> inner = m_inner;
    std::function<QCoro::Task<>()> call = [inner, labelableId, labelId] {
        return inner->addLabel(labelableId, labelId);
    };
    QCoro::Task<> task = pacedVoid(kGraphql, ReplayPacing::kMutationCost, std::move(call));
    co_await task;
}

QCoro::Task<> PacedSyncApi::removeLabel(QString labelableId, QString labelId)
{
    std::shared_ptr<SyncApi> inner = m_inner;
    std::function<QCoro::Task<>()> call = [inner, labelableId, labelId] {
        return inner->removeLabel(labelableId, labelId);
    };
    QCoro::Task<> task = pacedVoid(kGraphql, ReplayPacing::kMutationCost, std::move(call));
    co_await task;
}

QCoro::Task<QJsonObject> PacedSyncApi::addComment(QString repoFullName, int issueNumber, QString body)
{
    std::shared_ptr<SyncApi> inner = m_inner;
    std::function<QCoro::Task<QJsonObject>()> call = [inner, repoFullName, issueNumber, body] {
        return inner->addComment(repoFullName, issueNumber, body);
    };
    // Posting a comment is a mutation on the core resource, with a cost of 1 in the limit check.
    QCoro::Task<QJsonObject> task = paced<QJsonObject>(kCore, 1, true, std::move(call));
    const QJsonObject value = co_await task;
    co_return value;
}

QCoro::Task<> PacedSyncApi::deleteComment(QString repoFullName, qint64 commentId)
{
    std::shared_ptr<SyncApi> inner = m_inner;
    std::function<QCoro::Task<>()> call = [inner, repoFullName, commentId] {
        return inner->deleteComment(repoFullName, commentId);
    };
    // Deleting a comment goes through pacedVoid, so it also takes a turn of the mutation bucket.
    QCoro::Task<> task = pacedVoid(kCore, 1, std::move(call));
    co_await task;
}

QCoro::Task<CreatedDraft> PacedSyncApi::addDraft(QString projectId, QString title, QString body)
{
    std::shared_ptr<SyncApi> inner = m_inner;
    std::function<QCoro::Task<CreatedDraft>()> call = [inner, projectId, title, body] {
        return inner->addDraft(projectId, title, body);
    };
    // This goes through paced rather than pacedVoid so that the CreatedDraft GitHub returns is
    // kept.
    QCoro::Task<CreatedDraft> task =
        paced<CreatedDraft>(kGraphql, ReplayPacing::kMutationCost, true, std::move(call));
    const CreatedDraft value = co_await task;
    co_return value;
}

QCoro::Task<> PacedSyncApi::setPosition(QString projectId, QString itemId, QString afterId)
{
    std::shared_ptr<SyncApi> inner = m_inner;
    std::function<QCoro::Task<>()> call = [inner, projectId, itemId, afterId] {
        return inner->setPosition(projectId, itemId, afterId);
    };
    QCoro::Task<> task = pacedVoid(kGraphql, ReplayPacing::kMutationCost, std::move(call));
    co_await task;
}

std::shared_ptr<SyncApi> pacedGitHubSyncApi(GitHubTransport *transport, QueryCache *cache, RateLimits *limits,
                                            QString token)
{
    // Each call builds a new ReplayPacing, so two APIs made here keep separate mutation buckets
    // while sharing `limits`.
    return std::make_shared<PacedSyncApi>(std::make_shared<GitHubSyncApi>(transport, cache, std::move(token)),
                                          std::make_shared<ReplayPacing>(limits, cache));
}

void followRateLimits(RateLimits *limits, QueryCache *cache, RefreshGate *gate)
{
    // Without limits or a cache, nothing is connected.
    if (!limits || !cache)
        return;
    // The clock falls back to wall-clock time if the cache has been deleted.
    limits->setClock([guard = QPointer<QueryCache>(cache)] {
        return guard ? guard->clock().now() : QDateTime::currentMSecsSinceEpoch();
    });
    if (!gate)
        return;
    // The connection's copies of the lambda share the release callable; while it holds a value,
    // the gate is being held.
    auto release = std::make_shared<std::function<void()>>();
    // With `gate` as the context object, the connection ends when the gate is destroyed.
    QObject::connect(limits, &RateLimits::exhaustedChanged, gate,
                     [release, guard = QPointer<RefreshGate>(gate)](bool exhausted) {
                         // Only one hold is taken however often exhaustion is reported. The
                         // release is cleared before it runs, so it runs once.
                         if (exhausted && guard && !*release)
                             *release = guard->holdAutoRefresh();
                         else if (!exhausted && *release)
                             std::exchange(*release, nullptr)();
                     });
}

} // namespace quorvel
