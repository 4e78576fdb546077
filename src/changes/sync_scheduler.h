#pragma once

#include "changes/replay.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace quorvel {

class ChangeQueue;
class ConnectivityMonitor;
class QueryCache;

// Decides when the queue is replayed: one drain at a time, another one after it when more was
// asked for meanwhile, and nothing at all for a token that is no longer the current one.
class SyncScheduler : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
public:
    // `monitor` gives the online flag and wakes the scheduler when GitHub is reachable again.
    SyncScheduler(ChangeQueue *queue, ConnectivityMonitor *monitor, QObject *parent = nullptr);
    ~SyncScheduler() override;

    // The queue is now the list of the token `api` is bound to; asks for a sync.
    void bind(QueryCache *cache, std::shared_ptr<SyncApi> api);
    // The token went away (sign-out, another token, the demo): results of a running drain are
    // thrown away.
    void unbind();

    // Starts a drain when one may run, or notes that another is due after the running one.
    void requestSync();

    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] bool isBound() const { return m_api != nullptr; }
    [[nodiscard]] quint64 generation() const { return m_generation; }

Q_SIGNALS:
    void runningChanged(bool running);
    // A drain ended for the token that is still bound (tests, diagnostics).
    void drainFinished(const quorvel::DrainResult &result);

private:
    QCoro::Task<> run();
    void setRunning(bool running);

    QPointer<ChangeQueue> m_queue;
    QPointer<ConnectivityMonitor> m_monitor;
    QPointer<QueryCache> m_cache;
    std::shared_ptr<SyncApi> m_api;
    QMetaObject::Connection m_contact;
    quint64 m_generation = 0;
    bool m_running = false;
    bool m_again = false;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::DrainResult)
