// The connectivity monitor: its formula, the probe of /rate_limit with its backoff, and how the
// transport's reports move it. Probe delays are stepped by hand; the probes themselves go over
// real loopback HTTP to the fake GitHub.
#include "github_test_support.h"

#include <QNetworkInformation>
#include <QSignalSpy>

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;
using fakegithub::Fault;

namespace {

// A probe timer that only fires when the test says so, and remembers every delay asked for.
class ManualTimer : public ProbeTimer {
public:
    // Every delay passed to start, in call order, kept even when that timer was later stopped or
    // replaced.
    QList<std::chrono::milliseconds> delays;
    // Only stores the callback, replacing any earlier one, so only the latest scheduled probe can
    // fire. Nothing runs until the test calls elapse.
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        delays.append(delay);
        m_fire = std::move(fire);
    }
    void stop() override { m_fire = nullptr; }
    // Active just means a callback is held; stop and elapse both clear it.
    [[nodiscard]] bool isActive() const override { return bool(m_fire); }
    void elapse()
    {
        // The callback is moved out and cleared before it runs. A fire that schedules the next
        // probe through start therefore keeps that fresh callback instead of having it wiped. The
        // QVERIFY fails the test when nothing was scheduled.
        auto fire = std::move(m_fire);
        m_fire = nullptr;
        QVERIFY(fire);
        fire();
    }

private:
    std::function<void()> m_fire;
};

} // namespace

class TestConnectivity : public QObject {
    Q_OBJECT
    std::unique_ptr<GitHubRig> rig;
    // Owned by the monitor through setProbeTimer, so this pointer is valid only until makeMonitor
    // or cleanup replaces the monitor.
    ManualTimer *timer = nullptr;

    ConnectivityMonitor &monitor() { return *rig->monitor; }
    // Counts only probes the fake received; probes sent while it is stopped never reach it and are
    // not counted.
    int probes() const { return rig->fake.requestCount(QStringLiteral("GET /rate_limit")); }

    // The transport is detached first so it never reports to the monitor about to be destroyed,
    // then attached to the new one. The new monitor starts with the given system network state and
    // a manual timer. The 2000 ms deadline bounds each probe.
    void makeMonitor(bool systemOnline)
    {
        rig->transport->setMonitor(nullptr);
        rig->monitor = std::make_unique<ConnectivityMonitor>(rig->http.get(), githubApiBase(), systemOnline);
        rig->transport->setMonitor(rig->monitor.get());
        auto manual = std::make_unique<ManualTimer>();
        timer = manual.get();
        rig->monitor->setProbeTimer(std::move(manual));
        rig->monitor->setProbeDeadline(2000ms);
    }

    // Lets the timer fire and waits for the probe it starts to end.
    void probeOnce()
    {
        // Exactly one probe must start per elapse. The QTRY wait then spins the event loop until
        // the loopback exchange ends.
        QSignalSpy started(&monitor(), &ConnectivityMonitor::probeStarted);
        timer->elapse();
        QCOMPARE(started.size(), 1);
        QTRY_VERIFY(!monitor().isProbeRunning());
    }

private Q_SLOTS:
    void init()
    {
        rig = std::make_unique<GitHubRig>();
        makeMonitor(true);
    }
    void cleanup() { rig.reset(); }

    // Each row turns off one input that can make the monitor offline. The last row shows demo
    // online winning over no network, unreachable and simulated offline all at once.
    void onlineFormula_data()
    {
        QTest::addColumn<bool>("systemOnline");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<bool>("simulateOffline");
        QTest::addColumn<bool>("demoOnline");
        QTest::addColumn<bool>("online");
        QTest::newRow("all well") << true << false << false << false << true;
        QTest::newRow("no network") << false << false << false << false << false;
        QTest::newRow("unreachable") << true << true << false << false << false;
        QTest::newRow("simulated offline") << true << false << true << false << false;
        QTest::newRow("demo without network") << false << true << true << true << true;
    }

    void onlineFormula()
    {
        QFETCH(bool, systemOnline);
        QFETCH(bool, unreachable);
        QFETCH(bool, simulateOffline);
        QFETCH(bool, demoOnline);
        QFETCH(bool, online);
        QCOMPARE(computeOnline({systemOnline, unreachable, simulateOffline, demoOnline}), online);
    }

    // Seven steps from 3000 ms: doubling gives 6000, 12000, 24000 and 48000. The next doubling,
    // 96000, is capped at 60000, which then stays.
    void probeDelaysDoubleUpToAMinute()
    {
        std::chrono::milliseconds delay = ConnectivityMonitor::kFirstProbeDelay;
        QList<qint64> seen;
        for (int i = 0; i < 7; ++i) {
            seen.append(delay.count());
            delay = nextProbeDelay(delay);
        }
        QCOMPARE(seen, (QList<qint64>{3000, 6000, 12000, 24000, 48000, 60000, 60000}));
    }

    // With the fake stopped, each failed probe doubles the delay and schedules the next one. After
    // three failures the pending delay is 24000 and the timer was asked for 3000, 6000, 12000 and
    // 24000. Restarting lets the next probe succeed. That resets the delay to 3000, leaves no
    // timer armed, emits reachableAgain once and calls the network switch with true.
    void failedProbesBackOffAndASuccessResets()
    {
        monitor().start();
        QVERIFY(monitor().isOnline());
        QVERIFY(!timer->isActive());
        QSignalSpy back(&monitor(), &ConnectivityMonitor::reachableAgain);
        QList<bool> switched;
        monitor().setNetworkSwitch([&switched](bool online) { switched.append(online); });

        rig->fake.stop();
        monitor().recordUnreachable();
        QVERIFY(!monitor().isOnline());
        QCOMPARE(switched, QList<bool>{false});
        for (int i = 0; i < 3; ++i)
            probeOnce();
        QCOMPARE(monitor().probeDelay(), 24000ms);
        QCOMPARE(timer->delays, (QList<std::chrono::milliseconds>{3000ms, 6000ms, 12000ms, 24000ms}));
        QVERIFY(!monitor().isOnline());
        QCOMPARE(back.size(), 0);

        QVERIFY(rig->fake.restart());
        probeOnce();
        QVERIFY(monitor().isOnline());
        QCOMPARE(monitor().probeDelay(), 3000ms);
        QVERIFY(!timer->isActive());
        QVERIFY(monitor().lastSuccessAt().has_value());
        QCOMPARE(back.size(), 1);
        QCOMPARE(switched.last(), true);
        QCOMPARE(probes(), 1); // the four failed probes never reached the closed port
    }

    // A 401 still proves GitHub answered, so the probe counts as contact. Zero open exchanges
    // afterwards shows the answer was not left pending.
    void anyAnswerToTheProbeCounts()
    {
        rig->fake.setFault(QStringLiteral("GET /rate_limit"),
                           Fault::withStatus(401, R"({"message":"Bad credentials"})"));
        monitor().start();
        monitor().recordUnreachable();
        probeOnce();
        QVERIFY(monitor().isOnline());
        QCOMPARE(rig->http->openExchanges(), 0); // the probe's body is dropped
    }

    // With no token provider the probe sends no Authorization header, only the Accept and API
    // version headers. Once a provider is set, the next probe sends "Bearer " followed by the
    // token.
    void probeCarriesTheTokenOnlyWhenThereIsOne()
    {
        monitor().start();
        monitor().recordUnreachable();
        probeOnce();
        fakegithub::RecordedRequest probe = rig->fake.requests(QStringLiteral("GET /rate_limit")).last();
        QVERIFY(probe.header("Authorization").isEmpty());
        QCOMPARE(probe.header("Accept"), QByteArray("application/vnd.github+json"));
        QCOMPARE(probe.header("X-GitHub-Api-Version"), QByteArray("2022-11-28"));

        monitor().setTokenProvider([] { return QString::fromLatin1(kToken); });
        monitor().recordUnreachable();
        probeOnce();
        probe = rig->fake.requests(QStringLiteral("GET /rate_limit")).last();
        QCOMPARE(probe.header("Authorization"), QByteArray("Bearer ") + kToken);
    }

    // The 3000 ms head delay outlasts the 150 ms probe deadline, so the probe fails. The monitor
    // stays offline, the delay doubles from 3000 to 6000, and the next probe is already scheduled.
    void aProbeThatGetsNoAnswerInTimeFails()
    {
        Fault late;
        late.headDelayMs = 3000;
        rig->fake.setFault(QStringLiteral("GET /rate_limit"), late);
        monitor().setProbeDeadline(150ms);
        monitor().start();
        monitor().recordUnreachable();
        probeOnce();
        QVERIFY(!monitor().isOnline());
        QCOMPARE(monitor().probeDelay(), 6000ms);
        QVERIFY(timer->isActive());
    }

    // Built without a system network, the monitor is offline from start and schedules a probe at
    // 3000 ms without sending one. The system coming online alone turns it online and disarms the
    // timer; going offline again rearms it.
    void startingWithoutANetworkSchedulesTheFirstProbe()
    {
        makeMonitor(false);
        QVERIFY(!timer->isActive()); // nothing before start
        monitor().start();
        QVERIFY(!monitor().isOnline());
        QCOMPARE(timer->delays, QList<std::chrono::milliseconds>{3000ms});
        QCOMPARE(probes(), 0);

        // The system's online event brings it back without a probe.
        monitor().setSystemOnline(true);
        QVERIFY(monitor().isOnline());
        QVERIFY(!timer->isActive());
        monitor().setSystemOnline(false);
        QVERIFY(!monitor().isOnline());
        QVERIFY(timer->isActive());
    }

    // While online, checkNow sends nothing. After two failures the delay is 12000. checkNow then
    // probes at once, and its own failure doubles the reset delay, leaving 6000. Once the fake is
    // back, checkNow alone brings the monitor online.
    void checkNowProbesAtOnceOnlyWhileOffline()
    {
        monitor().start();
        monitor().checkNow();
        QCOMPARE(probes(), 0);
        QVERIFY(!monitor().isProbeRunning());

        rig->fake.stop();
        monitor().recordUnreachable();
        probeOnce();
        probeOnce();
        QCOMPARE(monitor().probeDelay(), 12000ms);
        QSignalSpy started(&monitor(), &ConnectivityMonitor::probeStarted);
        monitor().checkNow();
        QCOMPARE(started.size(), 1);
        QTRY_VERIFY(!monitor().isProbeRunning());
        QCOMPARE(monitor().probeDelay(), 6000ms); // reset to 3000, then doubled by the failure

        QVERIFY(rig->fake.restart());
        monitor().checkNow();
        QTRY_VERIFY(monitor().isOnline());
    }

    // The 300 ms head delay keeps the probe running while recordContact arrives. The monitor turns
    // online at once, and the probe ending late neither undoes that nor leaves a timer armed.
    void contactDuringAProbeLeavesNothingScheduled()
    {
        Fault late;
        late.headDelayMs = 300;
        rig->fake.setFault(QStringLiteral("GET /rate_limit"), late);
        monitor().start();
        monitor().recordUnreachable();
        timer->elapse();
        QVERIFY(monitor().isProbeRunning());
        monitor().recordContact(); // a request got its answer meanwhile
        QVERIFY(monitor().isOnline());
        QTRY_VERIFY(!monitor().isProbeRunning());
        QVERIFY(monitor().isOnline());
        QVERIFY(!timer->isActive());
    }

    // Demo online overrides the missing network and the unreachable mark, disarms the timer and
    // makes checkNow send nothing. Turning it off clears unreachable, but the system network is
    // still off, so the monitor is offline and a probe is scheduled again.
    void demoModeIsOnlineAndNeverProbes()
    {
        makeMonitor(false);
        monitor().start();
        monitor().recordUnreachable();
        monitor().setDemoOnline(true);
        QVERIFY(monitor().isDemoOnline());
        QVERIFY(monitor().isOnline());
        QVERIFY(!timer->isActive());
        monitor().checkNow();
        QCOMPARE(probes(), 0);

        monitor().setDemoOnline(false);
        QVERIFY(!monitor().inputs().unreachable);
        QVERIFY(!monitor().isOnline()); // still no system network
        QVERIFY(timer->isActive());
    }

    // Simulated offline keeps the timer armed, yet neither its firing nor checkNow sends a probe.
    // recordContact cannot bring the monitor back; only clearing the flag does.
    void simulatedOfflineNeverProbes()
    {
        monitor().start();
        monitor().setSimulateOffline(true);
        QVERIFY(!monitor().isOnline());
        QVERIFY(timer->isActive());
        timer->elapse();
        monitor().checkNow();
        QCOMPARE(probes(), 0);
        monitor().recordContact();
        QVERIFY(!monitor().isOnline());
        monitor().setSimulateOffline(false);
        QVERIFY(monitor().isOnline());
    }

    void systemEventsWhereThePlatformHasThem()
    {
        // Without a reachability backend the system counts as online and nothing is connected.
        const bool online = watchSystemNetwork(&monitor());
        if (!QNetworkInformation::instance())
            QVERIFY(online);
        monitor().start();
        // watchSystemNetwork returns the system state the monitor goes by, so isOnline after start
        // must equal it.
        QCOMPARE(monitor().isOnline(), online);
    }

    // The clock is replaced so lastSuccessAt takes known values. A 500 at time 1000 counts as an
    // answer and publishes one state. A timeout at 2000 publishes offline with lastSuccessAt still
    // 1000 and schedules the first probe at 3000 ms. With the listener disconnected, recordContact
    // moves lastSuccessAt to 2000 and adds nothing to the published list.
    void requestsMoveTheState()
    {
        qint64 now = 1000;
        monitor().setClock([&now] { return now; });
        monitor().start();
        QList<ConnectivityState> published;
        QObject listener;
        connect(&monitor(), &ConnectivityMonitor::stateChanged, &listener,
                [this, &published] { published.append(monitor().state()); });

        // A 500 is an answer: online, and lastSuccessAt moves.
        rig->fake.setFault(QStringLiteral("GET /user"),
                           Fault::withStatus(500, R"({"message":"Server Error"})"));
        const std::exception_ptr error =
            failureOf(rig->transport->restGet(QStringLiteral("/user"), QLatin1String(kToken)));
        QCOMPARE(statusOf(error), 500);
        QVERIFY(monitor().isOnline());
        QCOMPARE(monitor().lastSuccessAt(), std::optional<qint64>(1000));
        QCOMPARE(published.size(), 1);

        // A timeout makes the state offline although the system has a network; the first probe follows.
        Fault late;
        late.headDelayMs = 3000;
        rig->fake.setFault(QStringLiteral("GET /user"), late);
        rig->transport->setDeadline(150ms);
        now = 2000;
        const std::exception_ptr timeout =
            failureOf(rig->transport->restGet(QStringLiteral("/user"), QLatin1String(kToken)));
        QCOMPARE(errorName(timeout), QStringLiteral("TimeoutError"));
        QVERIFY(!monitor().isOnline());
        QCOMPARE(timer->delays.last(), 3000ms);
        QCOMPARE(published.size(), 2);
        QCOMPARE(published.last(), (ConnectivityState{false, 1000}));

        disconnect(&monitor(), nullptr, &listener, nullptr);
        monitor().recordContact();
        QCOMPARE(published.size(), 2);
        QCOMPARE(monitor().lastSuccessAt(), std::optional<qint64>(2000));
    }
};

QTEST_GUILESS_MAIN(TestConnectivity)
#include "test_connectivity.moc"
