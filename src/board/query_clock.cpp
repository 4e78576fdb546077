/*
 * Backs both clocks. The system clock gives each scheduled call its own single-shot QTimer, while
 * the manual clock keeps a list of pending calls that advance() runs in due order, with ties
 * broken by scheduling order. Each returned handle cancels its own call: the Qt timer by stopping
 * and deleting its QTimer, and the manual one by setting a flag shared with the list, which
 * advance() and pendingCount() both check.
 */
#include "board/query_clock.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace quorvel {

namespace {

class QtClockTimer : public ClockTimer {
public:
    QtClockTimer(qint64 delayMs, std::function<void()> fire) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        // Calls under a minute away get a precise timer; longer ones may fire a little off time in
        // exchange for fewer wakeups.
        m_timer->setTimerType(delayMs < 60000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        // QTimer takes an int: negative delays fire at once, and delays beyond about 24.8 days are
        // cut to that.
        m_timer->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    }
    ~QtClockTimer() override { cancel(); }
    void cancel() override
    {
        if (!m_timer)
            return;
        m_timer->stop();
        // Later, not now: the call may be running inside this very timer's signal.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    [[nodiscard]] bool isActive() const override { return m_timer && m_timer->isActive(); }

private:
    // Becomes null if the timer is deleted, so isActive() and cancel() then do nothing harmful.
    QPointer<QTimer> m_timer;
};

class ManualClockTimer : public ClockTimer {
public:
    explicit ManualClockTimer(std::shared_ptr<bool> cancelled) : m_cancelled(std::move(cancelled)) {}
    ~ManualClockTimer() override { cancel(); }
    void cancel() override { *m_cancelled = true; }
    [[nodiscard]] bool isActive() const override { return !*m_cancelled; }

private:
    std::shared_ptr<bool> m_cancelled;
};

} // namespace

qint64 SystemQueryClock::now() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

ClockTimerHandle SystemQueryClock::schedule(qint64 delayMs, std::function<void()> fire)
{
    return std::make_unique<QtClockTimer>(delayMs, std::move(fire));
}

ClockTimerHandle ManualQueryClock::schedule(qint64 delayMs, std::function<void()> fire)
{
    auto cancelled = std::make_shared<bool>(false);
    // A negative delay is due now; the running order number keeps calls with the same due time in
    // scheduling order.
    m_pending.push_back(Pending{m_now + std::max<qint64>(delayMs, 0), m_order++, std::move(fire), cancelled});
    return std::make_unique<ManualClockTimer>(cancelled);
}

void ManualQueryClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        // Cleared on every round, because a call that just ran may have cancelled others.
        std::erase_if(m_pending, [](const Pending &p) { return *p.cancelled; });
        auto next =
            std::min_element(m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == m_pending.end() || next->due > target)
            break;
        Pending due = std::move(*next);
        m_pending.erase(next);
        // A call left overdue by setNow() runs without moving time backwards.
        m_now = std::max(m_now, due.due);
        *due.cancelled = true; // fired: no longer active
        // The call may schedule more; the loop looks again, so a new call due before `target` also
        // runs in this advance.
        due.fire();
    }
    m_now = target;
}

int ManualQueryClock::pendingCount() const
{
    return int(
        std::count_if(m_pending.begin(), m_pending.end(), [](const Pending &p) { return !*p.cancelled; }));
}

} // namespace quorvel
