// The program among the desktop's others, with the whole interface on an offscreen window: GitHub
// addresses opened in the window (from the command line of this start or of a later one, handed
// over the session bus), and a desktop notification when Changes could not sync while the window
// was away, recorded by a notification server on the test's private bus.
#include "board_driving.h"
#include "changes/change_queue.h"
#include "github/connectivity_monitor.h"
#include "app/address_opener.h"
#include "app/desktop_session.h"
#include "app/single_instance.h"
#include "state/selection_state.h"
#include "ui/board/board_view_model.h"
#include "ui/card_panel/card_panel_view_model.h"
#include "ui/shell/interface_setup.h"
#include "ui_harness.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace quorvel;
using namespace quorvel::driving;

namespace {

// org.freedesktop.Notifications as a desktop offers it, keeping what it was sent.
class NotificationRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Sent {
        QString appName, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Sent> sent;

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString &appName, uint, const QString &icon, const QString &summary,
                             const QString &body, const QStringList &actions, const QVariantMap &hints, int)
    {
        sent.append({appName, icon, summary, body, actions, hints});
        return uint(sent.size());
    }
    Q_SCRIPTABLE QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    Q_SCRIPTABLE void CloseNotification(uint) {}
};

// The recorder on its own connection, as the desktop's server is another program.
struct NotificationServer {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("recorder"));
    NotificationRecorder recorder;

    bool start()
    {
        return bus.isConnected() &&
               bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                                  QDBusConnection::ExportScriptableSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    // The user clicks an action of notification `id`.
    void invoke(uint id, const QString &action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        bus.send(signal);
    }
    ~NotificationServer()
    {
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("recorder"));
    }
};

QString boardAddress(fakegithub::Data &data, const Roadmap &roadmap)
{
    return data.project(roadmap.projectId)->url;
}

// The main screen over a saved token, no board open yet.
bool startSignedIn(UiHarness &h)
{
    h.tokens().token = QStringLiteral("ghp_desktopsession0001");
    return h.start() && QTest::qWaitFor([&h] { return h.screen() == QLatin1String("main"); }, kWait);
}

QString openCardTitle(UiHarness &h)
{
    return h.ui()->board()->openCardTitle();
}

} // namespace

class DesktopSessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addressesOpenBoardsAndCards_data();
    void addressesOpenBoardsAndCards();
    void aSecondStartHandsItsAddressToTheRunningWindow();
    void changesThatCouldNotSyncAreAnnouncedWhileTheWindowIsAway();
    void withoutASessionBusItStillStarts();
    void helpListsTheOptions();
};

void DesktopSessionTest::addressesOpenBoardsAndCards_data()
{
    // What is opened, in the order given; %board is the Roadmap's address, %item the "Write docs"
    // card's id, %repo its repository's address.
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<bool>("boardSelected");
    QTest::addColumn<QString>("openCard");
    QTest::addColumn<QString>("notice"); // the start of what the window says, or empty

    QTest::newRow("board") << QStringList{"%board"} << true << ""
                           << "";
    QTest::newRow("board with a card")
        << QStringList{"%board?pane=issue&itemId=%item"} << true << "Write docs"
        << "";
    QTest::newRow("a view of the board with a card")
        << QStringList{"%board/views/3?pane=issue&itemId=%item"} << true << "Write docs"
        << "";
    QTest::newRow("issue on the open board") << QStringList{"%board", "%repo/issues/3"} << true << "Ship it"
                                             << "";
    QTest::newRow("issue before any board") << QStringList{"%repo/issues/3"} << false << ""
                                            << "Open a board first: ";
    QTest::newRow("issue not on the board")
        << QStringList{"%board", "%repo/issues/99"} << true << ""
        << "https://github.com/octocat/website/issues/99 isn't a card of Roadmap.";
    QTest::newRow("card not on the board") << QStringList{"%board?pane=issue&itemId=123"} << true << ""
                                           << "%board?pane=issue&itemId=123 isn't a card of Roadmap.";
    QTest::newRow("someone else's board")
        << QStringList{"https://github.com/orgs/elsewhere/projects/1"} << false << ""
        << "None of your boards is at https://github.com/orgs/elsewhere/projects/1.";
    QTest::newRow("not an address")
        << QStringList{"ftp://example.com/x"} << false << ""
        << "Quorvel can't open “ftp://example.com/x”: it isn't the address of a GitHub board, card or issue.";
}

void DesktopSessionTest::addressesOpenBoardsAndCards()
{
    QFETCH(QStringList, addresses);
    QFETCH(bool, boardSelected);
    QFETCH(QString, openCard);
    QFETCH(QString, notice);
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    const QString board = boardAddress(h.github(), roadmap);
    fakegithub::Project *project = h.github().project(roadmap.projectId);
    const fakegithub::Issue *docs = issueTitled(h.github(), roadmap.repo, 2);
    QString item;
    for (const auto &i : project->items)
        if (i.contentId == docs->nodeId)
            item = i.id;
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("%board"), board)
            .replace(QLatin1String("%item"), item)
            .replace(QLatin1String("%repo"), QStringLiteral("https://github.com/") + roadmap.repo);
    };

    // The first address may come before the board list is there: it waits for it.
    QVERIFY(startSignedIn(h));
    DesktopSession session(h.ui(), qmlEngine(h.window()), h.window(), nullptr);
    for (const QString &address : addresses) {
        session.open({fill(address)});
        QTRY_VERIFY_WITH_TIMEOUT(!session.opener()->waiting(), kWait);
    }

    if (boardSelected) {
        QCOMPARE(h.ui()->selection()->selectedProjectId(), roadmap.projectId);
        QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Fix login")), kWait);
    } else {
        QVERIFY(h.ui()->selection()->selectedProjectId().isEmpty());
    }
    if (!openCard.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(openCardTitle(h), openCard, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), openCard, kWait);
    } else {
        QVERIFY(h.ui()->board()->openCardId().isEmpty());
    }
    const QString said = session.notice();
    QVERIFY2(notice.isEmpty() ? said.isEmpty() : said.startsWith(fill(notice)), qPrintable(said));
    if (!notice.isEmpty()) {
        // Said in the window, over whatever screen is showing, until dismissed.
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("addressNotice")), kWait);
        h.shot(QStringLiteral("address-notice-") +
               QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(h.click(QStringLiteral("dismissAddressNotice")));
        QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("addressNotice")), kWait);
    }
}

void DesktopSessionTest::aSecondStartHandsItsAddressToTheRunningWindow()
{
#ifndef QUORVEL_DEV_ENDPOINTS
    QSKIP("needs a build with QUORVEL_DEV_ENDPOINTS");
#endif
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    QVERIFY(startSignedIn(h));

    // This test's program is the running one, under a name of its own on the shared test bus.
    const QString busName = QStringLiteral("com.mossdeck.app.Test%1").arg(QCoreApplication::applicationPid());
    SingleInstance running;
    running.setBusName(busName);
    QCOMPARE(running.claim({}), SingleInstance::Role::First);
    QVERIFY(running.owning());
    DesktopSession session(h.ui(), qmlEngine(h.window()), h.window(), &running);

    // A start from a terminal (or a link the desktop hands over) with the board's address.
    QTemporaryDir home;
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_DEV_BUS_NAME"), busName);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-from-the-launcher"));
    second.setProcessEnvironment(env);
    QSignalSpy raised(&running, &SingleInstance::activationRequested);
    second.start(QStringLiteral(QUORVEL_APP_BINARY), {boardAddress(h.github(), roadmap)});
    // The second start ends by itself (this loop answers its call meanwhile), having made no
    // window and written nothing.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 60000);
    QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
             second.readAllStandardError());
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("data/com.mossdeck.app"))));

    // The running window came forward, with the launcher's token, and shows the board.
    QCOMPARE(raised.size(), 1);
    QCOMPARE(raised.constFirst().constFirst().toString(), QStringLiteral("token-from-the-launcher"));
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->selection()->selectedProjectId(), roadmap.projectId, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Fix login")), kWait);

    // A start with no address only brings the window forward.
    second.start(QStringLiteral(QUORVEL_APP_BINARY), {});
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 60000);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(raised.size(), 2);
}

void DesktopSessionTest::changesThatCouldNotSyncAreAnnouncedWhileTheWindowIsAway()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    NotificationServer server;
    QVERIFY(server.start());
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    QVERIFY(openRoadmap(h, roadmap));
    DesktopSession session(h.ui(), qmlEngine(h.window()), h.window(), nullptr);
    h.window()->requestActivate();
    QTRY_VERIFY_WITH_TIMEOUT(h.window()->isActive(), kWait);

    // Offline, a card is moved; meanwhile someone moves it elsewhere on GitHub.
    const auto moveWhileOffline = [&](const QString &title, int number, int to, int remote) {
        h.ui()->connectivity()->setSimulateOffline(true);
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("offlineStrip")), kWait);
        dragCardToLane(h, title, roadmap.options.at(to));
        QTRY_VERIFY_WITH_TIMEOUT(chipShown(h, title, QStringLiteral("Waiting to sync")), kWait);
        fakegithub::Project *project = h.github().project(roadmap.projectId);
        const fakegithub::Issue *issue = issueTitled(h.github(), roadmap.repo, number);
        for (auto &item : project->items)
            if (item.contentId == issue->nodeId)
                item.values[roadmap.fieldId] = roadmap.options.at(remote);
    };
    const auto backOnline = [&] {
        h.ui()->connectivity()->setSimulateOffline(false);
        h.ui()->connectivity()->checkNow();
    };

    // With the window in front, the board's own strip says it: nothing goes to the desktop.
    moveWhileOffline(QStringLiteral("Fix login"), 1, 1, 2);
    backOnline();
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("syncProblemsStrip")), kWait);
    QTest::qWait(300);
    QCOMPARE(server.recorder.sent.size(), 0);

    // Another window in front: the next drain that stops a Change is announced, once, and the
    // conflict from before is not repeated.
    moveWhileOffline(QStringLiteral("Write docs"), 2, 1, 2);
    QWindow elsewhere;
    elsewhere.resize(200, 200);
    elsewhere.show();
    elsewhere.requestActivate();
    QTRY_VERIFY_WITH_TIMEOUT(!h.window()->isActive(), kWait);
    backOnline();
    QTRY_COMPARE_WITH_TIMEOUT(server.recorder.sent.size(), 1, kWait);
    const NotificationRecorder::Sent &sent = server.recorder.sent.constFirst();
    QCOMPARE(sent.summary, QStringLiteral("1 change couldn't sync to Roadmap"));
    QVERIFY2(sent.body.startsWith(QStringLiteral("Write docs: ")), qPrintable(sent.body));
    QCOMPARE(sent.appName, QStringLiteral("Quorvel"));
    QCOMPARE(sent.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("com.mossdeck.app"));
    QVERIFY(sent.actions.contains(QStringLiteral("review")));
    QTest::qWait(300);
    QCOMPARE(server.recorder.sent.size(), 1);

    // Its action brings the window forward with the review open.
    QVERIFY(!h.shows(QStringLiteral("Hide")));
    server.invoke(1, QStringLiteral("review"));
    QTRY_VERIFY_WITH_TIMEOUT(h.window()->isActive(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Hide")), kWait);
}

void DesktopSessionTest::withoutASessionBusItStillStarts()
{
#ifndef QUORVEL_DEV_ENDPOINTS
    QSKIP("needs a build with QUORVEL_DEV_ENDPOINTS");
#endif
    QTemporaryDir home;
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + home.filePath("no-bus"));
    env.remove(QStringLiteral("DISPLAY")); // no X11 to start a bus from either
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QUORVEL_DEV_CLOSE_WHEN_SHOWN"), QStringLiteral("1"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QUORVEL_APP_BINARY),
              {QStringLiteral("https://github.com/orgs/acme/projects/1")});
    QVERIFY(app.waitForFinished(120000));
    QVERIFY2(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0, app.readAllStandardError());
    // It ran as a whole program: the window was drawn and its state saved on the way out.
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("config/com.mossdeck.app/.window-state.json"))));
}

void DesktopSessionTest::helpListsTheOptions()
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // needs no window
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QUORVEL_APP_BINARY), {QStringLiteral("--help")});
    QVERIFY(app.waitForFinished(60000));
    QCOMPARE(app.exitCode(), 0);
    const QString help = QString::fromUtf8(app.readAllStandardOutput());
    for (const char *part :
         {"--help", "--version", "[address...]", "https://github.com/orgs/<org>/projects/<n>"})
        QVERIFY2(help.contains(QLatin1String(part)), qPrintable(help));

    // An option it does not know is said before any window is made.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QUORVEL_APP_BINARY), {QStringLiteral("--frobnicate")});
    QVERIFY(app.waitForFinished(60000));
    QCOMPARE(app.exitCode(), 2);
    QVERIFY(app.readAllStandardError().contains("frobnicate"));
}

QTEST_MAIN(DesktopSessionTest)
#include "desktop_session_test.moc"
