// The interface as a user meets it: the real QML in an offscreen window over the real program,
// GitHub played by the fake on 127.0.0.1, driven by clicks and key presses.
#include "ui_harness.h"

#include "board/board_queries.h"
#include "board/query_cache.h"
#include "changes/change.h"
#include "changes/change_queue.h"
#include "state/selection_state.h"
#include "state/token_fingerprint.h"
#include "ui/onboarding/onboarding_model.h"
#include "ui/shell/app_context.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/interface_setup.h"
#include "ui/shell/sidebar_model.h"

#include <QAccessible>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

namespace {

// Five minutes is longer than any step of these tests takes on a loaded machine.
constexpr int kWait = 20000;

// Adds one repository owned by the fake's viewer, with a "bug" label, and then `count` projects
// that all link to that repository. The projects are named "Board 1" to "Board count" so tests can
// find them by text. A count of 0 adds only the repository and its label.
void addBoards(fakegithub::Data &data, int count)
{
    // Held by reference so that every project below links to this one repository's full name.
    auto &repo = data.addRepo(data.viewer.login, QStringLiteral("website"));
    // This is the one label of the repository, which tokenCheckedSavedAndBoardsAppear expects the
    // sidebar to offer once a board is open.
    data.addLabel(repo, QStringLiteral("bug"), QStringLiteral("d73a4a"));
    for (int i = 0; i < count; ++i) {
        // Names count from 1 while ids follow creation order. So projects.at(0) is "Board 1", and
        // with nine boards only the last is "Board 9".
        auto &project = data.addProject(QStringLiteral("Board %1").arg(i + 1));
        project.repositories = {repo.fullName()};
    }
}

// Builds a Move change whose id, item id, title and createdAt all come from `n`, so several can be
// enqueued without two being equal. Every change shares the same project, field and target option.
// signOut puts these straight into the queue rather than making them through the board.
Change queuedMove(int n)
{
    Change change;
    // For n = 0 the id is "change-0", which signOut later looks for in the queue file on disk.
    change.id = QStringLiteral("change-%1").arg(n);
    // Each change gets its own createdAt, one larger per step of `n`.
    change.createdAt = 1700000000000 + n;
    change.kind = ChangeKind::Move;
    change.projectId = QStringLiteral("PVT_x");
    change.itemId = QStringLiteral("PVTI_%1").arg(n);
    change.cardTitle = QStringLiteral("Card %1").arg(n);
    change.fieldId = QStringLiteral("F");
    change.toOptionId = QStringLiteral("O");
    change.toOptionName = QStringLiteral("Done");
    return change;
}

// Collects the role and name of every accessible object under `iface`.
void walk(QAccessibleInterface *iface, QList<QPair<QAccessible::Role, QString>> &seen, int depth = 0)
{
    // A null child ends that branch. The depth cap of 60 stops recursion on a tree that is deeper
    // than any real window, or that loops.
    if (!iface || depth > 60)
        return;
    // Only visible objects are recorded, but the loop below still descends into their children. A
    // visible control inside an invisible container is therefore still collected.
    if (!iface->state().invisible)
        seen.append({iface->role(), iface->text(QAccessible::Name)});
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), seen, depth + 1);
}

} // namespace

// Every test builds its own UiHarness, so no window, store or fake server state carries from one
// test to the next. Each slot with a matching `_data` slot runs once per row added there.
class TestShellUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With nothing stored, the program must settle on onboarding and never build the main view.
    void firstStartShowsTheTokenScreen()
    {
        UiHarness h;
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Your GitHub Projects, as a board")), kWait);
        QVERIFY(!h.item(QStringLiteral("mainView")));
        // Linux is not an Apple platform: the computer and the keyring, no iCloud.
        QVERIFY(h.shows(QStringLiteral("It stays on this computer.")));
        // Checks every text in the window, not only the sentence above, for wording meant for
        // other platforms. The text is printed if one is found.
        for (const QString &text : h.texts())
            QVERIFY2(!text.contains(QLatin1String("iCloud")) && !text.contains(QLatin1String("Mac")),
                     qPrintable(text));
    }

    // Enters the demo from onboarding and leaves it again through the confirmation dialog.
    void demoRoundTrip()
    {
        UiHarness h;
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
        QVERIFY(h.clickWhenShown(QStringLiteral("tryDemoButton")));
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Website relaunch")), kWait);
        QVERIFY(h.item(QStringLiteral("demoBanner")));
        // The demo fills the sidebar with its own boards without any GitHub call.
        QVERIFY(h.ui()->sidebar()->boards()->count() > 0);

        // Leaving the demo takes two clicks: the exit button opens "Leave the demo?", and only the
        // confirm button inside it returns to onboarding.
        QVERIFY(h.click(QStringLiteral("exitDemoButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Leave the demo?")), kWait);
        QVERIFY(h.clickWhenShown(QStringLiteral("confirmExitDemoButton")));
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
        // Leaving the demo leaves no token in the selection state, so the next start begins at
        // onboarding.
        QVERIFY(!h.ui()->selection()->hasPat());
    }

    // Someone who only uses the demo is never asked to unlock the keyring; a demo file that holds
    // no usable board is not a demo, and the token is read as on any start.
    void savedDemoStartsWithoutTheKeyring_data()
    {
        QTest::addColumn<bool>("validDemo");
        QTest::newRow("saved demo board") << true;
        QTest::newRow("demo file without a board") << false;
    }
    void savedDemoStartsWithoutTheKeyring()
    {
        // The true row makes a real demo board through the interface. The false row writes a demo
        // file by hand before the first start.
        QFETCH(bool, validDemo);
        UiHarness h;
        if (validDemo) {
            // A first start that enters the demo saves its board; then the program is started again.
            QVERIFY(h.start());
            QVERIFY(h.clickWhenShown(QStringLiteral("tryDemoButton")));
            QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Website relaunch")), kWait);
            // Zeroing the counter after the first run means only token reads made during the
            // restart are counted below.
            h.tokens().calls = 0;
            QVERIFY(h.restart());
        } else {
            // The file is written into the harness's data directory before the program first
            // starts, so this run finds it already there.
            QFile file(QDir(h.dataDir()).filePath(QStringLiteral("demo-board.json")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // write returns the number of bytes written, so > 0 confirms the JSON reached the
            // file. It is valid JSON whose value is not a board.
            QVERIFY(file.write(R"({"demo:db":"not a board"})") > 0);
            file.close();
            QVERIFY(h.start());
        }
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(),
                                  validDemo ? QStringLiteral("main") : QStringLiteral("onboarding"), kWait);
        if (!validDemo) {
            // With no usable demo board, the start falls back to reading the token as usual.
            QVERIFY(h.tokens().calls.load() > 0);
            return;
        }
        QVERIFY(h.item(QStringLiteral("demoBanner")));
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Website relaunch")), kWait);
        // Waits 300 ms after the board shows, so a token read that comes late would still raise
        // the counter before it is compared with zero.
        QTest::qWait(300);
        QCOMPARE(h.tokens().calls.load(), 0);
    }

    // Walks the whole token path: pasting a token, checking it against the fake, continuing, and
    // picking the second of three boards.
    void tokenCheckedSavedAndBoardsAppear()
    {
        UiHarness h;
        addBoards(h.github(), 3);
        QVERIFY(h.start());
        QVERIFY(h.clickWhenShown(QStringLiteral("haveTokenButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("tokenField")), kWait);
        // The field takes focus on its own, without a click, so the typing on the next line goes
        // into it.
        QTRY_VERIFY(h.item(QStringLiteral("tokenField"))->hasActiveFocus());
        h.type(QStringLiteral("ghp_abcdefghijklmnop"));
        QVERIFY(h.click(QStringLiteral("checkTokenButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("checkSuccessCard")), kWait);
        QVERIFY(h.shows(QStringLiteral("Signed in as @octocat")));
        // After a passed check, the success card takes the place of the check button.
        QVERIFY(!h.item(QStringLiteral("checkTokenButton")));
        QVERIFY(h.click(QStringLiteral("continueButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Board 2")), kWait);
        // projects.at(1) is "Board 2". Its id makes up the objectName of the choice button,
        // `boardChoice_<id>`.
        const QString board2 = h.github().projects.at(1).id;
        QVERIFY(h.click(QStringLiteral("boardChoice_") + board2));

        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
        // Only after the main screen shows is the token compared, so this checks it was saved
        // exactly as typed.
        QCOMPARE(h.tokens().token, QStringLiteral("ghp_abcdefghijklmnop"));
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->selection()->selectedProjectId(), board2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->sidebar()->boardCount(), 3, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("board_") + h.github().projects.at(0).id), kWait);
        // The open board stands first and the labels of its repository are offered.
        QCOMPARE(h.ui()->sidebar()->boards()->rows().first().entry.project.id, board2);
        QTRY_VERIFY_WITH_TIMEOUT(h.ui()->sidebar()->labelsVisible(), kWait);
    }

    void signOut_data()
    {
        QTest::addColumn<int>("queued");
        QTest::newRow("nothing queued: at once") << 0;
        QTest::newRow("three queued: asks first") << 3;
    }
    // Starts signed in, with 0 or 3 changes in the offline queue, then signs out. Afterwards the
    // token, the cached board list and the queued changes must all be gone.
    void signOut()
    {
        QFETCH(int, queued);
        UiHarness h;
        addBoards(h.github(), 2);
        // A stored token lets start skip onboarding and go straight to the main screen.
        h.tokens().token = QStringLiteral("ghp_signedin_token");
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->sidebar()->boardCount(), 2, kWait);
        // Enqueuing waits until the queue reports it has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->loaded(), kWait);
        for (int i = 0; i < queued; ++i)
            h.ui()->queue()->enqueue(queuedMove(i));
        // Waits until the board list is on disk, so the later check that it is gone shows that
        // sign out removed it, not that it was never written.
        QTRY_VERIFY_WITH_TIMEOUT(h.storeFile(QStringLiteral("query-cache.json")).contains("Board 1"), kWait);

        QVERIFY(h.click(QStringLiteral("signOutButton")));
        // With changes queued, sign out first asks. The screen and the token stay as they are
        // until the confirm button is pressed.
        if (queued > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Sign out anyway?")), kWait);
            // The count in this text is the row's `queued` value. Only the row with 3 reaches this
            // branch.
            QVERIFY(
                h.shows(QStringLiteral("3 changes haven't synced to GitHub yet. Signing out deletes them.")));
            QCOMPARE(h.screen(), QStringLiteral("main"));
            QVERIFY(h.tokens().token.has_value());
            QVERIFY(h.clickWhenShown(QStringLiteral("confirmButton")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
        QVERIFY(!h.tokens().token.has_value());
        // The in-memory board list is cleared at once. The file on disk is checked with a retry
        // because it is rewritten separately.
        QVERIFY(!h.ui()->cache()->data(query_keys::boards()).has_value());
        QTRY_VERIFY_WITH_TIMEOUT(!h.storeFile(QStringLiteral("query-cache.json")).contains("Board 1"), kWait);
        const QByteArray queueFile = h.storeFile(QStringLiteral("offline-queue.json"));
        // The queue file must no longer hold the first enqueued change. Its contents are printed
        // if it still does.
        QVERIFY2(!queueFile.contains("change-0"), queueFile.constData());
    }

    void boardFilterAboveEight_data()
    {
        QTest::addColumn<int>("boards");
        QTest::addColumn<bool>("filter");
        QTest::newRow("8 boards") << 8 << false;
        QTest::newRow("9 boards") << 9 << true;
    }
    // The board filter appears only with more than eight boards. The 8 and 9 rows sit on each side
    // of that limit.
    void boardFilterAboveEight()
    {
        QFETCH(int, boards);
        QFETCH(bool, filter);
        UiHarness h;
        addBoards(h.github(), boards);
        h.tokens().token = QStringLiteral("ghp_filter_token");
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->sidebar()->boardCount(), boards, kWait);
        // Waits for the first board's button to be drawn, so the filter's absence in the 8-board
        // row is not just the sidebar still building.
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("board_") + h.github().projects.at(0).id), kWait);
        QCOMPARE(h.item(QStringLiteral("boardFilter")) != nullptr, filter);
        if (!filter)
            return;
        // Typing filters; Escape with text clears it; Arrow Down goes to the first board.
        h.item(QStringLiteral("boardFilter"))->forceActiveFocus();
        // Lowercase "board 9" matches "Board 9" and nothing else among nine boards, leaving a
        // count of 1.
        h.type(QStringLiteral("board 9"));
        QTRY_COMPARE(h.ui()->sidebar()->boards()->count(), 1);
        // This makes the text "board 99", which matches no board and brings up the empty-filter
        // message.
        h.type(QStringLiteral("9"));
        QTRY_VERIFY(h.shows(QStringLiteral("No boards match")));
        // Escape with text in the field clears it, so all nine boards come back.
        h.key(Qt::Key_Escape);
        QTRY_COMPARE(h.ui()->sidebar()->boards()->count(), 9);
        // The first Down leaves the filter for the first board. The second moves focus to the next
        // board in order.
        h.key(Qt::Key_Down);
        QTRY_VERIFY(h.item(QStringLiteral("board_") + h.github().projects.at(0).id)->hasActiveFocus());
        h.key(Qt::Key_Down);
        QTRY_VERIFY(h.item(QStringLiteral("board_") + h.github().projects.at(1).id)->hasActiveFocus());
    }

    // Starts with a stored token and `false` passed to start. The main screen shows the offline
    // state instead of a board list.
    void offlineWithoutBoardList()
    {
        UiHarness h;
        addBoards(h.github(), 2);
        h.tokens().token = QStringLiteral("ghp_offline_token");
        QVERIFY(h.start(false));
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("You're offline")), kWait);
        QVERIFY(h.item(QStringLiteral("offlineTryAgainButton")));
        // The empty-board message must not appear. A missing list here comes from being offline,
        // not from having no boards.
        QVERIFY(!h.shows(QStringLiteral("Nothing here yet")));
        QVERIFY(h.shows(QStringLiteral("Offline. Your boards will appear when you reconnect.")));
    }

    // Opens the token screen from a signed-in main screen and cancels it. The stored token is
    // unchanged, and the screen opens at the "make" step again the next time.
    void changeModeStartsAtMake()
    {
        UiHarness h;
        h.tokens().token = QStringLiteral("ghp_change_token");
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
        QVERIFY(h.click(QStringLiteral("changeTokenButton")));
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("changeToken"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Make a token on GitHub")), kWait);
        QCOMPARE(h.ui()->onboarding()->step(), QStringLiteral("make"));
        // The first step of change mode has no back button. One appears at "paste" further down.
        QVERIFY(!h.item(QStringLiteral("backButton")));
        // The scope named in the steps and the page opened follow "Public repositories only".
        QVERIFY(h.click(QStringLiteral("publicOnlyBox")));
        QTRY_VERIFY(h.ui()->onboarding()->publicOnly());
        // Opening GitHub records exactly one link and moves the flow on to the "paste" step.
        QVERIFY(h.click(QStringLiteral("openGitHubButton")));
        QTRY_COMPARE(h.openedLinks().size(), 1);
        // The expected page asks for the public-repository scope, not full repository access,
        // because publicOnlyBox was ticked.
        QCOMPARE(
            h.openedLinks().first(),
            QStringLiteral("https://github.com/settings/tokens/new?scopes=public_repo%2Cproject%2Cread%3Aorg"
                           "&description=Quorvel%20(computer)"));
        QTRY_COMPARE(h.ui()->onboarding()->step(), QStringLiteral("paste"));
        QVERIFY(h.item(QStringLiteral("backButton")));
        // Cancel returns to main without saving anything, so the first token is still stored.
        QVERIFY(h.click(QStringLiteral("cancelButton")));
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
        QCOMPARE(h.tokens().token, QStringLiteral("ghp_change_token"));
        // The token screen comes back the next time it is asked for.
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("changeTokenButton")), kWait);
        QVERIFY(h.click(QStringLiteral("changeTokenButton")));
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("changeToken"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Make a token on GitHub")), kWait);
    }

    // A check that passed no longer applies once the token text changes.
    void editingAfterAPassedCheckHidesTheResult()
    {
        UiHarness h;
        QVERIFY(h.start());
        QVERIFY(h.clickWhenShown(QStringLiteral("haveTokenButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("tokenField")), kWait);
        h.item(QStringLiteral("tokenField"))->forceActiveFocus();
        h.type(QStringLiteral("ghp_first"));
        // Return in the field runs the same check as the check button.
        h.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("checkSuccessCard")), kWait);
        QVERIFY(h.item(QStringLiteral("continueButton")));
        // A single extra character is enough to drop the success card and continue button, and to
        // bring back an enabled check button.
        h.type(QStringLiteral("x"));
        QTRY_VERIFY(!h.item(QStringLiteral("checkSuccessCard")));
        QVERIFY(!h.item(QStringLiteral("continueButton")));
        QVERIFY(h.item(QStringLiteral("checkTokenButton")));
        QVERIFY(h.item(QStringLiteral("checkTokenButton"))->isEnabled());
    }

    // A check that cannot reach the server shows an error and keeps the pasted text, rather than
    // moving on or clearing it.
    void unreachableCheckKeepsTheToken()
    {
        UiHarness h;
        QVERIFY(h.start());
        QVERIFY(h.clickWhenShown(QStringLiteral("haveTokenButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("tokenField")), kWait);
        h.item(QStringLiteral("tokenField"))->forceActiveFocus();
        h.type(QStringLiteral("ghp_unreachable"));
        fakegithub::Fault drop;
        drop.body_ = fakegithub::Fault::Body::Drop;
        // The Drop fault on "*" applies to every request, so the check gets no answer at all.
        h.server().setFault(QStringLiteral("*"), drop);
        QVERIFY(h.click(QStringLiteral("checkTokenButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("checkErrorNotice")), kWait);
        QCOMPARE(h.ui()->onboarding()->step(), QStringLiteral("paste"));
        QCOMPARE(h.ui()->onboarding()->tokenText(), QStringLiteral("ghp_unreachable"));
        QVERIFY(!h.item(QStringLiteral("continueButton")));
    }

    void syncSwitchOnlyWhereSupported_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::newRow("this computer cannot sync") << false;
        QTest::newRow("a device that can") << true;
    }
    // Whether the token store supports sync decides whether the sync switch and "Sign out on all
    // devices" exist. Both appear together or neither does.
    void syncSwitchOnlyWhereSupported()
    {
        QFETCH(bool, supported);
        UiHarness h;
        h.tokens().token = QStringLiteral("ghp_sync_token");
        h.tokens().syncSupported = supported;
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
        // Waits for a sidebar control that exists in both rows, so the absence checks below are
        // not made before the sidebar is drawn.
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("severalDevicesButton")), kWait);
        QCOMPARE(h.item(QStringLiteral("tokenSyncSwitch")) != nullptr, supported);
        QCOMPARE(h.item(QStringLiteral("signOutEverywhereButton")) != nullptr, supported);
        if (!supported)
            return;
        // Off: the switch applies through the native side, and "Sign out on all devices" goes.
        QVERIFY(h.click(QStringLiteral("tokenSyncSwitch")));
        // The click must turn off syncEnabled in the token store itself, and "Sign out on all
        // devices" then leaves the sidebar.
        QTRY_VERIFY_WITH_TIMEOUT(!h.tokens().syncEnabled, kWait);
        QTRY_VERIFY(!h.item(QStringLiteral("signOutEverywhereButton")));
        QVERIFY(h.shows(QStringLiteral("Kept on this computer only. Other devices stay signed in.")));
    }

    // The shell's dialogs are made the first time they open.
    void sidebarOpensTheShellDialogs_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("several devices") << QStringLiteral("severalDevicesButton")
                                         << QStringLiteral("How your GitHub token gets to each device.");
        QTest::newRow("support") << QStringLiteral("supportQuorvelButton")
                                 << QStringLiteral("Quorvel is free, and it always will be. There are no "
                                                   "ads and nothing is locked away.");
    }
    // Each row clicks one sidebar button and waits for its dialog's text.
    void sidebarOpensTheShellDialogs()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        UiHarness h;
        h.tokens().token = QStringLiteral("ghp_dialog_token");
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
        // The text must be absent before the click, so seeing it afterwards proves the click
        // opened the dialog.
        QVERIFY(!h.shows(text));
        QVERIFY(h.clickWhenShown(button));
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(text), kWait);
    }

    // The views of an open board come from one list: an entry put there is a button in the "View"
    // group and in the collapsed sidebar's rail, and its document is loaded with its view-model.
    void aViewIsOneEntryInTheList()
    {
        QObject notes; // these outlive the window that shows them
        notes.setObjectName(QStringLiteral("Notes of the board"));
        QObject otherNotes;
        otherNotes.setObjectName(QStringLiteral("Other notes"));
        // The directory is declared before the harness as well, so the QML file stays on disk
        // until the window is destroyed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("NotesView.qml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A minimal view document. Its required viewModel property, and a text showing that
        // object's name, let the test see which view-model it was given.
        file.write("import QtQuick\nRectangle {\n    id: view\n    objectName: \"notesView\"\n"
                   "    required property QtObject viewModel\n"
                   "    Text { text: view.viewModel.objectName; textFormat: Text.PlainText }\n}\n");
        file.close();

        UiHarness h;
        addBoards(h.github(), 1);
        h.tokens().token = QStringLiteral("ghp_views_token");
        QVERIFY(h.start());
        // In place of the stats view: same place in the group, its own name, icon and document.
        h.ui()->app()->views()->add({.view = views::View::Stats,
                                     .name = QStringLiteral("Notes"),
                                     .key = QStringLiteral("Notes"),
                                     .iconName = QStringLiteral("bar-chart"),
                                     .url = QUrl::fromLocalFile(path).toString(),
                                     .viewModel = &notes});
        // The views of a board only appear once that board is open.
        QVERIFY(h.clickWhenShown(QStringLiteral("board_") + h.github().projects.at(0).id));
        // The button's objectName comes from the entry's key, "Notes".
        QVERIFY(h.clickWhenShown(QStringLiteral("viewNotesButton")));
        // The new entry uses the Stats slot, so the stats button is replaced, not joined by a
        // second one.
        QVERIFY(!h.item(QStringLiteral("viewStatsButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("notesView")), kWait);
        QVERIFY(h.shows(QStringLiteral("Notes of the board")));
        // Showing the notes view takes the board view out of the window.
        QVERIFY(!h.item(QStringLiteral("boardView")));

        // Another entry in its place with the same document: shown with the new view-model.
        h.ui()->app()->views()->add({.view = views::View::Stats,
                                     .name = QStringLiteral("Notes"),
                                     .key = QStringLiteral("Notes"),
                                     .iconName = QStringLiteral("bar-chart"),
                                     .url = QUrl::fromLocalFile(path).toString(),
                                     .viewModel = &otherNotes});
        // A second entry for the same slot replaces the first. The same document now shows the
        // other object's name.
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Other notes")), kWait);

        // What a screen reader meets: the button's name, and its Press action switches the view.
        QAccessibleInterface *board =
            QAccessible::queryAccessibleInterface(h.item(QStringLiteral("viewBoardButton")));
        // The board button must have both an accessible interface and an action interface, because
        // doAction is called on it below.
        QVERIFY(board && board->actionInterface());
        QCOMPARE(board->text(QAccessible::Name), QStringLiteral("Board"));
        QCOMPARE(QAccessible::queryAccessibleInterface(h.item(QStringLiteral("viewNotesButton")))
                     ->text(QAccessible::Name),
                 QStringLiteral("Notes"));
        // Pressing through accessibility alone, with no mouse click, has to switch back to the
        // board view.
        board->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("boardView")), kWait);
        QVERIFY(!h.item(QStringLiteral("notesView")));

        // The rail has the same views.
        QVERIFY(h.click(QStringLiteral("collapseSidebarButton")));
        QVERIFY(h.clickWhenShown(QStringLiteral("railViewNotesButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("notesView")), kWait);
        QVERIFY(h.clickWhenShown(QStringLiteral("railViewBoardButton")));
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("boardView")), kWait);
    }

    void accessibilityTreeNamesTheControls()
    {
        UiHarness h;
        QVERIFY(h.start());
        // Waits for the first onboarding button, so the tree is walked only after the screen is
        // built.
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("tryDemoButton")), kWait);
        QList<QPair<QAccessible::Role, QString>> seen;
        // The walk starts at the window's own accessible interface, so every control in it is
        // reachable.
        walk(QAccessible::queryAccessibleInterface(h.window()), seen);
        // The role and the name must match on the same object. A button called "Get started" does
        // not satisfy a Heading check.
        const auto has = [&seen](QAccessible::Role role, const QString &name) {
            return seen.contains(qMakePair(role, name));
        };
        QVERIFY(has(QAccessible::Heading, QStringLiteral("Your GitHub Projects, as a board")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("Get started")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("Try a demo board")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("I already have a token")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("Support Quorvel")));
        QVERIFY(has(QAccessible::List, QStringLiteral("Setup steps")));
        // A step's accessible name includes its state, so the first step reads "Welcome, current
        // step".
        QVERIFY(has(QAccessible::ListItem, QStringLiteral("Welcome, current step")));
    }
};

// Makes the application object and runs each private slot in turn, once per data row where a
// `_data` slot exists.
QTEST_MAIN(TestShellUi)
#include "test_shell_ui.moc"
