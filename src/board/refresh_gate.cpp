/*
 * Decides whether the query cache may refresh on its own, and turns window events into returns.
 * autoRefreshBlocker picks the first reason that applies, in a fixed order. RefreshGate collects
 * its inputs: the demo flags, queue activity and holds from its setters, and the online flag and
 * running mutations from the cache's signals. Each change runs recompute, which tells the cache
 * when the allowed flag flips and may refetch stale entries when the gate opens. WindowFocusSource
 * follows a QWindow's visibility, exposure and activation, tells the cache, and calls the gate's
 * noteReturn so a return made while blocked is caught up later.
 */
#include "board/refresh_gate.h"

#include "board/query_cache.h"
#include "github/demo_backend.h"

#include <QEvent>
#include <QWindow>

namespace quorvel {

QString blockerName(AutoRefreshBlocker blocker)
{
    switch (blocker) {
    case AutoRefreshBlocker::None:
        return {};
    case AutoRefreshBlocker::Demo:
        return QStringLiteral("demo");
    case AutoRefreshBlocker::Offline:
        return QStringLiteral("offline");
    case AutoRefreshBlocker::Queue:
        return QStringLiteral("queue");
    case AutoRefreshBlocker::Saving:
        return QStringLiteral("saving");
    case AutoRefreshBlocker::Busy:
        return QStringLiteral("busy");
    }
    return {};
}

// The first match wins, so a board that is offline with a mutation running reports Offline, not
// Saving. Holds come last, so holds report Busy only when nothing else blocks.
AutoRefreshBlocker autoRefreshBlocker(const RefreshGateInputs &inputs)
{
    if (inputs.demo)
        return AutoRefreshBlocker::Demo;
    if (!inputs.online)
        return AutoRefreshBlocker::Offline;
    if (inputs.queueBusy)
        return AutoRefreshBlocker::Queue;
    if (inputs.runningMutations > 0)
        return AutoRefreshBlocker::Saving;
    if (inputs.holds > 0)
        return AutoRefreshBlocker::Busy;
    return AutoRefreshBlocker::None;
}

// Demo, queue and holds start false or 0 because only their setters supply them. Each setter runs
// recompute, which corrects the starting blocker.
RefreshGate::RefreshGate(QueryCache *cache, QObject *parent) : QObject(parent), m_cache(cache)
{
    connect(cache, &QueryCache::onlineChanged, this, &RefreshGate::recompute);
    connect(cache, &QueryCache::runningMutationsChanged, this, &RefreshGate::recompute);
    // The starting point: blocked from now, or allowed.
    m_blocker = quorvel::autoRefreshBlocker(
        RefreshGateInputs{false, cache->isOnline(), false, cache->runningMutations(), 0});
    // m_blockedSince is stamped only when the gate starts blocked, so that the catch-up interval
    // is measured from a real start time.
    if (m_blocker != AutoRefreshBlocker::None)
        m_blockedSince = cache->clock().now();
    // The cache is told the starting state even when refresh is allowed, so it never keeps a stale
    // flag from before the gate existed.
    cache->setAutoRefreshAllowed(isAllowed());
}

void RefreshGate::setDemoOnline(bool demoOnline)
{
    m_demoOnline = demoOnline;
    recompute();
}

void RefreshGate::setToken(const QString &token)
{
    // A marker token counts as demo even when setDemoOnline was given false, because recompute ORs
    // the two flags.
    m_demoToken = token == QLatin1String(kDemoToken);
    recompute();
}

void RefreshGate::setQueueBusy(bool busy)
{
    m_queueBusy = busy;
    recompute();
}

std::function<void()> RefreshGate::holdAutoRefresh()
{
    // Ids start at 1 and only increase, so every hold has its own entry in the set, even after
    // earlier holds are released.
    const quint64 id = m_nextHold++;
    m_holds.insert(id);
    recompute();
    // The QPointer lets a release that runs after the gate is destroyed do nothing. QSet::remove
    // returns false on a second release, which skips the recompute.
    return [self = QPointer<RefreshGate>(this), id] {
        if (self && self->m_holds.remove(id))
            self->recompute();
    };
}

void RefreshGate::noteReturn()
{
    // While refresh is allowed, a return needs no flag. The flag only matters at the moment a
    // blocked gate opens.
    if (!isAllowed())
        m_catchUp = true;
}

void RefreshGate::recompute()
{
    QueryCache *cache = m_cache;
    if (!cache)
        return;
    const AutoRefreshBlocker blocker = quorvel::autoRefreshBlocker(RefreshGateInputs{
        m_demoOnline || m_demoToken, cache->isOnline(), m_queueBusy, cache->runningMutations(), holdCount()});
    // A recompute with the same reason emits nothing. Setters and hold releases can call it
    // freely.
    if (blocker == m_blocker)
        return;
    const bool wasAllowed = isAllowed();
    m_blocker = blocker;
    // blockerChanged fires whenever the reason changes, for example from Queue to Saving.
    // gateChanged fires only when allowed flips.
    Q_EMIT blockerChanged();
    const bool allowed = isAllowed();
    if (allowed == wasAllowed)
        return;

    // The time is read only when allowed flips, because it is used only to stamp the start of a
    // block or to measure its length.
    const qint64 now = cache->clock().now();
    cache->setAutoRefreshAllowed(allowed);
    if (!allowed) {
        m_blockedSince = now;
    } else {
        // The user came back while refresh was held, or it was held long: catch up now.
        const bool catchUp = m_catchUp || now - m_blockedSince >= kCatchUpAfterMs;
        // The flag is cleared even when the window is hidden. That return is then spent, and no
        // refetch happens for it.
        m_catchUp = false;
        if (catchUp && cache->isWindowVisible())
            cache->refetchStaleInUse();
    }
    Q_EMIT gateChanged(allowed);
}

WindowFocusSource::WindowFocusSource(QueryCache *cache, RefreshGate *gate, QObject *parent)
    : QObject(parent), m_cache(cache), m_gate(gate)
{}

void WindowFocusSource::start(bool pageVisible)
{
    m_visible = pageVisible;
    if (m_cache)
        m_cache->setWindowVisible(pageVisible);
}

void WindowFocusSource::watch(QWindow *window)
{
    m_window = window;
    // The current state is pushed before the signals are connected, so the cache starts with the
    // real visibility.
    start(windowSeen());
    connect(window, &QWindow::visibilityChanged, this, [this] { handleVisibilityChanged(windowSeen()); });
    // Exposure changes without a change of visibility where the window system unmaps a window
    // (another workspace, an iconified window on some desktops).
    window->installEventFilter(this);
    // Only activation counts as a focus. Losing activation is ignored.
    connect(window, &QWindow::activeChanged, this, [this] {
        if (m_window && m_window->isActive())
            handleFocusGained(windowSeen());
    });
}

bool WindowFocusSource::windowSeen() const
{
    // Without a watched window, windowSeen reports not seen, and start passes that to the cache.
    if (!m_window)
        return false;
    const auto v = m_window->visibility();
    // A window just made is shown before the window system first exposes it; that first exposure
    // is not the user coming back.
    return v != QWindow::Hidden && v != QWindow::Minimized && (!m_exposureKnown || m_window->isExposed());
}

bool WindowFocusSource::eventFilter(QObject *watched, QEvent *event)
{
    // Expose events for other objects pass through untouched.
    if (watched == m_window && event->type() == QEvent::Expose) {
        m_exposureKnown = true;
        handleVisibilityChanged(windowSeen());
    }
    // The event is passed on, so the window still handles its own exposure.
    return QObject::eventFilter(watched, event);
}

void WindowFocusSource::handleVisibilityChanged(bool visible)
{
    // Visibility and exposure often report the same change. The repeat is dropped here, so only
    // one return reaches the cache.
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Stamping the return time here makes a focus that arrives just after becoming visible fall
    // inside the 1000 ms window and be ignored.
    if (visible)
        noteReturn();
    if (m_cache)
        m_cache->setWindowVisible(visible);
    if (visible)
        Q_EMIT windowReturned();
}

void WindowFocusSource::handleFocusGained(bool pageVisible)
{
    if (!pageVisible)
        return;
    // A focus on a window thought hidden is handled as becoming visible, so it produces one return
    // rather than two.
    if (!m_visible) {
        handleVisibilityChanged(true);
        return;
    }
    // Without a cache the time is 0, so after a first return every later focus falls within the
    // window and is ignored.
    const qint64 now = m_cache ? m_cache->clock().now() : 0;
    // For example, a return at 5,000 ms ignores a focus at 5,400 ms (400 < 1000) but passes one at
    // 6,200 ms. m_hasReturned stops the first focus being compared with a time of 0.
    if (m_hasReturned && now - m_lastReturn < kIgnoreFocusWithinMs)
        return;
    noteReturn();
    if (m_cache)
        m_cache->windowFocused();
    Q_EMIT windowReturned();
}

void WindowFocusSource::noteReturn()
{
    // The stamp is shared by visibility returns and focus returns, so either one starts the ignore
    // window.
    m_lastReturn = m_cache ? m_cache->clock().now() : 0;
    m_hasReturned = true;
    if (m_gate)
        m_gate->noteReturn();
}

} // namespace quorvel
