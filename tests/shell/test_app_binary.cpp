// Runs the real program, as a user or a packaging script would.
#include "shell/window_state.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

namespace {

// Starts from the caller's environment. It selects the offscreen platform and the software Quick
// backend so the binary runs without a display or GPU, and moves the XDG data and config folders
// into the temporary directory, where the test reads the saved window state.
QProcessEnvironment cleanEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    return env;
}

} // namespace

class TestAppBinary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Compares the exact bytes printed, trailing newline included, and requires a normal exit with
    // code 0 within 60 seconds.
    void printsItsVersion()
    {
        QProcess app;
        app.start(QStringLiteral(QUORVEL_APP_BINARY), {QStringLiteral("--version")});
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(app.readAllStandardOutput(), QByteArray("Quorvel 1.0.1\n"));
    }

    // QUORVEL_DEV_CLOSE_WHEN_SHOWN asks the program to close its window once shown. The test
    // expects exit code 0, then a window-state file under the redirected config folder holding a
    // 1400 by 900 window, visible and not maximized.
    void startsAndExitsWhenItsWindowCloses()
    {
#ifndef QUORVEL_DEV_ENDPOINTS
        QSKIP("needs a build with QUORVEL_DEV_ENDPOINTS");
#endif
        QTemporaryDir home;
        QProcess app;
        QProcessEnvironment env = cleanEnvironment(home);
        env.insert(QStringLiteral("QUORVEL_DEV_CLOSE_WHEN_SHOWN"), QStringLiteral("1"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(QUORVEL_APP_BINARY), {});
        QVERIFY(app.waitForFinished(120000));
        // Standard error is passed as the failure message, so a crash or error exit shows why.
        QVERIFY2(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0, app.readAllStandardError());

        // The window's state went to the configuration folder on the way out.
        QFile state(home.filePath(QStringLiteral("config/com.mossdeck.app/.window-state.json")));
        QVERIFY(state.open(QIODevice::ReadOnly));
        const auto saved = parseWindowState(state.readAll(), QStringLiteral("main"));
        QVERIFY(saved);
        QCOMPARE(saved->width, 1400u);
        QCOMPARE(saved->height, 900u);
        QVERIFY(saved->visible);
        QVERIFY(!saved->maximized);
    }

    // Points the main QML at a resource that does not exist. The process must still end normally,
    // with a nonzero code and the named startup failure on standard error.
    void failedStartSaysSo()
    {
#ifndef QUORVEL_DEV_ENDPOINTS
        QSKIP("needs a build with QUORVEL_DEV_ENDPOINTS");
#endif
        QTemporaryDir home;
        QProcess app;
        QProcessEnvironment env = cleanEnvironment(home);
        env.insert(QStringLiteral("QUORVEL_DEV_MAIN_QML"), QStringLiteral("qrc:/Quorvel/Shell/Missing.qml"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(QUORVEL_APP_BINARY), {});
        QVERIFY(app.waitForFinished(120000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY(app.exitCode() != 0);
        const QByteArray err = app.readAllStandardError();
        QVERIFY2(err.contains("Running the application failed: the main window could not be created"), err);
    }
};

QTEST_GUILESS_MAIN(TestAppBinary)
#include "test_app_binary.moc"
