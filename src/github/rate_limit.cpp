/*
 * Reads GitHub's rate headers and turns them into decisions. rateLimitVerdict decides whether one
 * answer is a rate refusal and when to try again. RateLimits keeps the last remaining and reset
 * values per resource, a pause that only moves later, and the latest refusal time. Recording
 * headers and resuming both re-run updateExhausted, which signals on a change and arms a
 * single-shot timer to look again just after the latest spent budget resets.
 */
#include "github/rate_limit.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

namespace quorvel {

namespace {

std::optional<qint64> headerNumber(const HttpHeaders &headers, QByteArrayView name)
{
    const QByteArray value = headerValue(headers, name).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    // Missing, unparsable or negative values all count as absent.
    return ok && n >= 0 ? std::optional<qint64>(n) : std::nullopt;
}

bool mentionsRateLimit(const QByteArray &body)
{
    // A body that is not a JSON object yields an empty object, so its message is empty and the
    // check is false.
    const QJsonValue message = QJsonDocument::fromJson(body).object().value(QLatin1String("message"));
    return message.toString().contains(QLatin1String("rate limit"), Qt::CaseInsensitive);
}

bool graphqlRateLimited(const QJsonArray &errors)
{
    for (const QJsonValue &error : errors) {
        if (error.toObject().value(QLatin1String("type")).toString() == QLatin1String("RATE_LIMITED"))
            return true;
    }
    return false;
}

} // namespace

bool isRateLimited(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const RateLimitedError &) {
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<RateLimitVerdict> rateLimitVerdict(int status, const HttpHeaders &headers,
                                                 const QByteArray &body, const QJsonArray &graphqlErrors,
                                                 qint64 nowMs)
{
    const std::optional<qint64> retryAfter = headerNumber(headers, "retry-after");
    const std::optional<qint64> remaining = headerNumber(headers, "x-ratelimit-remaining");
    const std::optional<qint64> reset = headerNumber(headers, "x-ratelimit-reset");
    const bool spent = remaining && *remaining == 0;
    bool limited = false;
    if (status == 429)
        limited = true;
    else if (status == 403)
        // A 403 is a refusal of permission unless GitHub says it is about the rate.
        limited = retryAfter || spent || mentionsRateLimit(body);
    else if (status >= 200 && status <= 299)
        limited = graphqlRateLimited(graphqlErrors);
    if (!limited)
        return std::nullopt;
    RateLimitVerdict verdict;
    verdict.primary = spent;
    // retry-after is seconds from now: with nowMs 1,000,000 and "30" the result is 1,030,000.
    // x-ratelimit-reset is epoch seconds and counts only for a spent budget whose reset is still
    // ahead; every other case waits the default minute.
    if (retryAfter)
        verdict.resumeAt = nowMs + *retryAfter * 1000;
    else if (spent && reset && *reset * 1000 > nowMs)
        verdict.resumeAt = *reset * 1000;
    else
        verdict.resumeAt = nowMs + kDefaultRateLimitWaitMs;
    return verdict;
}

RateLimits::RateLimits(QObject *parent) : QObject(parent)
{
    m_resetCheck.setSingleShot(true);
    connect(&m_resetCheck, &QTimer::timeout, this, &RateLimits::updateExhausted);
}

qint64 RateLimits::now() const
{
    return m_now ? m_now() : QDateTime::currentMSecsSinceEpoch();
}

void RateLimits::recordHeaders(const HttpHeaders &headers)
{
    const std::optional<qint64> remaining = headerNumber(headers, "x-ratelimit-remaining");
    const std::optional<qint64> reset = headerNumber(headers, "x-ratelimit-reset");
    if (!remaining && !reset)
        return;
    QString resource = QString::fromLatin1(headerValue(headers, "x-ratelimit-resource").trimmed());
    if (resource.isEmpty())
        resource = QStringLiteral("core");
    // An answer without x-ratelimit-resource is filed under "core"; only the fields present are
    // overwritten, so a budget keeps the other field from an earlier answer.
    Budget &budget = m_budgets[resource];
    if (remaining)
        budget.remaining = int(std::min<qint64>(*remaining, std::numeric_limits<int>::max()));
    if (reset)
        budget.resetAt = *reset * 1000;
    updateExhausted();
}

std::optional<qint64> RateLimits::exhaustedUntil(const QString &resource, int cost) const
{
    const auto it = m_budgets.constFind(resource);
    if (it == m_budgets.constEnd() || !it->remaining || !it->resetAt)
        return std::nullopt;
    // Example: 3 points left, cost 5, reset still ahead: the reset time comes back. A reset
    // already passed means the stored count no longer applies, so nothing is reported.
    if (*it->remaining >= cost || *it->resetAt <= now())
        return std::nullopt;
    return *it->resetAt;
}

void RateLimits::pauseUntil(qint64 resumeAt)
{
    // While waiting, an equal or earlier time is ignored and no signal is sent.
    if (m_waiting && resumeAt <= m_resumeAt)
        return;
    m_waiting = true;
    m_resumeAt = resumeAt;
    Q_EMIT waitingChanged();
}

void RateLimits::resume()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_resumeAt = 0;
    updateExhausted();
    Q_EMIT waitingChanged();
}

void RateLimits::updateExhausted()
{
    bool exhausted = false;
    qint64 until = 0;
    const qint64 at = now();
    for (const Budget &budget : std::as_const(m_budgets)) {
        if (budget.remaining && *budget.remaining == 0 && budget.resetAt && *budget.resetAt > at) {
            exhausted = true;
            until = std::max(until, *budget.resetAt);
        }
    }
    if (exhausted)
        m_resetCheck.start(int(std::min<qint64>(until - at + 1, std::numeric_limits<int>::max())));
    if (exhausted == m_exhausted)
        return;
    m_exhausted = exhausted;
    Q_EMIT exhaustedChanged(exhausted);
}

} // namespace quorvel
