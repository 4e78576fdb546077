#include "changes/sync_scheduler.h"

#include "board/query_cache.h"
#include "changes/change_queue.h"
#include "github/connectivity_monitor.h"

namespace quorvel {

SyncScheduler::SyncScheduler(ChangeQueue *queue, ConnectivityMonitor *monitor, QObject *parent)
    : QObject(parent), m_queue(queue), m_monitor(monitor)
{}

SyncScheduler::~SyncScheduler()
{
    if (m_unsubscribe)
        m_unsubscribe();
}

void SyncScheduler::bind(QueryCache *cache, std::shared_ptr<SyncApi> api)
{
    unbind();
    m_cache = cache;
    m_api = std::move(api);
    if (m_monitor) {
        // Every change that says online (a new contact with GitHub included) is a chance to send.
        QPointer<SyncScheduler> self(this);
        m_unsubscribe = m_monitor->subscribe([self](const ConnectivityState &state) {
            if (self && state.online)
                self->requestSync();
        });
    }
    requestSync();
}

void SyncScheduler::unbind()
{
    ++m_generation;
    if (m_unsubscribe) {
        m_unsubscribe();
        m_unsubscribe = nullptr;
    }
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
            for (const QString &projectId : std::as_const(result->touchedProjects))
                m_cache->invalidate(projectItemsKey(projectId));
            for (const auto &[repo, number] : std::as_const(result->touchedComments))
                m_cache->invalidate(issueCommentsKey(repo, number));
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
