#pragma once

#include "board/query_clock.h"
#include "board/query_kinds.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The in-memory query cache: every read from GitHub goes through one entry per query key.
//
// A key is a JSON array whose first member names the kind of data ("project-items", ...; see
// query_kinds.h for the eight kinds and query_keys.h for builders). An entry holds the data its
// loader returned (a typed QVariant: BoardList, CardList, ...), when it arrived, and whether it
// is loading, failed or stale. Screens hold a QueryObserver per entry they show; the board
// mutations and the replay of queued changes read and write entries directly.
//
// Rules that hold for every entry:
//  - one running fetch per key, shared by everyone who asks; a cancelled fetch's answer is dropped;
//  - a fetch starts only while online, else it waits ("paused") and starts when online again;
//  - failures are retried by the kind's policy (network errors only, twice, after 1000 and
//    2000 ms); a retry also waits for online and for the window to be in front;
//  - an observer that starts using stale or missing data fetches it; on reconnection, and on a
//    window return while automatic refresh is allowed, stale entries in use refetch;
//  - an entry nobody observes is removed 7 days after its last observer went away.
namespace quorvel {

using QueryKey = QJsonArray;
// Loads the data of one entry. Throws GitHub's error classes on failure.
using QueryLoader = std::function<QCoro::Task<QVariant>()>;

enum class QueryStatus { Pending, Success, Error };
enum class FetchStatus { Idle, Fetching, Paused };
enum class QueryEventType { Added, Removed, Updated };
// How a mutation treats the network: queue-capable edits run whatever the state (the change queue
// decides what happens offline); the others wait while offline.
enum class MutationNetworkMode { Always, OnlineOnly };

// The state of one entry.
struct QueryState {
    QVariant data;            // invalid while there is no data
    qint64 dataUpdatedAt = 0; // ms since the epoch; 0 without data
    int dataUpdateCount = 0;
    QueryStatus status = QueryStatus::Pending;
    FetchStatus fetchStatus = FetchStatus::Idle;
    std::exception_ptr error; // the last failure (kept beside the data, which stays shown)
    qint64 errorUpdatedAt = 0;
    int errorUpdateCount = 0;
    int fetchFailureCount = 0; // failed attempts of the current fetch
    std::exception_ptr fetchFailureReason;
    bool isInvalidated = false;

    [[nodiscard]] bool hasData() const { return data.isValid(); }
    [[nodiscard]] bool isFetching() const { return fetchStatus != FetchStatus::Idle; }
    // No data yet and a fetch is running or waiting.
    [[nodiscard]] bool isLoading() const { return !hasData() && isFetching(); }
    // The message of the last error, empty without one.
    [[nodiscard]] QString errorMessage() const;
};

// The text form of a key, by which an entry is found again (also written to disk).
[[nodiscard]] QString queryHash(const QueryKey &key);
// True when `key` starts with every member of `prefix`.
[[nodiscard]] bool keyHasPrefix(const QueryKey &key, const QueryKey &prefix);

// Thrown to fetchQuery() callers whose fetch was cancelled before it answered.
class QueryCancelledError : public std::exception {
public:
    const char *what() const noexcept override { return "query cancelled"; }
};

class QueryObserver;

class QueryCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kGcTimeMs = 7LL * 24 * 60 * 60 * 1000;

    explicit QueryCache(std::shared_ptr<QueryClock> clock, QueryKinds kinds = QueryKinds::standard(),
                        QObject *parent = nullptr);
    ~QueryCache() override;

    [[nodiscard]] QueryClock &clock() const { return *m_clock; }
    [[nodiscard]] const QueryKinds &kinds() const { return m_kinds; }

    // --- Reading -----------------------------------------------------------------------------
    // The data of a key; nullopt when there is none.
    [[nodiscard]] std::optional<QVariant> data(const QueryKey &key) const;
    template <typename T> [[nodiscard]] std::optional<T> dataAs(const QueryKey &key) const
    {
        const auto value = data(key);
        if (!value || !value->canConvert<T>())
            return std::nullopt;
        return value->value<T>();
    }
    // The whole state of a key; nullopt when the cache has no entry for it.
    [[nodiscard]] std::optional<QueryState> state(const QueryKey &key) const;
    // Keys of every entry, in the cache's order (creation order).
    [[nodiscard]] QList<QueryKey> keys() const;
    // Whether the entry's data is stale (missing, invalidated, or older than the kind's stale time).
    [[nodiscard]] bool isStale(const QueryKey &key) const;

    // --- Writing -----------------------------------------------------------------------------
    // Replaces the data (an optimistic edit, or a write by replay); the entry is created if needed.
    // It does not stop a running fetch: cancel() first so that an older answer cannot overwrite it.
    void setData(const QueryKey &key, const QVariant &value);
    // Writes a function of the old data (nullopt when there is none); returning nullopt leaves the
    // entry as it was.
    void updateData(const QueryKey &key,
                    const std::function<std::optional<QVariant>(const std::optional<QVariant> &old)> &update);
    // Cancels the running fetches of every key that starts with `prefix`; their answers are dropped
    // and the entries keep their current data.
    void cancel(const QueryKey &prefix);
    // Marks every key that starts with `prefix` stale, and refetches those in use (a running fetch
    // is cancelled and started again, so the answer reflects what happened before this call).
    void invalidate(const QueryKey &prefix);
    // Refetches the keys starting with `prefix` that are in use, and finishes when all have
    // answered (or failed, or were cancelled). Never throws.
    QCoro::Task<> refetch(QueryKey prefix);
    // Gives the data of `key`, fetching it with `loader` when missing or stale (older than
    // `staleTimeMs`, or the kind's stale time when negative). Shares a running fetch. Throws the
    // fetch's error, or QueryCancelledError.
    QCoro::Task<QVariant> fetchQuery(QueryKey key, QueryLoader loader, qint64 staleTimeMs = -1);
    // Empties the cache (sign-out, another token, entering or leaving the demo). Running fetches
    // are dropped. Observers stay attached to fresh empty entries and fetch again only when their
    // query is next set, enabled or refetched.
    void clear();

    // --- Network and window ------------------------------------------------------------------
    // The connectivity monitor's flag. Going online starts waiting fetches and refetches stale
    // entries in use.
    void setOnline(bool online);
    [[nodiscard]] bool isOnline() const { return m_online; }
    // Whether the window is in front (visible). Becoming visible is a window return.
    void setWindowVisible(bool visible);
    [[nodiscard]] bool isWindowVisible() const { return m_visible; }
    // The window gained focus: refetches stale entries in use, if automatic refresh is allowed.
    void windowFocused();
    // Set by the refresh gate. Focus refetches and the open board's interval run only when allowed.
    void setAutoRefreshAllowed(bool allowed);
    [[nodiscard]] bool isAutoRefreshAllowed() const { return m_autoRefreshAllowed; }
    // Refetches every stale entry in use (what a window return does).
    void refetchStaleInUse();

    // --- Mutations ---------------------------------------------------------------------------
    // Runs one mutation, counted while it runs (the refresh gate's "saving"). Never retried;
    // OnlineOnly waits while offline. Rethrows the mutation's error.
    QCoro::Task<> runMutation(MutationNetworkMode mode, std::function<QCoro::Task<>()> mutation);
    [[nodiscard]] int runningMutations() const { return m_runningMutations; }

    // --- Persistence support -----------------------------------------------------------------
    struct EntrySnapshot {
        QueryKey key;
        QString hash;
        QString kind;
        QueryState state; // data implicitly shared: taking a snapshot copies no cards
    };
    // Every entry with its state, in the cache's order.
    [[nodiscard]] QList<EntrySnapshot> snapshot() const;
    // Puts restored data in: creates the entry (success, not fetching) when missing; an existing
    // entry takes it only when `dataUpdatedAt` is newer than its own.
    void hydrate(const QueryKey &key, const QVariant &data, qint64 dataUpdatedAt);

Q_SIGNALS:
    void entryEvent(quorvel::QueryEventType type, const QJsonArray &key);
    void mutationEvent(quorvel::QueryEventType type);
    void runningMutationsChanged(int count);
    void onlineChanged(bool online);

private:
    friend class QueryObserver;
    struct Entry;
    class Completion;
    using EntryPtr = std::shared_ptr<Entry>;

    EntryPtr find(const QString &hash) const;
    EntryPtr findOrCreate(const QueryKey &key);
    void remove(const EntryPtr &entry);
    void notify(const EntryPtr &entry, QueryEventType type = QueryEventType::Updated);
    [[nodiscard]] bool isStale(const Entry &entry, qint64 staleTimeMs = -1) const;
    [[nodiscard]] bool isActive(const Entry &entry) const;
    [[nodiscard]] bool canRun(const Entry &entry) const;
    std::shared_ptr<Completion> startFetch(const EntryPtr &entry, bool cancelRunning);
    void cancelFetch(const EntryPtr &entry);
    QCoro::Task<> runAttempt(QString hash, quint64 fetchId);
    void attemptFinished(const EntryPtr &entry, std::optional<QVariant> value, std::exception_ptr error);
    void retryDue(const QString &hash, quint64 fetchId);
    void continuePaused();
    void scheduleGc(const EntryPtr &entry);
    void attachObserver(const EntryPtr &entry, QueryObserver *observer);
    void detachObserver(const EntryPtr &entry, QueryObserver *observer);
    void observerOptionsChanged(const EntryPtr &entry, QueryObserver *observer, bool mounting);

    std::shared_ptr<QueryClock> m_clock;
    QueryKinds m_kinds;
    QHash<QString, EntryPtr> m_entries;
    std::vector<EntryPtr> m_order;
    quint64 m_nextFetchId = 1;
    bool m_online = true;
    bool m_visible = true;
    bool m_autoRefreshAllowed = true;
    int m_runningMutations = 0;
    std::vector<std::coroutine_handle<>> m_onlineWaiters;
};

// A screen's use of one entry. While it exists with a key, the entry counts as in use (and is not
// removed); while it is also enabled, it fetches stale or missing data, takes part in focus and
// reconnection refetches, and runs its refresh interval. `changed` fires after every change of
// the entry's state or of the key.
class QueryObserver : public QObject {
    Q_OBJECT
public:
    explicit QueryObserver(QueryCache *cache, QObject *parent = nullptr);
    ~QueryObserver() override;

    // Uses `key`, loaded by `loader`. `enabled` carries the query's "runs only when" condition:
    // a disabled observer shows cached data but never fetches.
    void setQuery(const QueryKey &key, QueryLoader loader, bool enabled = true);
    void setEnabled(bool enabled);
    // Stops using any entry.
    void reset();
    // Refetch every `intervalMs` while automatic refresh is allowed and the window is in front;
    // 0 switches it off.
    void setRefetchInterval(qint64 intervalMs);

    [[nodiscard]] const QueryKey &key() const { return m_key; }
    [[nodiscard]] bool hasKey() const { return m_hasKey; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    // The entry's current state (a default, pending state without a key).
    [[nodiscard]] QueryState state() const;
    [[nodiscard]] std::optional<QVariant> data() const;
    template <typename T> [[nodiscard]] std::optional<T> dataAs() const
    {
        const auto value = data();
        if (!value || !value->canConvert<T>())
            return std::nullopt;
        return value->value<T>();
    }
    // Fetches now, sharing a running fetch, and finishes when it is done. Never throws.
    QCoro::Task<> refetch();

Q_SIGNALS:
    void changed();

private:
    friend class QueryCache;
    void entryChanged();
    void updateInterval();
    void intervalDue();

    QPointer<QueryCache> m_cache;
    QueryKey m_key;
    QString m_hash;
    bool m_hasKey = false;
    bool m_enabled = true;
    QueryLoader m_loader;
    qint64 m_intervalMs = 0;
    ClockTimerHandle m_intervalTimer;
};

} // namespace quorvel
