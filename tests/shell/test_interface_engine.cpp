/*
 * Exercises the start of the interface. Facilities are registered into a temporary data and config
 * folder, the root QML document is loaded through startInterface, and the test checks the window
 * created, the saved window state restored and how a failed start is reported. The link opener is
 * replaced by a recorder before the engine starts, so calls from QML can be observed without a
 * browser opening.
 */
#include "app/application.h"
#include "shell/external_links.h"
#include "shell/facilities.h"
#include "shell/window_state.h"
#include "ui/shell/interface_setup.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace quorvel;

class TestInterfaceEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rootDocumentPath()
    {
        // Moving the root document breaks the start of the program; this pins where it is.
        QCOMPARE(QLatin1String(kMainQmlUrl), QLatin1String("qrc:/Quorvel/Shell/Main.qml"));
    }

    void registersEveryFacility()
    {
        QTemporaryDir dir;
        // registerFacilities takes the data folder then the config folder; the window state file
        // is expected as a hidden JSON file in the config folder.
        Facilities f = registerFacilities(
            {dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("config"))});
        // Every facility member must be set; an empty one fails the conjunction.
        QVERIFY(f.store && f.links && f.linkHandler && f.tips && f.windowState && f.tokens && f.commands);
        QCOMPARE(f.windowState->filePath(), dir.filePath(QStringLiteral("config/.window-state.json")));
    }

    // The real engine setup loads the main window offscreen, with the window settings users get.
    void loadsTheMainWindow()
    {
        QTemporaryDir dir;
        Facilities f = registerFacilities(
            {dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("config"))});
        QList<QUrl> launched;
        // Replaced before startInterface so the engine is set up with the recording pair. The
        // handler is rebuilt around the new opener, since it is constructed from a reference to
        // one.
        f.links = std::make_unique<ExternalLinkOpener>([&](const QUrl &url) {
            launched << url;
            return true;
        });
        f.linkHandler = std::make_unique<ExternalLinks>(*f.links);

        const auto engine = startInterface(f, QUrl(QLatin1String(kMainQmlUrl)));
        QCOMPARE(engine->rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->title(), QStringLiteral("Quorvel"));
        QCOMPARE(window->size(), QSize(1400, 900));
        QCOMPARE(window->minimumSize(), QSize(900, 600));
        const int unbounded = (1 << 24) - 1; // Qt's "no maximum" (QWINDOWSIZE_MAX)
        QCOMPARE(window->maximumSize(), QSize(unbounded, unbounded));
        QVERIFY(!window->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const QImage frame = window->grabWindow();
        QVERIFY(!frame.isNull());
        // grabWindow yields device pixels, so the logical 1400 by 900 is scaled by the ratio, e.g.
        // 2800 by 1800 at a ratio of 2.
        QCOMPARE(frame.size(), QSize(1400, 900) * window->devicePixelRatio());
        // Setting QUORVEL_GRAB_MAIN to a file path saves the frame there for inspection.
        if (qEnvironmentVariableIsSet("QUORVEL_GRAB_MAIN"))
            frame.save(qEnvironmentVariable("QUORVEL_GRAB_MAIN"));

        // Links from the interface reach the opener through ExternalLinks.open(url).
        QQmlExpression open(engine->rootContext(), window,
                            QStringLiteral("ExternalLinks.open('https://github.com/settings/tokens')"));
        open.evaluate();
        QVERIFY2(!open.hasError(), qPrintable(open.error().toString()));
        QCOMPARE(launched, QList<QUrl>{QUrl(QStringLiteral("https://github.com/settings/tokens"))});

        // Closing the window is expected to write the state file.
        window->close();
        QVERIFY(QFile::exists(f.windowState->filePath()));
    }

    void restoresTheSavedWindow()
    {
        QTemporaryDir dir;
        Facilities f = registerFacilities(
            {dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("config"))});
        SavedWindowState s;
        s.width = 1000;
        s.height = 700;
        // Only x and prevX are pushed far out; the size must be restored while the position is
        // pulled back on screen.
        s.x = s.prevX = 5000; // on a monitor this machine does not have
        // The file is written before the interface starts, so its folder has to exist first.
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        QFile file(f.windowState->filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The state is keyed by "main", the objectName the window carries.
        file.write(serializeWindowState(QStringLiteral("main"), s));
        file.close();

        const auto engine = startInterface(f, QUrl(QLatin1String(kMainQmlUrl)));
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QCOMPARE(window->size(), QSize(1000, 700));
        QVERIFY(window->x() < 5000);
    }

    void failedStartIsReported()
    {
        QTemporaryDir dir;
        Facilities f = registerFacilities(
            {dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("config"))});
        // Were the lambda to return normally, the result would be 0. The expected 1 means
        // startInterface leaves it by the failure that runReportingFailure catches and reports.
        const auto start = [&] {
            const auto engine = startInterface(f, QUrl(QStringLiteral("qrc:/Quorvel/Shell/Missing.qml")));
            return 0;
        };
        // A temporary file stands in for stderr so the message can be read back; rewind moves back
        // to the start after the write.
        std::FILE *err = std::tmpfile();
        QVERIFY(err);
        QCOMPARE(runReportingFailure(start, err), 1);
        std::rewind(err);
        char line[1024] = {};
        // Only the first line is read, at most 1023 characters.
        QVERIFY(std::fgets(line, sizeof line, err));
        std::fclose(err);
        const QString message = QString::fromUtf8(line);
        QVERIFY2(
            message.startsWith(QLatin1String("Running the application failed: the main window could not be "
                                             "created from qrc:/Quorvel/Shell/Missing.qml")),
            qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("Missing.qml")), qPrintable(message));
        // On success the callable's own return value passes through unchanged.
        QCOMPARE(runReportingFailure([] { return 7; }, stderr), 7);
    }
};

QTEST_MAIN(TestInterfaceEngine)
#include "test_interface_engine.moc"
