/*
 * Builds the table of the eight key kinds. Each kind gets a stale time, retries of network errors
 * up to twice with defaultRetryDelayMs waits, and a disk form: typed kinds go through
 * QVariant::value<T>, and array and object kinds through QJson conversions. A name missing from
 * the table gets the fallback kind, whose stale time is 0, which retries the same way and which
 * has no converters.
 */
#include "board/query_kinds.h"

#include "board/board_json.h"
#include "github/errors.h"

#include <QJsonDocument>
#include <algorithm>

namespace quorvel {

std::function<bool(int, const std::exception_ptr &)> retryNetworkErrors(int maxRetries)
{
    return [maxRetries](int failureCount, const std::exception_ptr &error) {
        // `failureCount` counts failures so far: with 2, the first and second failures are retried
        // and the third ends the fetch (3 <= 2 fails).
        return failureCount <= maxRetries && isNetworkError(error);
    };
}

std::function<bool(int, const std::exception_ptr &)> retryAnyError(int maxRetries)
{
    return [maxRetries](int failureCount, const std::exception_ptr &) { return failureCount <= maxRetries; };
}

qint64 defaultRetryDelayMs(int failureCount)
{
    // The clamp keeps the shift between 0 and 30 bits. Counts 1, 2 and 3 give 1000, 2000 and 4000
    // ms; from 4 on the wait is capped at 8000 ms.
    const int n = std::clamp(failureCount - 1, 0, 30);
    return std::min<qint64>(1000LL << n, 8000);
}

namespace {

QueryKind kind(qint64 staleTimeMs, std::function<QJsonValue(const QVariant &)> toJson,
               std::function<QVariant(const QJsonValue &)> fromJson)
{
    QueryKind k;
    k.staleTimeMs = staleTimeMs;
    k.shouldRetry = retryNetworkErrors(2);
    k.retryDelayMs = defaultRetryDelayMs;
    k.toJson = std::move(toJson);
    k.fromJson = std::move(fromJson);
    return k;
}

template <typename T, typename ToJson, typename FromJson>
QueryKind typedKind(qint64 staleTimeMs, ToJson toJsonFn, FromJson fromJsonFn)
{
    // The typed data is taken out of the QVariant and wrapped back, so the kind's converters need
    // only the concrete type.
    return kind(
        staleTimeMs, [toJsonFn](const QVariant &data) { return QJsonValue(toJsonFn(data.value<T>())); },
        [fromJsonFn](const QJsonValue &json) { return QVariant::fromValue(fromJsonFn(json)); });
}

// Appends Qt's compact text of a list's array, one element's tree at a time.
template <typename T> void appendCompactArray(QByteArray &out, const QList<T> &items)
{
    out += '[';
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        // Each card's tree is built, written and dropped before the next, so only one card's tree
        // exists at a time.
        out += QJsonDocument(toJson(items[i])).toJson(QJsonDocument::Compact);
    }
    out += ']';
}

QueryKind arrayKind(qint64 staleTimeMs)
{
    return kind(
        staleTimeMs, [](const QVariant &data) { return QJsonValue(data.toJsonArray()); },
        [](const QJsonValue &json) { return QVariant(json.toArray()); });
}

} // namespace

QueryKinds::QueryKinds()
{
    m_fallback.shouldRetry = retryNetworkErrors(2);
    m_fallback.retryDelayMs = defaultRetryDelayMs;
}

QueryKinds QueryKinds::standard()
{
    QueryKinds kinds;

    kinds.insert(QString::fromLatin1(query_kind::kBoards),
                 typedKind<BoardList>(
                     300000, [](const BoardList &v) { return toJson(v); }, boardListFromJson));
    kinds.insert(QString::fromLatin1(query_kind::kRepos), arrayKind(300000));
    QueryKind repo = kind(
        600000, [](const QVariant &data) { return QJsonValue(data.toJsonObject()); },
        [](const QJsonValue &json) { return QVariant(json.toObject()); });
    // The home repository fetched alone is tried twice whatever the failure.
    repo.shouldRetry = retryAnyError(1);
    kinds.insert(QString::fromLatin1(query_kind::kRepo), repo);
    kinds.insert(QString::fromLatin1(query_kind::kProjectColumns),
                 typedKind<ProjectColumns>(
                     600000, [](const ProjectColumns &v) { return toJson(v); }, projectColumnsFromJson));
    QueryKind projectItems = typedKind<CardList>(
        120000, [](const CardList &v) { return toJson(v); }, cardListFromJson);
    // Only project items write their text piecewise; the other kinds are written from their whole
    // toJson value.
    projectItems.appendJsonText = [](QByteArray &out, const QVariant &data) {
        appendCompactArray(out, data.value<CardList>());
    };
    kinds.insert(QString::fromLatin1(query_kind::kProjectItems), projectItems);
    kinds.insert(QString::fromLatin1(query_kind::kRepoLabels),
                 typedKind<QList<Label>>(
                     600000, [](const QList<Label> &v) { return toJson(v); }, labelListFromJson));
    kinds.insert(QString::fromLatin1(query_kind::kLabels), arrayKind(600000));
    kinds.insert(QString::fromLatin1(query_kind::kIssueComments), arrayKind(30000));
    return kinds;
}

const QueryKind &QueryKinds::of(const QString &name) const
{
    const auto it = m_kinds.constFind(name);
    // Falls back for names never inserted, including keys whose first member is not a string.
    return it == m_kinds.constEnd() ? m_fallback : *it;
}

} // namespace quorvel
