#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

// Time for the query cache, its refresh gate and its persistence: the current time and one-shot
// callbacks. Injected, so that tests step through minutes and days without waiting.
namespace quorvel {

// A scheduled call; destroying or cancelling it stops the call. Safe to destroy from inside the
// call itself.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void cancel() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
};
using ClockTimerHandle = std::unique_ptr<ClockTimer>;

class QueryClock {
public:
    virtual ~QueryClock() = default;
    // Milliseconds since the epoch.
    [[nodiscard]] virtual qint64 now() const = 0;
    // Calls `fire` once, on the event loop, `delayMs` from now.
    [[nodiscard]] virtual ClockTimerHandle schedule(qint64 delayMs, std::function<void()> fire) = 0;
};

// The wall clock and QTimer, on the thread that schedules.
class SystemQueryClock : public QueryClock {
public:
    [[nodiscard]] qint64 now() const override;
    [[nodiscard]] ClockTimerHandle schedule(qint64 delayMs, std::function<void()> fire) override;
};

// Time that moves only when a test moves it; due calls run inside advance(), in time order.
class ManualQueryClock : public QueryClock {
public:
    explicit ManualQueryClock(qint64 start = 1'700'000'000'000) : m_now(start) {}
    [[nodiscard]] qint64 now() const override { return m_now; }
    [[nodiscard]] ClockTimerHandle schedule(qint64 delayMs, std::function<void()> fire) override;

    // Moves time forward by `ms`, running every call that falls due on the way.
    void advance(qint64 ms);
    // Moves time without running anything (a clock jump).
    void setNow(qint64 now) { m_now = now; }
    // Calls still waiting.
    [[nodiscard]] int pendingCount() const;

private:
    struct Pending {
        qint64 due;
        quint64 order;
        std::function<void()> fire;
        std::shared_ptr<bool> cancelled;
    };
    qint64 m_now;
    quint64 m_order = 0;
    std::vector<Pending> m_pending;
};

} // namespace quorvel
