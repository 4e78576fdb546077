#pragma once

#include "github/errors.h"
#include "shell/http_facility.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>

namespace quorvel {

// GitHub asked the program to slow down: a primary limit (the hour's points are used up) or a
// secondary limit (too many requests too quickly). The request was refused, never applied, so it
// can be sent again once `resumeAt` has passed. Not a network error and not a failure of an edit.
class RateLimitedError : public GitHubApiError {
public:
    RateLimitedError(int status, const QString &detail, qint64 resumeAt, bool primary)
        : GitHubApiError(status, detail), m_resumeAt(resumeAt), m_primary(primary)
    {}
    [[nodiscard]] QString name() const override { return QStringLiteral("RateLimitedError"); }
    // Milliseconds since the epoch.
    [[nodiscard]] qint64 resumeAt() const { return m_resumeAt; }
    [[nodiscard]] bool isPrimary() const { return m_primary; }

private:
    qint64 m_resumeAt;
    bool m_primary;
};

[[nodiscard]] bool isRateLimited(const std::exception_ptr &error);

// GitHub's own advice when an answer names no time: wait at least a minute.
inline constexpr qint64 kDefaultRateLimitWaitMs = 60000;

// When an answer is GitHub's refusal for rate reasons, the time it may be tried again; empty for
// every other answer (a 403 for missing permission stays a plain refusal). `graphqlErrors` are the
// `errors` of a GraphQL answer, empty for REST.
struct RateLimitVerdict {
    qint64 resumeAt = 0;
    bool primary = false;
};
[[nodiscard]] std::optional<RateLimitVerdict> rateLimitVerdict(int status, const HttpHeaders &headers,
                                                               const QByteArray &body,
                                                               const QJsonArray &graphqlErrors, qint64 nowMs);

// What GitHub's rate headers said last, per budget ("graphql", "core", …), and whether the program
// is waiting for a limit to pass. Fed by the transport with every answer; read by the replay's
// pacing and by the board header.
class RateLimits : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)
    Q_PROPERTY(qint64 resumeAt READ resumeAt NOTIFY waitingChanged)
public:
    struct Budget {
        std::optional<int> remaining;
        std::optional<qint64> resetAt; // ms since the epoch
    };

    explicit RateLimits(QObject *parent = nullptr);

    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }
    [[nodiscard]] qint64 now() const;

    // x-ratelimit-resource, -remaining and -reset of one answer; answers without them change nothing.
    void recordHeaders(const HttpHeaders &headers);
    [[nodiscard]] Budget budget(const QString &resource) const { return m_budgets.value(resource); }
    // The budget has fewer than `cost` points left and its reset is still to come: when it resets.
    [[nodiscard]] std::optional<qint64> exhaustedUntil(const QString &resource, int cost) const;

    // GitHub refused a request until `resumeAt`: nothing more is sent before then, whoever sends it.
    void noteRefusal(qint64 resumeAt) { m_refusedUntil = std::max(m_refusedUntil, resumeAt); }
    [[nodiscard]] std::optional<qint64> refusedUntil() const
    {
        return m_refusedUntil > now() ? std::optional<qint64>(m_refusedUntil) : std::nullopt;
    }

    // The program holds back until `resumeAt` (the later of two pauses wins).
    void pauseUntil(qint64 resumeAt);
    void resume();
    [[nodiscard]] bool isWaiting() const { return m_waiting; }
    [[nodiscard]] qint64 resumeAt() const { return m_waiting ? m_resumeAt : 0; }

Q_SIGNALS:
    void waitingChanged();
    // A budget went to zero points before its reset, or came back (automatic refresh holds off).
    void exhaustedChanged(bool exhausted);

private:
    void updateExhausted();

    std::function<qint64()> m_now;
    QHash<QString, Budget> m_budgets;
    bool m_waiting = false;
    qint64 m_resumeAt = 0;
    qint64 m_refusedUntil = 0;
    bool m_exhausted = false;
    // Looks again when the spent budget resets, as nothing else may be sent to tell.
    QTimer m_resetCheck;
};

} // namespace quorvel
