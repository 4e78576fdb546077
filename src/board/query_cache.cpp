/*
 * Caches query results under the compact JSON text of their keys, runs at most one fetch per entry
 * at a time with retries, pauses fetches while offline, and removes entries left unobserved and
 * idle. Entries live in m_entries by hash and in m_order by creation. startFetch gives each fetch
 * an id and a Completion; runAttempt calls the loader, and attemptFinished either schedules a
 * retry or settles the state and resumes every coroutine awaiting that Completion. Every step that
 * comes back after waiting checks the entry and its fetch id again, so cancel, restart and clear
 * only have to change or zero the id to drop a late answer. QueryObserver attaches to one entry,
 * supplies its loader, hears every notify through entryChanged, and can refetch on an interval.
 */
#include "board/query_cache.h"

#include "github/errors.h"

#include <QJsonDocument>
#include <algorithm>

namespace quorvel {

QString QueryState::errorMessage() const
{
    if (!error)
        return {};
    return quorvel::errorMessage(error);
}

// Equal keys give equal text and so the same entry. The hash is the whole compact JSON, not a
// digest.
QString queryHash(const QueryKey &key)
{
    return QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact));
}

// Element by element from the start; an empty prefix matches every key. Example: ["board", 7] has
// the prefix ["board"] but not ["board", 8].
bool keyHasPrefix(const QueryKey &key, const QueryKey &prefix)
{
    if (prefix.size() > key.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (key.at(i) != prefix.at(i))
            return false;
    }
    return true;
}

// The end of one fetch, awaited by everyone who asked for it.
class QueryCache::Completion {
public:
    // Set before waiters resume, so a later co_await returns at once.
    bool done = false;
    bool cancelled = false;
    std::exception_ptr error;
    QVariant data;
    std::vector<std::coroutine_handle<>> waiters;

    // The waiters are moved out first, so a resumed coroutine that awaits again does not change
    // the list being walked.
    void finish()
    {
        done = true;
        auto resume = std::move(waiters);
        waiters.clear();
        for (auto handle : resume)
            handle.resume();
    }

    struct Awaiter {
        Completion *completion;
        bool await_ready() const noexcept { return completion->done; }
        void await_suspend(std::coroutine_handle<> handle) { completion->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{this}; }
};

struct QueryCache::Entry {
    QueryKey key;
    QString hash;
    QString kind;
    QueryState state;
    QueryLoader loader;
    QList<QueryObserver *> observers;
    quint64 fetchId = 0;   // the running or waiting fetch; 0 when idle
    bool retrying = false; // the next attempt of the running fetch is a retry
    ClockTimerHandle retryTimer;
    ClockTimerHandle gcTimer;
    // Shared by every caller waiting on the current fetch; each keeps it alive while it waits.
    std::shared_ptr<Completion> completion;
};

namespace {

// Waits until the cache is online.
struct OnlineAwaiter {
    // Copied when made; runMutation's loop checks the cache's flag again after each wake.
    bool online;
    std::vector<std::coroutine_handle<>> *waiters;
    bool await_ready() const noexcept { return online; }
    void await_suspend(std::coroutine_handle<> handle) { waiters->push_back(handle); }
    void await_resume() const noexcept {}
};

} // namespace

QueryCache::QueryCache(std::shared_ptr<QueryClock> clock, QueryKinds kinds, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_kinds(std::move(kinds))
{}

// Fetches and mutations still waiting are left suspended: the cache lives until the program ends,
// and nothing may run against a half-destroyed cache.
QueryCache::~QueryCache()
{
    // A running fetch may hold an entry past the cache; its timers must not call back into it.
    for (const EntryPtr &entry : std::as_const(m_entries)) {
        entry->retryTimer.reset();
        entry->gcTimer.reset();
    }
}

// ----- Lookup ------------------------------------------------------------------------------------

QueryCache::EntryPtr QueryCache::find(const QString &hash) const
{
    // A null pointer when no entry has this hash.
    return m_entries.value(hash);
}

QueryCache::EntryPtr QueryCache::findOrCreate(const QueryKey &key)
{
    const QString hash = queryHash(key);
    if (EntryPtr existing = find(hash))
        return existing;
    auto entry = std::make_shared<Entry>();
    entry->key = key;
    entry->hash = hash;
    // The kind is the first key element, used to look up stale time and retry rules.
    entry->kind = key.first().toString();
    m_entries.insert(hash, entry);
    m_order.push_back(entry);
    // A new entry has no observers yet, so its collection timer starts at once; attachObserver
    // stops it.
    scheduleGc(entry);
    notify(entry, QueryEventType::Added);
    return entry;
}

void QueryCache::remove(const EntryPtr &entry)
{
    // Ignores an entry that was already removed or replaced under its hash, for example after
    // clear.
    if (m_entries.value(entry->hash) != entry)
        return;
    m_entries.remove(entry->hash);
    std::erase(m_order, entry);
    entry->gcTimer.reset();
    entry->retryTimer.reset();
    Q_EMIT entryEvent(QueryEventType::Removed, entry->key);
}

void QueryCache::notify(const EntryPtr &entry, QueryEventType type)
{
    Q_EMIT entryEvent(type, entry->key);
    // Observers are copied into guarded pointers first, because entryChanged may detach or delete
    // observers while the list is walked.
    QList<QPointer<QueryObserver>> observers;
    observers.reserve(entry->observers.size());
    for (QueryObserver *observer : std::as_const(entry->observers))
        observers.append(observer);
    for (const auto &observer : observers) {
        if (observer)
            observer->entryChanged();
    }
}

std::optional<QVariant> QueryCache::data(const QueryKey &key) const
{
    const EntryPtr entry = find(queryHash(key));
    if (!entry || !entry->state.hasData())
        return std::nullopt;
    return entry->state.data;
}

std::optional<QueryState> QueryCache::state(const QueryKey &key) const
{
    const EntryPtr entry = find(queryHash(key));
    if (!entry)
        return std::nullopt;
    return entry->state;
}

QList<QueryKey> QueryCache::keys() const
{
    QList<QueryKey> out;
    out.reserve(qsizetype(m_order.size()));
    for (const EntryPtr &entry : m_order)
        out.append(entry->key);
    return out;
}

bool QueryCache::isStale(const QueryKey &key) const
{
    const EntryPtr entry = find(queryHash(key));
    return !entry || isStale(*entry);
}

// A negative staleTimeMs takes the kind's. Example: data at 1000 and stale time 500 make the entry
// stale from 1500 on. Missing data or an invalidation is always stale.
bool QueryCache::isStale(const Entry &entry, qint64 staleTimeMs) const
{
    if (!entry.state.hasData() || entry.state.isInvalidated)
        return true;
    const qint64 stale = staleTimeMs >= 0 ? staleTimeMs : m_kinds.of(entry.kind).staleTimeMs;
    return m_clock->now() >= entry.state.dataUpdatedAt + stale;
}

// True when at least one attached observer is enabled.
bool QueryCache::isActive(const Entry &entry) const
{
    return std::any_of(entry.observers.cbegin(), entry.observers.cend(),
                       [](const QueryObserver *observer) { return observer->isEnabled(); });
}

bool QueryCache::canRun(const Entry &entry) const
{
    // A first attempt needs the network; a retry also waits for the window to be in front.
    return m_online && (!entry.retrying || m_visible);
}

// ----- Fetching ----------------------------------------------------------------------------------

std::shared_ptr<QueryCache::Completion> QueryCache::startFetch(const EntryPtr &entry, bool cancelRunning)
{
    // Without cancelRunning, a running fetch is joined, not restarted.
    const bool running = entry->fetchId != 0;
    if (running && !cancelRunning)
        return entry->completion;
    // With no loader nothing can start: null when idle, which fetchQuery turns into a cancelled
    // error.
    if (!entry->loader)
        return running ? entry->completion : nullptr;

    // Restarting keeps the waiters: they asked for an answer, and the new fetch gives a newer one.
    entry->fetchId = m_nextFetchId++;
    entry->retryTimer.reset();
    entry->retrying = false;
    entry->state.fetchFailureCount = 0;
    entry->state.fetchFailureReason = nullptr;
    if (!running)
        entry->completion = std::make_shared<Completion>();
    std::shared_ptr<Completion> completion = entry->completion;
    const quint64 fetchId = entry->fetchId;
    // A fetch that cannot run waits as Paused until continuePaused or retryDue starts it.
    if (canRun(*entry)) {
        entry->state.fetchStatus = FetchStatus::Fetching;
        notify(entry);
        // Not awaited here; the attempt reports through attemptFinished.
        runAttempt(entry->hash, fetchId);
    } else {
        entry->state.fetchStatus = FetchStatus::Paused;
        notify(entry);
    }
    return completion;
}

// The hash is taken by value because the coroutine outlives the caller; the loader is copied, so
// changes to the entry during the await do not affect it.
QCoro::Task<> QueryCache::runAttempt(QString hash, quint64 fetchId)
{
    QueryLoader loader;
    {
        const EntryPtr entry = find(hash);
        if (!entry || entry->fetchId != fetchId)
            co_return;
        loader = entry->loader;
    }
    // The cache may be destroyed while the loader runs.
    QPointer<QueryCache> self(this);
    std::optional<QVariant> value;
    std::exception_ptr error;
    try {
        QCoro::Task<QVariant> task = loader();
        QVariant answer = co_await task;
        value = std::move(answer);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    const EntryPtr entry = find(hash);
    // Cancelled, restarted or cleared meanwhile: this answer is dropped.
    if (!entry || entry->fetchId != fetchId)
        co_return;
    attemptFinished(entry, std::move(value), error);
}

void QueryCache::attemptFinished(const EntryPtr &entry, std::optional<QVariant> value,
                                 std::exception_ptr error)
{
    QueryState &st = entry->state;
    const qint64 now = m_clock->now();
    // On failure the old data stays in place, and only the error fields change.
    if (value) {
        st.data = std::move(*value);
        st.dataUpdatedAt = now;
        ++st.dataUpdateCount;
        st.status = QueryStatus::Success;
        st.error = nullptr;
        st.isInvalidated = false;
        st.fetchFailureCount = 0;
        st.fetchFailureReason = nullptr;
    } else {
        ++st.fetchFailureCount;
        st.fetchFailureReason = error;
        const QueryKind &kind = m_kinds.of(entry->kind);
        // A retry keeps fetchId and the completion, so waiters go on waiting and the entry stays
        // busy.
        if (kind.shouldRetry && kind.shouldRetry(st.fetchFailureCount, error)) {
            // Still fetching while it waits for the next attempt.
            entry->retrying = true;
            const qint64 delay = kind.retryDelayMs ? kind.retryDelayMs(st.fetchFailureCount)
                                                   : defaultRetryDelayMs(st.fetchFailureCount);
            const QString hash = entry->hash;
            const quint64 fetchId = entry->fetchId;
            // The timer captures the hash and id, not the entry, and is checked again when due.
            entry->retryTimer = m_clock->schedule(delay, [this, hash, fetchId] { retryDue(hash, fetchId); });
            notify(entry);
            return;
        }
        st.error = error;
        st.errorUpdatedAt = now;
        ++st.errorUpdateCount;
        st.status = QueryStatus::Error;
    }
    st.fetchStatus = FetchStatus::Idle;
    entry->fetchId = 0;
    entry->retrying = false;
    entry->retryTimer.reset();
    // The completion is taken off before notify, so observers see an idle entry; waiters resume
    // last, after observers.
    std::shared_ptr<Completion> completion = std::move(entry->completion);
    entry->completion.reset();
    // Entries with no observers are collected once their fetch ends.
    if (entry->observers.isEmpty())
        scheduleGc(entry);
    if (completion) {
        // Data is the state's data, which on error is the older data, if any.
        completion->error = st.status == QueryStatus::Error ? st.error : nullptr;
        completion->data = st.data;
    }
    notify(entry);
    if (completion)
        completion->finish();
}

// A retry that is no longer wanted (cancelled, restarted, removed) is ignored.
void QueryCache::retryDue(const QString &hash, quint64 fetchId)
{
    const EntryPtr entry = find(hash);
    if (!entry || entry->fetchId != fetchId)
        return;
    entry->retryTimer.reset();
    if (canRun(*entry)) {
        runAttempt(hash, fetchId);
    } else {
        entry->state.fetchStatus = FetchStatus::Paused;
        notify(entry);
    }
}

void QueryCache::continuePaused()
{
    // A copy, since notify and runAttempt can add or remove entries.
    const std::vector<EntryPtr> entries = m_order;
    for (const EntryPtr &entry : entries) {
        if (entry->state.fetchStatus != FetchStatus::Paused || entry->fetchId == 0 || !canRun(*entry))
            continue;
        // Skips entries removed or replaced during the loop.
        if (m_entries.value(entry->hash) != entry)
            continue;
        entry->state.fetchStatus = FetchStatus::Fetching;
        const quint64 fetchId = entry->fetchId;
        notify(entry);
        runAttempt(entry->hash, fetchId);
    }
}

// The loader is not stopped: its answer is dropped because the id is now 0. Waiters resume marked
// cancelled, which fetchQuery turns into QueryCancelledError.
void QueryCache::cancelFetch(const EntryPtr &entry)
{
    if (entry->fetchId == 0)
        return;
    entry->fetchId = 0;
    entry->retrying = false;
    entry->retryTimer.reset();
    entry->state.fetchStatus = FetchStatus::Idle;
    entry->state.fetchFailureCount = 0;
    entry->state.fetchFailureReason = nullptr;
    std::shared_ptr<Completion> completion = std::move(entry->completion);
    entry->completion.reset();
    if (entry->observers.isEmpty())
        scheduleGc(entry);
    notify(entry);
    if (completion) {
        completion->cancelled = true;
        completion->finish();
    }
}

void QueryCache::scheduleGc(const EntryPtr &entry)
{
    const QString hash = entry->hash;
    // A new schedule replaces the entry's previous timer. When due, the entry is removed only if
    // it is still there, unobserved and idle.
    entry->gcTimer = m_clock->schedule(kGcTimeMs, [this, hash] {
        const EntryPtr e = find(hash);
        if (e && e->observers.isEmpty() && e->fetchId == 0)
            remove(e);
    });
}

// ----- Public operations -------------------------------------------------------------------------

void QueryCache::setData(const QueryKey &key, const QVariant &value)
{
    // Fetch state is untouched, so a running fetch can still overwrite this data when it finishes.
    const EntryPtr entry = findOrCreate(key);
    QueryState &st = entry->state;
    st.data = value;
    st.dataUpdatedAt = m_clock->now();
    ++st.dataUpdateCount;
    st.status = QueryStatus::Success;
    st.error = nullptr;
    st.isInvalidated = false;
    notify(entry);
}

void QueryCache::updateData(
    const QueryKey &key,
    const std::function<std::optional<QVariant>(const std::optional<QVariant> &)> &update)
{
    // `update` gets the current data or nullopt; returning nullopt leaves the cache unchanged.
    const auto next = update(data(key));
    if (next)
        setData(key, *next);
}

void QueryCache::cancel(const QueryKey &prefix)
{
    const std::vector<EntryPtr> entries = m_order;
    for (const EntryPtr &entry : entries) {
        if (keyHasPrefix(entry->key, prefix))
            cancelFetch(entry);
    }
}

void QueryCache::invalidate(const QueryKey &prefix)
{
    // Two passes: every match is marked before any fetch starts. Inactive matches only stay
    // invalidated, so they count as stale at their next use.
    const std::vector<EntryPtr> entries = m_order;
    for (const EntryPtr &entry : entries) {
        if (!keyHasPrefix(entry->key, prefix))
            continue;
        entry->state.isInvalidated = true;
        notify(entry);
    }
    for (const EntryPtr &entry : entries) {
        if (keyHasPrefix(entry->key, prefix) && m_entries.value(entry->hash) == entry && isActive(*entry))
            startFetch(entry, true);
    }
}

QCoro::Task<> QueryCache::refetch(QueryKey prefix)
{
    // Every fetch is started before any is awaited, so they run together.
    std::vector<std::shared_ptr<Completion>> waits;
    const std::vector<EntryPtr> entries = m_order;
    for (const EntryPtr &entry : entries) {
        if (!keyHasPrefix(entry->key, prefix) || m_entries.value(entry->hash) != entry || !isActive(*entry))
            continue;
        if (auto completion = startFetch(entry, true))
            waits.push_back(std::move(completion));
    }
    for (const auto &completion : waits) {
        Completion::Awaiter done = completion->operator co_await();
        co_await done;
    }
}

QCoro::Task<QVariant> QueryCache::fetchQuery(QueryKey key, QueryLoader loader, qint64 staleTimeMs)
{
    const EntryPtr entry = findOrCreate(key);
    // Fresh data is returned without fetching.
    if (!isStale(*entry, staleTimeMs))
        co_return entry->state.data;
    // A running fetch keeps its own loader; this one is used only when idle or when none is set.
    if (entry->fetchId == 0 || !entry->loader)
        entry->loader = std::move(loader);
    std::shared_ptr<Completion> completion = startFetch(entry, false);
    if (!completion)
        throw QueryCancelledError();
    Completion::Awaiter done = completion->operator co_await();
    co_await done;
    if (completion->cancelled)
        throw QueryCancelledError();
    if (completion->error)
        std::rethrow_exception(completion->error);
    co_return completion->data;
}

void QueryCache::clear()
{
    // The moved-from vector is cleared so the cache is surely empty before fresh entries are made.
    const std::vector<EntryPtr> entries = std::move(m_order);
    m_order.clear();
    m_entries.clear();
    std::vector<std::shared_ptr<Completion>> dropped;
    QList<QPointer<QueryObserver>> observers;
    for (const EntryPtr &entry : entries) {
        entry->fetchId = 0;
        entry->retryTimer.reset();
        entry->gcTimer.reset();
        if (entry->completion) {
            // Waiters are resumed only at the end, after observers have their fresh entries.
            entry->completion->cancelled = true;
            dropped.push_back(std::move(entry->completion));
        }
        for (QueryObserver *observer : std::as_const(entry->observers))
            observers.append(observer);
        Q_EMIT entryEvent(QueryEventType::Removed, entry->key);
    }
    // Observers stay attached, to fresh entries without data.
    for (const auto &observer : std::as_const(observers)) {
        if (!observer)
            continue;
        const EntryPtr fresh = findOrCreate(observer->m_key);
        attachObserver(fresh, observer);
        // An enabled observer's loader wins; a disabled one only fills a gap.
        if (observer->m_enabled || !fresh->loader)
            fresh->loader = observer->m_loader;
    }
    for (const auto &observer : std::as_const(observers)) {
        if (observer)
            observer->entryChanged();
    }
    for (const auto &completion : dropped)
        completion->finish();
}

void QueryCache::setOnline(bool online)
{
    if (m_online == online)
        return;
    m_online = online;
    Q_EMIT onlineChanged(online);
    if (!online)
        return;
    // Paused fetches go first, then stale entries in use; mutations waiting for the network resume
    // last.
    continuePaused();
    refetchStaleInUse();
    auto waiters = std::move(m_onlineWaiters);
    m_onlineWaiters.clear();
    for (auto handle : waiters)
        handle.resume();
}

void QueryCache::setWindowVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (!visible)
        return;
    continuePaused();
    if (m_autoRefreshAllowed)
        refetchStaleInUse();
}

void QueryCache::windowFocused()
{
    if (m_autoRefreshAllowed)
        refetchStaleInUse();
}

void QueryCache::setAutoRefreshAllowed(bool allowed)
{
    if (m_autoRefreshAllowed == allowed)
        return;
    m_autoRefreshAllowed = allowed;
    // Each observer re-checks its interval timer, which runs only while auto refresh is allowed.
    QList<QPointer<QueryObserver>> observers;
    for (const EntryPtr &entry : m_order) {
        for (QueryObserver *observer : std::as_const(entry->observers))
            observers.append(observer);
    }
    for (const auto &observer : std::as_const(observers)) {
        if (observer)
            observer->updateInterval();
    }
}

void QueryCache::refetchStaleInUse()
{
    const std::vector<EntryPtr> entries = m_order;
    for (const EntryPtr &entry : entries) {
        // Only live, actively observed, stale entries; a running fetch is joined, not restarted.
        if (m_entries.value(entry->hash) == entry && isActive(*entry) && isStale(*entry))
            startFetch(entry, false);
    }
}

QCoro::Task<> QueryCache::runMutation(MutationNetworkMode mode, std::function<QCoro::Task<>()> mutation)
{
    QPointer<QueryCache> self(this);
    // Counted from the start, including any time spent waiting for the network.
    ++m_runningMutations;
    Q_EMIT mutationEvent(QueryEventType::Added);
    Q_EMIT runningMutationsChanged(m_runningMutations);
    // `self` is checked before m_online, so a destroyed cache is never read.
    while (mode == MutationNetworkMode::OnlineOnly && self && !m_online) {
        OnlineAwaiter waitOnline{m_online, &m_onlineWaiters};
        co_await waitOnline;
    }
    std::exception_ptr error;
    try {
        QCoro::Task<> task = mutation();
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    // The counter and signals change only if the cache still exists; a mutation error is rethrown
    // after that.
    if (self) {
        --m_runningMutations;
        Q_EMIT mutationEvent(QueryEventType::Updated);
        Q_EMIT runningMutationsChanged(m_runningMutations);
        Q_EMIT mutationEvent(QueryEventType::Removed);
    }
    if (error)
        std::rethrow_exception(error);
}

// In creation order, like keys().
QList<QueryCache::EntrySnapshot> QueryCache::snapshot() const
{
    QList<EntrySnapshot> out;
    out.reserve(qsizetype(m_order.size()));
    for (const EntryPtr &entry : m_order)
        out.append(EntrySnapshot{entry->key, entry->hash, entry->kind, entry->state});
    return out;
}

void QueryCache::hydrate(const QueryKey &key, const QVariant &data, qint64 dataUpdatedAt)
{
    const QString hash = queryHash(key);
    if (const EntryPtr existing = find(hash)) {
        // Older or equal data never replaces data already there. Example: an entry at 2000 ignores
        // a hydrate at 1500; an entry without data takes any.
        if (dataUpdatedAt <= existing->state.dataUpdatedAt && existing->state.hasData())
            return;
        // Unlike setData, dataUpdateCount and isInvalidated are left as they were.
        existing->state.data = data;
        existing->state.dataUpdatedAt = dataUpdatedAt;
        existing->state.status = QueryStatus::Success;
        existing->state.error = nullptr;
        notify(existing);
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->key = key;
    entry->hash = hash;
    entry->kind = key.first().toString();
    entry->state.data = data;
    entry->state.dataUpdatedAt = dataUpdatedAt;
    entry->state.status = QueryStatus::Success;
    m_entries.insert(hash, entry);
    m_order.push_back(entry);
    // Starts collection like findOrCreate, since no observer holds it yet.
    scheduleGc(entry);
    notify(entry, QueryEventType::Added);
}

// ----- Observers ---------------------------------------------------------------------------------

void QueryCache::attachObserver(const EntryPtr &entry, QueryObserver *observer)
{
    // Each observer is kept at most once, and any pending collection of the entry is stopped.
    if (!entry->observers.contains(observer))
        entry->observers.append(observer);
    entry->gcTimer.reset();
}

void QueryCache::detachObserver(const EntryPtr &entry, QueryObserver *observer)
{
    entry->observers.removeAll(observer);
    // The last observer leaving starts the collection timer.
    if (entry->observers.isEmpty())
        scheduleGc(entry);
}

void QueryCache::observerOptionsChanged(const EntryPtr &entry, QueryObserver *observer, bool mounting)
{
    // A disabled observer never starts a fetch.
    if (!observer->m_enabled) {
        if (!entry->loader)
            entry->loader = observer->m_loader;
        return;
    }
    if (observer->m_loader)
        entry->loader = observer->m_loader;
    // Only on mounting; an enabled observer's option change alone never fetches.
    if (mounting && isStale(*entry))
        startFetch(entry, false);
}

QueryObserver::QueryObserver(QueryCache *cache, QObject *parent) : QObject(parent), m_cache(cache) {}

QueryObserver::~QueryObserver()
{
    reset();
}

void QueryObserver::setQuery(const QueryKey &key, QueryLoader loader, bool enabled)
{
    QueryCache *cache = m_cache;
    if (!cache)
        return;
    // Checks the old key before m_enabled and m_loader are overwritten.
    const bool sameKey = m_hasKey && m_key == key;
    const bool wasEnabled = m_enabled;
    m_loader = std::move(loader);
    m_enabled = enabled;
    if (!sameKey) {
        if (m_hasKey) {
            // The old entry is found by the old hash, before m_hash changes.
            if (const auto old = cache->find(m_hash))
                cache->detachObserver(old, this);
        }
        m_key = key;
        m_hash = queryHash(key);
        m_hasKey = true;
    }
    // Looked up again even for the same key, since collection or clear may have replaced the
    // entry.
    const auto entry = cache->findOrCreate(m_key);
    cache->attachObserver(entry, this);
    updateInterval();
    // A new key, or a switch to enabled, counts as starting to use the entry.
    cache->observerOptionsChanged(entry, this, !sameKey || (enabled && !wasEnabled));
    if (!sameKey || wasEnabled != enabled)
        Q_EMIT changed();
}

void QueryObserver::setEnabled(bool enabled)
{
    // Without a key the flag is only stored, and used by the next setQuery.
    if (!m_hasKey) {
        m_enabled = enabled;
        return;
    }
    if (enabled == m_enabled)
        return;
    setQuery(m_key, m_loader, enabled);
}

void QueryObserver::reset()
{
    m_intervalTimer.reset();
    // The timer stops even when no key is set.
    if (!m_hasKey)
        return;
    m_hasKey = false;
    if (QueryCache *cache = m_cache) {
        if (const auto entry = cache->find(m_hash))
            cache->detachObserver(entry, this);
    }
    m_key = {};
    m_hash.clear();
}

void QueryObserver::setRefetchInterval(qint64 intervalMs)
{
    if (intervalMs == m_intervalMs)
        return;
    // The running timer is dropped so the new period applies at once; zero or less stops the
    // timer.
    m_intervalMs = intervalMs;
    m_intervalTimer.reset();
    updateInterval();
}

QueryState QueryObserver::state() const
{
    if (!m_hasKey || !m_cache)
        return {};
    const auto entry = m_cache->find(m_hash);
    // A default state once the entry has been removed.
    return entry ? entry->state : QueryState{};
}

std::optional<QVariant> QueryObserver::data() const
{
    if (!m_hasKey || !m_cache)
        return std::nullopt;
    const auto entry = m_cache->find(m_hash);
    if (!entry || !entry->state.hasData())
        return std::nullopt;
    return entry->state.data;
}

QCoro::Task<> QueryObserver::refetch()
{
    QueryCache *cache = m_cache;
    if (!cache || !m_hasKey)
        co_return;
    const auto entry = cache->findOrCreate(m_key);
    if (m_loader)
        entry->loader = m_loader;
    // Always restarts any running fetch; the result and error are not passed on.
    std::shared_ptr<QueryCache::Completion> completion = cache->startFetch(entry, true);
    if (!completion)
        co_return;
    QueryCache::Completion::Awaiter done = completion->operator co_await();
    co_await done;
}

void QueryObserver::entryChanged()
{
    Q_EMIT changed();
}

void QueryObserver::updateInterval()
{
    QueryCache *cache = m_cache;
    const bool run = cache && m_hasKey && m_enabled && m_intervalMs > 0 && cache->isAutoRefreshAllowed();
    if (!run) {
        m_intervalTimer.reset();
        return;
    }
    // An active timer is left alone, so repeated calls do not push the next tick back.
    if (m_intervalTimer && m_intervalTimer->isActive())
        return;
    // One-shot: intervalDue schedules the next tick.
    m_intervalTimer = cache->clock().schedule(m_intervalMs, [this] { intervalDue(); });
}

void QueryObserver::intervalDue()
{
    m_intervalTimer.reset();
    QueryCache *cache = m_cache;
    if (!cache || !m_hasKey)
        return;
    // Only while the window is in front; the next tick tries again.
    if (cache->isWindowVisible() && cache->isAutoRefreshAllowed() && m_enabled) {
        // Fetches on each tick without checking staleness, and joins a fetch already running.
        const auto entry = cache->findOrCreate(m_key);
        cache->startFetch(entry, false);
    }
    updateInterval();
}

} // namespace quorvel
