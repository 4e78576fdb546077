#pragma once

#include <chrono>
#include <functional>

class QTimer;

namespace quorvel {

// A single-shot timer that can be restarted; injected wherever a delay matters so that tests
// can fire it by hand instead of waiting.
class Timer {
public:
    virtual ~Timer() = default;
    // Starts or restarts: a running countdown is dropped.
    virtual void start(std::chrono::milliseconds delay) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
    // Called on the event loop when the delay has run out.
    std::function<void()> onTimeout;
};

// The real timer, on the event loop of the thread that made it.
class QtTimer : public Timer {
public:
    QtTimer();
    ~QtTimer() override;
    void start(std::chrono::milliseconds delay) override;
    void stop() override;
    [[nodiscard]] bool isActive() const override;

private:
    QTimer *m_timer;
};

// A timer that runs out only when a test says so.
class ManualTimer : public Timer {
public:
    void start(std::chrono::milliseconds delay) override
    {
        m_active = true;
        m_delay = delay;
        ++m_starts;
    }
    void stop() override { m_active = false; }
    [[nodiscard]] bool isActive() const override { return m_active; }

    // Runs the countdown out now; false when it was not running.
    bool fire()
    {
        if (!m_active)
            return false;
        m_active = false;
        if (onTimeout)
            onTimeout();
        return true;
    }
    [[nodiscard]] std::chrono::milliseconds delay() const { return m_delay; }
    [[nodiscard]] int starts() const { return m_starts; }

private:
    bool m_active = false;
    std::chrono::milliseconds m_delay{0};
    int m_starts = 0;
};

} // namespace quorvel
