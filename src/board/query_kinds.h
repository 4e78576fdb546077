#pragma once

#include "model/board_types.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QVariant>
#include <exception>
#include <functional>
#include <optional>

// The data types the query cache holds, so that QVariant can carry them.
Q_DECLARE_METATYPE(quorvel::BoardList)
Q_DECLARE_METATYPE(quorvel::ProjectColumns)
Q_DECLARE_METATYPE(quorvel::CardList)
Q_DECLARE_METATYPE(QList<quorvel::Label>)

// What the cache knows about each kind of key (the first member of a key): how long its data stays
// fresh, how failures are retried, and how its data is written to and read from disk.
namespace quorvel {

namespace query_kind {
inline constexpr auto kBoards = "boards";                  // BoardList
inline constexpr auto kRepos = "repos";                    // QJsonArray of REST repository records
inline constexpr auto kRepo = "repo";                      // QJsonObject, one REST repository record
inline constexpr auto kProjectColumns = "project-columns"; // ProjectColumns
inline constexpr auto kProjectItems = "project-items";     // CardList
inline constexpr auto kRepoLabels = "repo-labels";         // QList<Label> with GraphQL ids
inline constexpr auto kLabels = "labels";                  // QJsonArray of REST label records
inline constexpr auto kIssueComments = "issue-comments";   // QJsonArray of REST comment records
} // namespace query_kind

struct QueryKind {
    qint64 staleTimeMs = 0;
    // Whether to try again after the `failureCount`-th failed attempt of a fetch.
    std::function<bool(int failureCount, const std::exception_ptr &error)> shouldRetry;
    // The wait before the next attempt, after `failureCount` failures.
    std::function<qint64(int failureCount)> retryDelayMs;
    // Disk form of the data; kinds without converters are never written.
    std::function<QJsonValue(const QVariant &data)> toJson;
    std::function<QVariant(const QJsonValue &json)> fromJson;
    // Appends the same disk form as compact JSON text, the text toJson's value gives, made a piece
    // at a time: a tree of a 5000-card board held whole costs more memory than its text. Optional.
    std::function<void(QByteArray &out, const QVariant &data)> appendJsonText;
    [[nodiscard]] bool isPersistable() const { return toJson && fromJson; }
};

// Network errors only, at most `maxRetries` retries.
[[nodiscard]] std::function<bool(int, const std::exception_ptr &)> retryNetworkErrors(int maxRetries = 2);
// Any error, at most `maxRetries` retries.
[[nodiscard]] std::function<bool(int, const std::exception_ptr &)> retryAnyError(int maxRetries);
// min(1000 × 2^(failureCount − 1), 8000): 1000 ms, then 2000 ms, ...
[[nodiscard]] qint64 defaultRetryDelayMs(int failureCount);

class QueryKinds {
public:
    QueryKinds();
    // The eight kinds with their stale times and disk forms.
    [[nodiscard]] static QueryKinds standard();

    void insert(const QString &name, QueryKind kind) { m_kinds.insert(name, std::move(kind)); }
    // The kind of a key's first member; unknown kinds are never fresh, retry network errors and
    // are not written to disk.
    [[nodiscard]] const QueryKind &of(const QString &name) const;
    [[nodiscard]] const QueryKind &of(const QJsonArray &key) const { return of(key.first().toString()); }
    [[nodiscard]] bool contains(const QString &name) const { return m_kinds.contains(name); }

private:
    QHash<QString, QueryKind> m_kinds;
    QueryKind m_fallback;
};

} // namespace quorvel
