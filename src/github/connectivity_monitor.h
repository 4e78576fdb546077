#pragma once

#include "github/rate_limit.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class HttpFacility;

// What the monitor publishes: whether GitHub counts as reachable, and when it last answered.
struct ConnectivityState {
    bool online = true;
    std::optional<qint64> lastSuccessAt; // ms since the epoch; empty until GitHub first answers
    bool operator==(const ConnectivityState &) const = default;
};

// The inputs the published state is computed from.
struct ConnectivityInputs {
    bool systemOnline = true;
    bool unreachable = false;
    bool simulateOffline = false;
    bool demoOnline = false;
};

// online = demoOnline, or else systemOnline and not unreachable and not simulateOffline.
[[nodiscard]] bool computeOnline(const ConnectivityInputs &inputs);

// The probe delay after a failed probe: doubled, at most 60000 ms.
[[nodiscard]] std::chrono::milliseconds nextProbeDelay(std::chrono::milliseconds current);

// A single-shot delay the monitor schedules its probes with; tests replace it to step time by hand.
class ProbeTimer {
public:
    virtual ~ProbeTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
};

// Decides whether GitHub is reachable, from the system's network events, the outcome of every
// request, and its own probe of /rate_limit while offline (3 s, doubling up to 60 s).
class ConnectivityMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool online READ isOnline NOTIFY onlineChanged)
    Q_PROPERTY(QVariant lastSuccessAt READ lastSuccessAtValue NOTIFY stateChanged)
public:
    static constexpr std::chrono::milliseconds kFirstProbeDelay{3000};
    static constexpr std::chrono::milliseconds kMaxProbeDelay{60000};
    static constexpr std::chrono::milliseconds kProbeDeadline{10000};

    // `http` and `apiBase` serve the probe; `systemOnline` is the system's flag at start
    // (true when the platform cannot tell). Nothing is sent until start().
    ConnectivityMonitor(HttpFacility *http, QUrl apiBase, bool systemOnline = true,
                        QObject *parent = nullptr);
    ~ConnectivityMonitor() override;

    // Injected collaborators; set them before start().
    void setProbeTimer(std::unique_ptr<ProbeTimer> timer);
    void setClock(std::function<qint64()> nowMs);
    void setProbeDeadline(std::chrono::milliseconds deadline);
    // The current token for the probe's Authorization header; an empty text sends none.
    void setTokenProvider(std::function<QString()> token);
    // The query cache's network switch, told the online flag after every recompute.
    void setNetworkSwitch(std::function<void(bool)> networkSwitch);

    // The first recompute: without a network the first probe follows after 3000 ms.
    void start();

    [[nodiscard]] ConnectivityState state() const { return m_published; }
    [[nodiscard]] bool isOnline() const { return m_published.online; }
    [[nodiscard]] std::optional<qint64> lastSuccessAt() const { return m_published.lastSuccessAt; }
    [[nodiscard]] QVariant lastSuccessAtValue() const;
    [[nodiscard]] ConnectivityInputs inputs() const { return m_inputs; }
    [[nodiscard]] std::chrono::milliseconds probeDelay() const { return m_probeDelay; }
    [[nodiscard]] bool isProbeScheduled() const;
    [[nodiscard]] bool isProbeRunning() const { return m_probeRunning; }
    [[nodiscard]] bool isDemoOnline() const { return m_inputs.demoOnline; }
    // GitHub's rate limits as its answers report them; owned by the monitor, on its clock.
    [[nodiscard]] RateLimits *rateLimits() const { return m_rateLimits; }

public Q_SLOTS:
    // GitHub answered (any status). Called by the transport for every response head, and by the probe.
    void recordContact();
    // A request failed with a network error or timed out.
    void recordUnreachable();
    // "Try again": while offline, probe at once with the delay reset.
    void checkNow();
    // The demo board counts as online at all times.
    void setDemoOnline(bool flag);
    // The system's online and offline events.
    void setSystemOnline(bool online);
    // Developer switch; release builds leave it off.
    void setSimulateOffline(bool flag);

Q_SIGNALS:
    void onlineChanged(bool online);
    // Any change of online or lastSuccessAt.
    void stateChanged();
    // Offline to online: GitHub is reachable again, time to replay queued changes.
    void reachableAgain();
    // A probe went out (tests and diagnostics).
    void probeStarted();
    // recordContact / recordUnreachable were called (tests and diagnostics).
    void contactRecorded();
    void unreachableRecorded();

private:
    void recompute();
    void publish(const ConnectivityState &next);
    void scheduleProbe();
    QCoro::Task<> probe();

    QPointer<HttpFacility> m_http;
    QUrl m_apiBase;
    ConnectivityInputs m_inputs;
    ConnectivityState m_published;
    std::chrono::milliseconds m_probeDelay = kFirstProbeDelay;
    std::chrono::milliseconds m_probeDeadline = kProbeDeadline;
    bool m_probeRunning = false;
    bool m_started = false;
    std::unique_ptr<ProbeTimer> m_timer;
    std::function<qint64()> m_now;
    std::function<QString()> m_token;
    std::function<void(bool)> m_networkSwitch;
    RateLimits *m_rateLimits;
};

// Connects the system's reachability events (QNetworkInformation, where a backend exists) to the
// monitor. Without a backend nothing is connected and the monitor relies on requests and probes.
// The system's current flag is applied to the monitor and returned (true when it cannot tell).
bool watchSystemNetwork(ConnectivityMonitor *monitor);

} // namespace quorvel
