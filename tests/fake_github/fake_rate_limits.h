#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

// GitHub's rate limits as the fake plays them: an hour's points per budget, and a secondary limit
// on content-creating requests per minute.
namespace fakegithub {

struct RateLimitRules {
    int pointsPerHour = 5000;
    int mutationCost = 5;          // a GraphQL mutation; a query or a REST call costs 1
    int secondaryPerMinute = 80;   // mutations and REST writes in any 60 seconds
    int retryAfterSeconds = 60;    // what a secondary refusal asks for
    bool secondaryAs429 = false;   // GitHub answers a secondary limit with 403 or 429
    std::function<qint64()> nowMs; // the wall clock when unset
};

// One refusal or the rate headers of an admitted request.
struct RateDecision {
    bool refused = false;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

class RateLimitModel {
public:
    explicit RateLimitModel(RateLimitRules rules) : m_rules(std::move(rules)) {}

    // Charges the request to its budget, or refuses it the way GitHub does: a spent hour with
    // x-ratelimit-remaining 0 (403 for REST, a RATE_LIMITED error for GraphQL), too many writes
    // in a minute with 403 or 429 and retry-after.
    RateDecision admit(bool graphql, bool write);

    [[nodiscard]] int refusals() const { return m_refusals; }
    [[nodiscard]] int secondaryRefusals() const { return m_secondaryRefusals; }

private:
    struct Budget {
        qint64 windowStart = 0;
        int used = 0;
    };
    [[nodiscard]] qint64 now() const;

    RateLimitRules m_rules;
    Budget m_graphql;
    Budget m_core;
    std::deque<qint64> m_writes;
    int m_refusals = 0;
    int m_secondaryRefusals = 0;
};

} // namespace fakegithub
