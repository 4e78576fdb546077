#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

class QWindow;

// When the board may refresh itself: the gate that stops automatic refresh (the open board's
// interval and the refetch on window return) while the user is busy or changes are waiting, and
// the source of window return events.
namespace quorvel {

class QueryCache;

// Why automatic refresh is blocked, in the order the reasons are tested.
enum class AutoRefreshBlocker { None, Demo, Offline, Queue, Saving, Busy };

// "demo", "offline", "queue", "saving", "busy", or empty for None.
[[nodiscard]] QString blockerName(AutoRefreshBlocker blocker);

struct RefreshGateInputs {
    bool demo = false;        // the monitor's demo flag, or the demo marker token
    bool online = true;       // the connectivity state
    bool queueBusy = false;   // the change queue is sending, or holds a change waiting to be sent
    int runningMutations = 0; // mutations of the query cache
    int holds = 0;            // holdAutoRefresh() holds
};

[[nodiscard]] AutoRefreshBlocker autoRefreshBlocker(const RefreshGateInputs &inputs);

// Works the gate out again whenever one of its inputs changes, tells the cache (which switches the
// open board's interval and focus refetches), and catches up on refreshes the gate held back.
class RefreshGate : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool allowed READ isAllowed NOTIFY gateChanged)
    Q_PROPERTY(QString blocker READ blockerText NOTIFY blockerChanged)
public:
    // A gate blocked at least this long refetches stale entries when it opens.
    static constexpr qint64 kCatchUpAfterMs = 300000;

    // Reads the cache's online flag and running mutations, and starts from the current result.
    explicit RefreshGate(QueryCache *cache, QObject *parent = nullptr);

    // Inputs owned elsewhere.
    void setDemoOnline(bool demoOnline);
    void setToken(const QString &token);
    void setQueueBusy(bool busy);
    // The selection changed: the gate is worked out again.
    void selectionChanged() { recompute(); }

    // Registers a hold (add-card text, card panel edits, a drag) and returns the function that
    // releases it. Releasing twice does nothing.
    [[nodiscard]] std::function<void()> holdAutoRefresh();
    [[nodiscard]] int holdCount() const { return int(m_holds.size()); }

    [[nodiscard]] AutoRefreshBlocker autoRefreshBlocker() const { return m_blocker; }
    [[nodiscard]] QString blockerText() const { return blockerName(m_blocker); }
    [[nodiscard]] bool isAllowed() const { return m_blocker == AutoRefreshBlocker::None; }

    // A window return (from WindowFocusSource): while blocked, the gate refetches when it opens.
    void noteReturn();
    [[nodiscard]] bool isCatchUpPending() const { return m_catchUp; }

Q_SIGNALS:
    void gateChanged(bool allowed);
    void blockerChanged();

private:
    void recompute();

    QPointer<QueryCache> m_cache;
    bool m_demoOnline = false;
    bool m_demoToken = false;
    bool m_queueBusy = false;
    QSet<quint64> m_holds;
    quint64 m_nextHold = 1;
    AutoRefreshBlocker m_blocker = AutoRefreshBlocker::None;
    qint64 m_blockedSince = 0;
    bool m_catchUp = false;
};

// Turns window visibility and focus into the cache's window returns. A focus within 1000 ms of
// the last return is ignored (focus and visibility often arrive together).
class WindowFocusSource : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kIgnoreFocusWithinMs = 1000;

    WindowFocusSource(QueryCache *cache, RefreshGate *gate, QObject *parent = nullptr);

    // Tells the cache the visibility at start.
    void start(bool pageVisible);
    // Follows a real window: shown, not minimised and exposed counts as visible; the window
    // becoming active is a focus.
    void watch(QWindow *window);

    void handleVisibilityChanged(bool visible);
    // The window gained focus; `pageVisible` is whether it is visible now.
    void handleFocusGained(bool pageVisible);

    [[nodiscard]] bool isPageVisible() const { return m_visible; }

Q_SIGNALS:
    // A return that reached the cache (becoming visible, or a focus that was not ignored).
    void windowReturned();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteReturn();
    [[nodiscard]] bool windowSeen() const;

    QPointer<QueryCache> m_cache;
    QPointer<RefreshGate> m_gate;
    QPointer<QWindow> m_window;
    bool m_exposureKnown = false;
    bool m_visible = true;
    qint64 m_lastReturn = 0;
    bool m_hasReturned = false;
};

} // namespace quorvel
