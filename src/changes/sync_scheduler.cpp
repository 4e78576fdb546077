#include "changes/sync_scheduler.h"

#include "board/board_queries.h"
#include "board/query_cache.h"
#include "changes/change_queue.h"
#include "changes/change_rules.h"
#include "github/connectivity_monitor.h"

namespace quorvel {

SyncScheduler::SyncScheduler(ChangeQueue *queue, ConnectivityMonitor *monitor, QObject *parent)
    : QObject(parent), m_queue(queue), m_monitor(monitor)
{}

SyncScheduler::~SyncScheduler() = default;

void SyncScheduler::bind(QueryCache *cache, std::shared_ptr<SyncApi> api)
{
    unbind();
    m_cache = cache;
    m_api = std::move(api);
    if (m_monitor) {
        // Every change that says online (a new contact with GitHub included) is a chance to send.
        m_contact = connect(m_monitor, &ConnectivityMonitor::stateChanged, this, [this] {
            if (m_monitor && m_monitor->isOnline())
                requestSync();
        });
    }
    requestSync();
}

void SyncScheduler::unbind()
{
    ++m_generation;
    disconnect(m_contact);
    m_cache = nullptr;
    m_api.reset();
    m_again = false;
}

void SyncScheduler::requestSync()
{
    if (!m_api || !m_cache || !m_queue || !m_queue->loaded())
        return;
    if (m_monitor && !m_monitor->isOnline())
        return;
    if (!m_queue->hasPending())
        return;
    if (m_running) {
        m_again = true;
        return;
    }
    run();
}

void SyncScheduler::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}

QCoro::Task<> SyncScheduler::run()
{
    const quint64 generation = m_generation;
    setRunning(true);
    QPointer<SyncScheduler> self(this);
    QPointer<ConnectivityMonitor> monitor = m_monitor;
    const std::function<bool()> isOnline = [monitor] { return !monitor || monitor->isOnline(); };
    std::optional<DrainResult> result;
    try {
        auto drain = drainQueue(m_queue.data(), m_api, isOnline);
        const DrainResult r = co_await drain;
        result = r;
    } catch (...) {
        // A failure of the scheduler itself leaves the queue and its file as they are.
    }
    if (!self)
        co_return;
    if (result && generation == m_generation) {
        if (m_cache) {
            // The drain read the board and knows what it sent: that copy is GitHub's board now,
            // and downloading it a second time would only repeat it. Unless something else
            // (an edit sent directly meanwhile, a refresh) wrote the board after the drain read it.
            for (const QString &projectId : std::as_const(result->touchedProjects)) {
                const QueryKey key = query_keys::projectItems(projectId);
                const auto copy = result->boards.constFind(projectId);
                const std::optional<QueryState> now = m_cache->state(key);
                const bool untouched = copy != result->boards.constEnd() && copy->version >= 0 && now &&
                                       now->dataUpdateCount == copy->version && !now->isInvalidated &&
                                       !now->isFetching();
                if (untouched) {
                    m_cache->setData(key, QVariant::fromValue(copy->cards));
                } else {
                    // The board is read again; until it answers (and if it fails), the cached board
                    // still has what the drain sent, now that the queue no longer lays it over.
                    m_cache->updateData(
                        key, [&](const std::optional<QVariant> &old) -> std::optional<QVariant> {
                            if (!old)
                                return std::nullopt;
                            return QVariant::fromValue(
                                withSyncedChanges(old->value<CardList>(), result->synced, projectId));
                        });
                    m_cache->invalidate(key);
                }
            }
            for (const auto &[repo, number] : std::as_const(result->touchedComments))
                m_cache->invalidate(query_keys::issueComments(repo, number));
        }
        Q_EMIT drainFinished(*result);
    }
    if (!self)
        co_return;
    setRunning(false);
    if (m_again) {
        m_again = false;
        requestSync();
    }
}

} // namespace quorvel
