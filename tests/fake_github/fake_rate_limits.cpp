/*
 * Keeps two hourly point budgets, one for GraphQL and one for every other (core) call, plus a
 * sliding one-minute list of write times, and turns each request into a RateDecision with either
 * rate headers or a refusal. admit picks the budget, restarts its window once an hour has passed,
 * and refuses when the charge would go over pointsPerHour. For writes it then checks the minute
 * window before recording the write and charging. A refusal never charges the budget, and counters
 * track all refusals and secondary ones apart. Time comes from now(), so tests can drive the
 * clock.
 */
#include "fake_rate_limits.h"

#include <QDateTime>

namespace fakegithub {

namespace {

constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kMinuteMs = 60 * 1000;

} // namespace

qint64 RateLimitModel::now() const
{
    // A set nowMs clock takes precedence over the wall clock, so tests can step time without
    // waiting.
    return m_rules.nowMs ? m_rules.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

RateDecision RateLimitModel::admit(bool graphql, bool write)
{
    const qint64 at = now();
    Budget &budget = graphql ? m_graphql : m_core;
    // A window opens at the first request and resets fully an hour after its start, not after the
    // last request; e.g. start 1000 ms, then a request at 3601000 ms opens a new window with used
    // 0.
    if (budget.windowStart == 0 || at >= budget.windowStart + kHourMs) {
        budget.windowStart = at;
        budget.used = 0;
    }
    // Reset is the window's end in whole seconds, e.g. start 1000500 ms gives (1000500 + 3600000)
    // / 1000 = 4600.
    const qint64 resetSeconds = (budget.windowStart + kHourMs) / 1000;
    // Only GraphQL writes pay mutationCost; a REST write costs 1 but still counts in the minute
    // window below.
    const int cost = graphql && write ? m_rules.mutationCost : 1;
    // budget is captured by reference, so x-ratelimit-used shows the count at the moment the
    // headers are built.
    const auto headersWith = [&](int remaining) {
        return QList<QPair<QByteArray, QByteArray>>{
            {"x-ratelimit-limit", QByteArray::number(m_rules.pointsPerHour)},
            {"x-ratelimit-remaining", QByteArray::number(std::max(0, remaining))},
            {"x-ratelimit-reset", QByteArray::number(resetSeconds)},
            {"x-ratelimit-used", QByteArray::number(budget.used)},
            {"x-ratelimit-resource", graphql ? QByteArray("graphql") : QByteArray("core")},
        };
    };

    RateDecision decision;
    // The check comes before charging: with 5000 points and 4998 used, a mutation costing 5 is
    // refused although 2 remain, and nothing is charged.
    if (budget.used + cost > m_rules.pointsPerHour) {
        ++m_refusals;
        decision.refused = true;
        decision.headers = headersWith(0);
        decision.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
        if (graphql) {
            decision.status = 200;
            decision.body =
                R"({"errors":[{"type":"RATE_LIMITED","message":"API rate limit exceeded for user ID 1."}]})";
        } else {
            decision.status = 403;
            decision.body =
                R"({"message":"API rate limit exceeded for user ID 1.","documentation_url":"https://docs.github.com/rest/overview/rate-limits-for-the-rest-api"})";
        }
        return decision;
    }
    if (write) {
        // Drops writes 60 seconds old or older; e.g. at 100000 ms, entries at or below 40000 go.
        while (!m_writes.empty() && m_writes.front() <= at - kMinuteMs)
            m_writes.pop_front();
        // The refused write is neither recorded nor charged, so the remaining header shows the
        // budget as it was.
        if (int(m_writes.size()) >= m_rules.secondaryPerMinute) {
            ++m_refusals;
            ++m_secondaryRefusals;
            decision.refused = true;
            decision.status = m_rules.secondaryAs429 ? 429 : 403;
            decision.headers = headersWith(m_rules.pointsPerHour - budget.used);
            decision.headers.append(
                qMakePair(QByteArray("retry-after"), QByteArray::number(m_rules.retryAfterSeconds)));
            decision.headers.append(
                qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
            decision.body =
                R"({"message":"You have exceeded a secondary rate limit. Please wait a few minutes before you try again.","documentation_url":"https://docs.github.com/rest/overview/rate-limits-for-the-rest-api#about-secondary-rate-limits"})";
            return decision;
        }
        m_writes.push_back(at);
    }
    // Charged only after both the hourly and the per-minute checks pass.
    budget.used += cost;
    decision.headers = headersWith(m_rules.pointsPerHour - budget.used);
    return decision;
}

} // namespace fakegithub
