#include "state/write_chain.h"

#include <QCoroSignal>
#include <QPointer>

namespace quorvel {

WriteChain::WriteChain(QObject *parent) : QObject(parent) {}

void WriteChain::enqueue(Write write)
{
    m_pending.push_back(std::move(write));
    if (m_running)
        return;
    m_running = true;
    // Runs on its own; the chain's state tells waiters when it is done.
    drain();
}

QCoro::Task<> WriteChain::drain()
{
    QPointer<WriteChain> self(this);
    while (!m_pending.empty()) {
        Write next = std::move(m_pending.front());
        m_pending.pop_front();
        try {
            QCoro::Task<> writing = next();
            co_await writing;
        } catch (...) {
            // A failed write is swallowed: the data stays in memory until the next write.
        }
        if (!self)
            co_return;
    }
    m_running = false;
    Q_EMIT idle();
}

QCoro::Task<> WriteChain::whenIdle()
{
    if (!m_running)
        co_return;
    auto done = qCoro(this, &WriteChain::idle);
    co_await done;
}

} // namespace quorvel
