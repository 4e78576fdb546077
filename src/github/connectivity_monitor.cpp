/*
 * Keeps one published online flag, computed from four inputs by computeOnline, and probes the
 * API's rate_limit endpoint while offline to learn when the server can be reached again. Every
 * input setter goes through recompute, which publishes any change, tells the network switch, and
 * then either stops probing (online) or schedules the next probe (offline). Probes wait on a
 * ProbeTimer whose delay doubles after each failed probe, up to kMaxProbeDelay, and goes back to
 * kFirstProbeDelay once the monitor is online. Signal receivers and callbacks may delete the
 * monitor, so each step after an emit or callback first checks a QPointer. No probe is scheduled
 * before start().
 */
#include "connectivity_monitor.h"

#include "shell/http_facility.h"

#include <QDateTime>
#include <QNetworkInformation>
#include <QTimer>
#include <algorithm>

namespace quorvel {

namespace {

// The probe delay on Qt's own timer.
class QtProbeTimer : public ProbeTimer {
public:
    QtProbeTimer()
    {
        m_timer.setSingleShot(true);
        // The callback is moved out and cleared before it runs. If the callback starts the timer
        // again with a new callback, clearing afterwards would wipe out that new one.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto fire = std::move(m_fire);
            m_fire = nullptr;
            if (fire)
                fire();
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(delay);
    }
    void stop() override
    {
        m_timer.stop();
        m_fire = nullptr;
    }
    [[nodiscard]] bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace

bool computeOnline(const ConnectivityInputs &inputs)
{
    // The demo counts as online whatever the other inputs say. Otherwise the system must report a
    // network, the server must not be marked unreachable, and offline must not be simulated.
    return inputs.demoOnline || (inputs.systemOnline && !inputs.unreachable && !inputs.simulateOffline);
}

std::chrono::milliseconds nextProbeDelay(std::chrono::milliseconds current)
{
    // For example, a delay of 1000 ms becomes 2000 ms, then 4000 ms, and so on until it stays at
    // kMaxProbeDelay.
    return std::min(current * 2, ConnectivityMonitor::kMaxProbeDelay);
}

ConnectivityMonitor::ConnectivityMonitor(HttpFacility *http, QUrl apiBase, bool systemOnline, QObject *parent)
    : QObject(parent), m_http(http), m_apiBase(std::move(apiBase)), m_timer(std::make_unique<QtProbeTimer>()),
      m_now([] { return QDateTime::currentMSecsSinceEpoch(); }), m_rateLimits(new RateLimits(this))
{
    m_inputs.systemOnline = systemOnline;
    // The starting state comes from the system flag alone. Nothing is emitted and nothing is
    // probed until start().
    m_published.online = computeOnline(m_inputs);
}

ConnectivityMonitor::~ConnectivityMonitor()
{
    // Stops any pending probe before the timer is destroyed along with the monitor.
    if (m_timer)
        m_timer->stop();
}

void ConnectivityMonitor::setProbeTimer(std::unique_ptr<ProbeTimer> timer)
{
    // The old timer is stopped before it is replaced, so its callback cannot fire later.
    if (m_timer)
        m_timer->stop();
    m_timer = std::move(timer);
}

void ConnectivityMonitor::setClock(std::function<qint64()> nowMs)
{
    // The rate limits use the same clock as the monitor.
    m_rateLimits->setClock(nowMs);
    m_now = std::move(nowMs);
}

void ConnectivityMonitor::setProbeDeadline(std::chrono::milliseconds deadline)
{
    m_probeDeadline = deadline;
}

void ConnectivityMonitor::setTokenProvider(std::function<QString()> token)
{
    m_token = std::move(token);
}

void ConnectivityMonitor::setNetworkSwitch(std::function<void(bool)> networkSwitch)
{
    m_networkSwitch = std::move(networkSwitch);
}

void ConnectivityMonitor::start()
{
    m_started = true;
    recompute();
}

QVariant ConnectivityMonitor::lastSuccessAtValue() const
{
    return m_published.lastSuccessAt ? QVariant(*m_published.lastSuccessAt) : QVariant();
}

bool ConnectivityMonitor::isProbeScheduled() const
{
    return m_timer && m_timer->isActive();
}

void ConnectivityMonitor::publish(const ConnectivityState &next)
{
    // stateChanged is emitted on every publish. onlineChanged is emitted only when the flag flips,
    // and reachableAgain only when it flips to online. A receiver may delete the monitor, so the
    // later emits are checked first.
    const bool wasOnline = m_published.online;
    m_published = next;
    QPointer<ConnectivityMonitor> self(this);
    Q_EMIT stateChanged();
    if (!self)
        return;
    if (wasOnline != next.online) {
        Q_EMIT onlineChanged(next.online);
        if (next.online && self)
            Q_EMIT reachableAgain();
    }
}

void ConnectivityMonitor::recompute()
{
    // Only the online flag is recomputed; lastSuccessAt carries over unchanged.
    ConnectivityState next = m_published;
    next.online = computeOnline(m_inputs);
    QPointer<ConnectivityMonitor> self(this);
    if (next.online != m_published.online)
        publish(next);
    if (!self)
        return;
    // The switch is told the current flag on every recompute, even when nothing changed.
    if (m_networkSwitch)
        m_networkSwitch(m_published.online);
    if (!self)
        return;
    if (m_published.online) {
        if (m_timer)
            m_timer->stop();
        // The next time the monitor goes offline, probing starts again at the first delay.
        m_probeDelay = kFirstProbeDelay;
    } else {
        scheduleProbe();
    }
}

void ConnectivityMonitor::scheduleProbe()
{
    // Does nothing before start(), during a probe, without a timer, or while a probe is already
    // waiting. Repeated recomputes therefore do not restart the countdown.
    if (!m_started || m_probeRunning || !m_timer || m_timer->isActive())
        return;
    QPointer<ConnectivityMonitor> self(this);
    // The callback holds only a QPointer, so it does nothing if it fires after the monitor is
    // gone.
    m_timer->start(m_probeDelay, [self] {
        if (self)
            self->probe();
    });
}

QCoro::Task<> ConnectivityMonitor::probe()
{
    // No probe runs while online, in the demo or while offline is simulated, and a probe that
    // would overlap a running one is dropped.
    if (m_probeRunning || m_published.online || m_inputs.simulateOffline || m_inputs.demoOnline)
        co_return;
    QPointer<ConnectivityMonitor> self(this);
    QPointer<HttpFacility> http = m_http;
    m_probeRunning = true;
    if (m_timer)
        m_timer->stop();
    Q_EMIT probeStarted();

    HttpRequest request;
    request.method = "GET";
    QUrl url = m_apiBase;
    url.setPath(m_apiBase.path() + QStringLiteral("/rate_limit"));
    request.url = url;
    request.headers = {{"Accept", "application/vnd.github+json"}, {"X-GitHub-Api-Version", "2022-11-28"}};
    const QString token = m_token ? m_token() : QString();
    // Without a token the probe is sent unauthenticated.
    if (!token.isEmpty())
        request.headers.append({"Authorization", QByteArrayLiteral("Bearer ") + token.toUtf8()});
    // The deadline limits the connection here. Below, abortTimer limits the whole exchange with
    // the same deadline by cancelling it when the time runs out.
    request.connectTimeoutMs = int(m_probeDeadline.count());

    std::shared_ptr<HttpExchange> exchange;
    auto abortTimer = std::make_unique<QTimer>();
    abortTimer->setSingleShot(true);
    abortTimer->setTimerType(Qt::PreciseTimer);

    bool answered = false;
    try {
        if (!http)
            throw HttpError(QStringLiteral("No HTTP facility"));
        exchange = http->start(request);
        QObject::connect(abortTimer.get(), &QTimer::timeout, [exchange] { exchange->cancel(); });
        abortTimer->start(m_probeDeadline);
        QCoro::Task<HttpResponseHead> sending = exchange->send();
        const HttpResponseHead head = co_await sending;
        // Any response head counts as contact, whatever its status. Only an exception counts as a
        // failed probe.
        answered = true;
        Q_UNUSED(head);
    } catch (...) {
        answered = false;
    }
    // The abort timer is destroyed before the final cancel, so no late timeout can fire.
    abortTimer.reset();
    if (exchange)
        exchange->cancel(); // the answer's body is never read
    if (!self)
        co_return;

    m_probeRunning = false;
    if (answered)
        recordContact();
    else
        m_probeDelay = nextProbeDelay(m_probeDelay);
    if (!self)
        co_return;
    // If the monitor is still offline, another probe is scheduled at the current delay.
    if (!m_published.online)
        scheduleProbe();
}

void ConnectivityMonitor::recordContact()
{
    QPointer<ConnectivityMonitor> self(this);
    Q_EMIT contactRecorded();
    if (!self)
        return;
    ConnectivityState next = m_published;
    // Falls back to the system clock when no clock is set.
    next.lastSuccessAt = m_now ? m_now() : QDateTime::currentMSecsSinceEpoch();
    publish(next);
    if (!self)
        return;
    // A successful contact overrides the system's report and clears any earlier unreachable mark.
    m_inputs.systemOnline = true;
    m_inputs.unreachable = false;
    recompute();
}

void ConnectivityMonitor::recordUnreachable()
{
    QPointer<ConnectivityMonitor> self(this);
    Q_EMIT unreachableRecorded();
    if (!self)
        return;
    // Marks the server unreachable. The monitor goes offline unless the demo is on.
    m_inputs.unreachable = true;
    recompute();
}

void ConnectivityMonitor::checkNow()
{
    // Nothing to check while online. Otherwise a probe starts at once, with the backoff reset to
    // the first delay.
    if (m_published.online)
        return;
    if (m_timer)
        m_timer->stop();
    m_probeDelay = kFirstProbeDelay;
    probe();
}

void ConnectivityMonitor::setDemoOnline(bool flag)
{
    if (flag == m_inputs.demoOnline)
        return;
    m_inputs.demoOnline = flag;
    // Leaving the demo clears the unreachable mark, so the real state is judged afresh.
    if (!flag)
        m_inputs.unreachable = false;
    recompute();
}

void ConnectivityMonitor::setSystemOnline(bool online)
{
    m_inputs.systemOnline = online;
    // A system report of online clears the unreachable mark. The state is recomputed even when the
    // value did not change.
    if (online)
        m_inputs.unreachable = false;
    recompute();
}

void ConnectivityMonitor::setSimulateOffline(bool flag)
{
    if (flag == m_inputs.simulateOffline)
        return;
    m_inputs.simulateOffline = flag;
    recompute();
}

bool watchSystemNetwork(ConnectivityMonitor *monitor)
{
    // A backend is loaded only when none is loaded yet. Without a reachability backend the
    // function reports online and connects nothing.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    auto isOnline = [](QNetworkInformation::Reachability r) {
        // Every state except Disconnected counts as online, including Unknown and Local.
        return r != QNetworkInformation::Reachability::Disconnected;
    };
    QObject::connect(
        info, &QNetworkInformation::reachabilityChanged, monitor,
        [monitor, isOnline](QNetworkInformation::Reachability r) { monitor->setSystemOnline(isOnline(r)); });
    const bool online = isOnline(info->reachability());
    // The current state is pushed only when it differs, which avoids an extra recompute.
    if (monitor->inputs().systemOnline != online)
        monitor->setSystemOnline(online);
    return online;
}

} // namespace quorvel
