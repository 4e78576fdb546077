/*
 * Tests saving and restoring window geometry. One set of functions turns a named entry into JSON
 * text and back. Another plans a restore from an optional saved entry, the screens in physical
 * pixels, a scale factor and the configured size. WindowStateFacility applies a saved file to a
 * live QWindow when tracking starts and writes it back on close and on save. The pure functions
 * are driven by data tables; the facility tests use real windows in a temporary folder and so need
 * a windowing platform.
 */
#include "shell/window_state.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace quorvel;

// Declaring these types as metatypes lets them be QTest columns and QFETCH targets.
Q_DECLARE_METATYPE(std::optional<SavedWindowState>)
Q_DECLARE_METATYPE(WindowRestore)

namespace {

// Sets the previous position equal to the current one, so only rows that change prevX or prevY
// differ there.
SavedWindowState saved(quint32 w, quint32 h, qint32 x, qint32 y)
{
    SavedWindowState s;
    s.width = w;
    s.height = h;
    s.x = s.prevX = x;
    s.y = s.prevY = y;
    return s;
}

// Without a position the plan sets none, leaving placement of the window as it is.
WindowRestore restore(QSize size, std::optional<QPoint> position = std::nullopt)
{
    WindowRestore r;
    r.size = size;
    r.position = position;
    return r;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file yields empty bytes, which parseWindowState rejects, as the "empty" row shows.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestWindowState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The exact bytes fix the format: compact JSON, the entry under the window's name, keys in a
    // fixed order, and snake_case names for the previous position.
    void fileKeepsKeysInOrder()
    {
        SavedWindowState s = saved(2800, 1800, -10, 40);
        s.prevX = 100;
        s.prevY = 200;
        s.maximized = true;
        s.decorated = false;
        const QByteArray text = serializeWindowState(QStringLiteral("main"), s);
        QCOMPARE(text,
                 QByteArray(R"({"main":{"width":2800,"height":1800,"x":-10,"y":40,"prev_x":100,"prev_y":200,)"
                            R"("maximized":true,"visible":true,"decorated":false,"fullscreen":false}})"));
        QCOMPARE(parseWindowState(text, QStringLiteral("main")), std::optional(s));
        // An entry is looked up by name; any other name finds nothing.
        QVERIFY(!parseWindowState(text, QStringLiteral("other")));
    }

    // Each row breaks one rule, and every one must yield no state at all rather than a partly
    // filled one.
    void unreadableEntries_data()
    {
        QTest::addColumn<QByteArray>("text");
        // A complete valid entry; each row below alters one piece of it with replace().
        const QByteArray good = R"("width":800,"height":600,"x":0,"y":0,"prev_x":0,"prev_y":0,)"
                                R"("maximized":false,"visible":true,"decorated":true,"fullscreen":false)";
        QTest::newRow("not json") << QByteArray("{main: nope");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("entry not an object") << QByteArray(R"({"main":3})");
        QTest::newRow("missing key") << QByteArray(R"({"main":{"width":800}})");
        // "800" occurs only once, as the width, so only the width turns negative.
        QTest::newRow("negative width") << "{\"main\":{" + QByteArray(good).replace("800", "-800") + "}}";
        QTest::newRow("fractional x")
            << "{\"main\":{" + QByteArray(good).replace("\"x\":0", "\"x\":0.5") + "}}";
        // 3000000000 exceeds the largest qint32, 2147483647, so x is refused rather than wrapped.
        QTest::newRow("x beyond 32 bits")
            << "{\"main\":{" + QByteArray(good).replace("\"x\":0", "\"x\":3000000000") + "}}";
        QTest::newRow("text for a number")
            << "{\"main\":{" + QByteArray(good).replace("800", "\"800\"") + "}}";
        // replace() changes every "false", so maximized and fullscreen both become numbers.
        QTest::newRow("number for a flag") << "{\"main\":{" + QByteArray(good).replace("false", "0") + "}}";
    }

    void unreadableEntries()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!parseWindowState(text, QStringLiteral("main")));
    }

    // The screens span x 0 to 4480: 1920 by 1080, then 2560 by 1440. A saved position is kept only
    // if the window overlaps some screen by more than zero pixels. With x -990 and width 1000 it
    // covers -990 to 10, overlapping 10 pixels, and is kept. With x -1000 it ends at 0, only
    // touches the edge, and is dropped. Saved sizes are physical pixels and are divided by the
    // scale. For example, 2000x1400 at (100,200) with scale 2 gives 1000x700 at (50,100).
    void restorePlan_data()
    {
        QTest::addColumn<std::optional<SavedWindowState>>("state");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<WindowRestore>("expected");
        const QSize configured(1400, 900);

        QTest::newRow("first start") << std::optional<SavedWindowState>() << 1.0 << restore(configured);
        QTest::newRow("on the screen")
            << std::optional(saved(1000, 700, 50, 60)) << 1.0 << restore({1000, 700}, QPoint(50, 60));
        QTest::newRow("on the second screen")
            << std::optional(saved(1000, 700, 2000, 100)) << 1.0 << restore({1000, 700}, QPoint(2000, 100));
        QTest::newRow("mostly off the left edge")
            << std::optional(saved(1000, 700, -990, 10)) << 1.0 << restore({1000, 700}, QPoint(-990, 10));
        QTest::newRow("on a detached monitor")
            << std::optional(saved(1000, 700, 5000, 0)) << 1.0 << restore({1000, 700});
        QTest::newRow("touching an edge only")
            << std::optional(saved(1000, 700, -1000, 0)) << 1.0 << restore({1000, 700});
        QTest::newRow("above every screen")
            << std::optional(saved(1000, 700, 0, -2000)) << 1.0 << restore({1000, 700});
        QTest::newRow("hidpi") << std::optional(saved(2000, 1400, 100, 200)) << 2.0
                               << restore({1000, 700}, QPoint(50, 100));
        // A zero dimension makes the whole saved entry unusable, so both the configured size and
        // no position are used.
        QTest::newRow("empty size keeps configured")
            << std::optional(saved(0, 700, 10, 10)) << 1.0 << restore(configured);

        SavedWindowState flags = saved(1000, 700, 10, 10);
        flags.maximized = true;
        flags.decorated = false;
        WindowRestore flagged = restore({1000, 700}, QPoint(10, 10));
        flagged.maximized = true;
        flagged.decorated = false;
        QTest::newRow("maximized, undecorated") << std::optional(flags) << 1.0 << flagged;

        // Flags survive even when the position is dropped: x 9000 lies past every screen, yet
        // fullscreen stays set.
        SavedWindowState full = saved(1000, 700, 9000, 10);
        full.fullscreen = true;
        WindowRestore fullPlan = restore({1000, 700});
        fullPlan.fullscreen = true;
        QTest::newRow("full screen on a detached monitor") << std::optional(full) << 1.0 << fullPlan;
    }

    void restorePlan()
    {
        QFETCH(std::optional<SavedWindowState>, state);
        QFETCH(qreal, scale);
        QFETCH(WindowRestore, expected);
        // Two monitors side by side, in physical pixels.
        const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
        const WindowRestore plan = planWindowRestore(state, screens, scale, QSize(1400, 900));
        QCOMPARE(plan.size, expected.size);
        QCOMPARE(plan.position, expected.position);
        QCOMPARE(plan.maximized, expected.maximized);
        QCOMPARE(plan.fullscreen, expected.fullscreen);
        QCOMPARE(plan.decorated, expected.decorated);
    }

    // A real window: restored from the file, written when it closes, and the close-time state kept
    // at exit even though the window is hidden by then.
    void followsAWindowAcrossARestart()
    {
        QTemporaryDir dir;
        WindowStateFacility facility(dir.path());
        SavedWindowState previous = saved(1100, 750, 20, 30);
        // The file is written before track(), because track() reads it at that moment.
        writeFile(facility.filePath(), serializeWindowState(QStringLiteral("main"), previous));

        QWindow window;
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Tracking starts only after the window is exposed; the saved size and frame position are
        // applied at once, with no waiting.
        facility.track(&window, QStringLiteral("main"));
        QCOMPARE(window.size(), QSize(1100, 750));
        QCOMPARE(window.framePosition(), QPoint(20, 30));

        window.resize(1000, 650);
        window.setFramePosition(QPoint(40, 50));
        // Closing writes the file synchronously, so it is read back straight away.
        window.close();
        auto written = parseWindowState(readFile(facility.filePath()), QStringLiteral("main"));
        QVERIFY(written);
        QCOMPARE(written->width, 1000u);
        QCOMPARE(written->height, 650u);
        QCOMPARE(written->x, 40);
        QCOMPARE(written->y, 50);
        // The state is taken at close, so visible is still recorded as true.
        QVERIFY(written->visible);
        QVERIFY(written->decorated);

        // At exit the window is already hidden, yet save() must write the close-time state, not a
        // hidden one.
        QVERIFY(facility.save()); // what happens at exit
        QCOMPARE(parseWindowState(readFile(facility.filePath()), QStringLiteral("main")), written);
    }

    void missingOrBrokenFileLeavesWindowAlone()
    {
        QTemporaryDir dir;
        // A folder that does not exist yet behaves like a missing file.
        WindowStateFacility facility(dir.path() + QStringLiteral("/not-yet"));
        QWindow window;
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint placed = window.framePosition();
        facility.track(&window, QStringLiteral("main"));
        QCOMPARE(window.size(), QSize(1400, 900));
        QCOMPARE(window.framePosition(), placed);
        QVERIFY(facility.save()); // the folder is created on the first write
        QCOMPARE(parseWindowState(readFile(facility.filePath()), QStringLiteral("main"))->width, 1400u);

        // A file that does not parse also leaves the window untouched; this window is never shown.
        WindowStateFacility broken(dir.path());
        writeFile(broken.filePath(), "garbage");
        QWindow other;
        other.resize(1400, 900);
        broken.track(&other, QStringLiteral("main"));
        QCOMPARE(other.size(), QSize(1400, 900));
    }

    void restoresMaximized()
    {
        QTemporaryDir dir;
        WindowStateFacility facility(dir.path());
        SavedWindowState s = saved(1000, 700, 0, 0);
        s.maximized = true;
        writeFile(facility.filePath(), serializeWindowState(QStringLiteral("main"), s));
        QWindow window;
        window.resize(1400, 900);
        window.show();
        facility.track(&window, QStringLiteral("main"));
        // Maximizing goes through the window system, so the test polls rather than checking once.
        QTRY_VERIFY(window.windowStates().testFlag(Qt::WindowMaximized));
        QVERIFY(facility.save());
        QVERIFY(parseWindowState(readFile(facility.filePath()), QStringLiteral("main"))->maximized);
    }
};

QTEST_MAIN(TestWindowState)
#include "test_window_state.moc"
