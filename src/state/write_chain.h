#pragma once

#include <QCoroTask>
#include <QObject>
#include <deque>
#include <functional>

namespace quorvel {

// Keeps the writes of one store file in the order they were asked for: each write starts only
// when the one before it has finished. A write that fails (throws) is dropped and the chain goes
// on with the next one, so one bad save never blocks the ones after it.
class WriteChain : public QObject {
    Q_OBJECT
public:
    using Write = std::function<QCoro::Task<>()>;

    explicit WriteChain(QObject *parent = nullptr);

    // Queues the write; it starts at once when nothing is running.
    void enqueue(Write write);
    [[nodiscard]] bool busy() const { return m_running; }
    // Finishes when every write queued so far, and any queued while waiting, has finished.
    QCoro::Task<> whenIdle();

Q_SIGNALS:
    void idle();

private:
    QCoro::Task<> drain();

    std::deque<Write> m_pending;
    bool m_running = false;
};

} // namespace quorvel
