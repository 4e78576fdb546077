// Wobbet: every pose and drink builds, the right motions play in a burst, reduced motion stops them
// all (a walking figure only pulses), and the celebration overlay shows, restarts and stays out of
// the way of the pointer.
#include "ui/common/appearance.h"
#include "ui/common/engine_setup.h"
#include "ui/common/theme.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

using namespace quorvel;

namespace {

// The phases of the figure's motions and the values they rest at.
const QList<QPair<const char *, double>> &phases()
{
    // Built once and shared by every call. Most phases rest at 0, but eyeScale and pulse rest at 1
    // and steamPhase at 0.3, so a phase counts as moving only when it leaves its own resting
    // value.
    static const QList<QPair<const char *, double>> list{
        {"bobY", 0},     {"waveAngle", 0}, {"eyeScale", 1},  {"steamPhase", 0.3}, {"cheersAngle", 0},
        {"walkBobY", 0}, {"legAngle", 0},  {"swayAngle", 0}, {"laneOffset", 0},   {"pulse", 1}};
    return list;
}

// Watches one burst from its start and names every phase that left its resting value.
QStringList motionsOfABurst(QObject *mascot)
{
    // Setting false first makes the following true a real change even when a burst was already on,
    // so the watch always begins at the start of a fresh burst.
    mascot->setProperty("bursting", false);
    mascot->setProperty("bursting", true);
    QStringList moved;
    QElapsedTimer clock;
    clock.start();
    // Samples every 15 ms for the burst's length plus 400 ms of margin. For example, with burstMs
    // 2000 the loop watches for about 2.4 s, which also covers the return to rest.
    while (clock.elapsed() < mascot->property("burstMs").toInt() + 400) {
        QTest::qWait(15);
        for (const auto &[name, rest] : phases()) {
            // One is added to both sides because qFuzzyCompare cannot judge values near zero. For
            // example, bobY 0.5 against rest 0 compares 1.5 with 1, which differ, so bobY is named
            // once.
            if (!qFuzzyCompare(1 + mascot->property(name).toDouble(), 1 + rest) &&
                !moved.contains(QLatin1String(name)))
                moved << QLatin1String(name);
        }
    }
    // Sorted so the result can be compared with the alphabetical lists of the data rows, whatever
    // order the phases first moved in.
    moved.sort();
    return moved;
}

} // namespace

// The theme is provided once for the whole case, while init and cleanup give each test function a
// fresh engine and window, so no figure or overlay carries over between rows.
class MascotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void posesAnimate_data();
    void posesAnimate();
    void overlayCelebratesAndRestarts();
    void overlayStaysAwayWithReducedMotion();
    void overlayIgnoresThePointer();

private:
    QObject *create(const QByteArray &qml, const QVariantMap &properties = {});

    FixedAppearance m_appearance;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void MascotTest::initTestCase()
{
    // Theme::provide must run before any QML is created, because the components built in create
    // read the provided theme.
    m_appearance.set(false, true);
    m_theme = std::make_unique<Theme>(&m_appearance);
    Theme::provide(m_theme.get());
}

void MascotTest::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    prepareQmlEngine(*m_engine);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(400, 300);
    m_window->show();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void MascotTest::cleanup()
{
    // The window goes first, so the objects parented to it in create are destroyed before the
    // engine that built them.
    m_window.reset();
    m_engine.reset();
}

// Compiles the inline QML and builds it with the given initial properties. On a compile or
// creation error it logs the error and returns null, which the tests catch with QVERIFY. The
// window owns the result, and an item is also put under the content item so it is drawn and
// receives pointer events.
QObject *MascotTest::create(const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    QObject *object = component.createWithInitialProperties(properties);
    if (!object) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    object->setParent(m_window.get());
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        item->setParentItem(m_window->contentItem());
    }
    return object;
}

void MascotTest::posesAnimate_data()
{
    QTest::addColumn<QString>("pose");
    QTest::addColumn<QString>("drink");
    QTest::addColumn<bool>("walking");
    // moving lists the phases a normal burst should move, and reduced lists those it should move
    // with reduced motion on. Only a walking figure keeps one (pulse) under reduced motion.
    QTest::addColumn<QStringList>("moving");
    QTest::addColumn<QStringList>("reduced");

    const QStringList none;
    QTest::newRow("hello") << "hello"
                           << "coffee" << false << QStringList{"bobY", "eyeScale", "waveAngle"} << none;
    QTest::newRow("carrying") << "carrying"
                              << "coffee" << false << QStringList{"bobY", "eyeScale"} << none;
    QTest::newRow("carrying, walking")
        << "carrying"
        << "coffee" << true << QStringList{"eyeScale", "laneOffset", "legAngle", "swayAngle", "walkBobY"}
        << QStringList{"pulse"};
    QTest::newRow("resting") << "resting"
                             << "coffee" << false << QStringList{"bobY"} << none;
    QTest::newRow("celebrating") << "celebrating"
                                 << "coffee" << false << QStringList{"bobY", "eyeScale"} << none;
    QTest::newRow("holding coffee") << "holding"
                                    << "coffee" << false << QStringList{"bobY", "eyeScale", "steamPhase"}
                                    << none;
    QTest::newRow("holding pint") << "holding"
                                  << "pint" << false << QStringList{"bobY", "eyeScale"} << none;
    QTest::newRow("holding round") << "holding"
                                   << "round" << false << QStringList{"bobY", "cheersAngle", "eyeScale"}
                                   << none;
}

void MascotTest::posesAnimate()
{
    QFETCH(QString, pose);
    QFETCH(QString, drink);
    QFETCH(bool, walking);
    QFETCH(QStringList, moving);
    QFETCH(QStringList, reduced);

    QObject *mascot =
        create("import Quorvel.Mascot\nMascot { animated: true; size: 120 }",
               {{"pose", pose}, {"drink", drink}, {"walking", walking}, {"reducedMotion", false}});
    QVERIFY(mascot);
    // A figure of size 120 reports an implicit width of 120.
    QCOMPARE(mascot->property("implicitWidth").toReal(), 120.0);
    QCOMPARE(motionsOfABurst(mascot), moving);
    // The burst ends in the resting look.
    QVERIFY(!mascot->property("bursting").toBool());
    for (const auto &[name, rest] : phases())
        QVERIFY2(qFuzzyCompare(1 + mascot->property(name).toDouble(), 1 + rest), name);

    // The same figure is reused, so each following check starts from the resting state asserted
    // just above.
    mascot->setProperty("reducedMotion", true);
    QCOMPARE(motionsOfABurst(mascot), reduced);

    // Not animated and not walking: a still drawing.
    mascot->setProperty("reducedMotion", false);
    mascot->setProperty("animated", false);
    mascot->setProperty("walking", false);
    QCOMPARE(motionsOfABurst(mascot), QStringList());
}

void MascotTest::overlayCelebratesAndRestarts()
{
    QObject *overlay =
        create("import QtQuick\nimport Quorvel.Mascot\nCelebrationOverlay { width: 400; height: 300 }",
               {{"reducedMotion", false}, {"lifetime", 600000}});
    QVERIFY(overlay);
    QVERIFY(!overlay->property("showing").toBool());

    // invokeMethod on an object in this thread calls directly, so showing can be checked right
    // after without waiting.
    QMetaObject::invokeMethod(overlay, "celebrate");
    QVERIFY(overlay->property("showing").toBool());
    // The first QQuickItem child is taken as the loader. The QPointer clears itself once the first
    // figure is deleted, which is what proves the restart.
    auto *loader = overlay->findChild<QQuickItem *>();
    QVERIFY(loader);
    QPointer<QObject> first = loader->property("item").value<QObject *>();
    QVERIFY(first);

    // A new trigger starts over with a fresh figure.
    QMetaObject::invokeMethod(overlay, "celebrate");
    QTRY_VERIFY(!first);
    QVERIFY(loader->property("item").value<QObject *>());

    // Gone once its time is up.
    overlay->setProperty("lifetime", 50);
    QMetaObject::invokeMethod(overlay, "celebrate");
    QTRY_VERIFY(!overlay->property("showing").toBool());
}

void MascotTest::overlayStaysAwayWithReducedMotion()
{
    QObject *overlay =
        create("import QtQuick\nimport Quorvel.Mascot\nCelebrationOverlay { width: 400; height: 300 }",
               {{"reducedMotion", true}});
    QVERIFY(overlay);
    QMetaObject::invokeMethod(overlay, "celebrate");
    // With reduced motion, celebrate never shows the overlay at all.
    QVERIFY(!overlay->property("showing").toBool());
}

void MascotTest::overlayIgnoresThePointer()
{
    QObject *root = create(R"(
import QtQuick
import Quorvel.Mascot
Item {
    width: 400; height: 300
    property int clicks: 0
    MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }
    CelebrationOverlay { objectName: "overlay"; anchors.fill: parent; reducedMotion: false; lifetime: 600000 }
}
)");
    QVERIFY(root);
    QObject *overlay = root->findChild<QObject *>(QStringLiteral("overlay"));
    QMetaObject::invokeMethod(overlay, "celebrate");
    QVERIFY(overlay->property("showing").toBool());
    // The figure stands 24 px from the bottom-right corner; click right on it.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(400 - 24 - 44, 300 - 24 - 44));
    QCOMPARE(root->property("clicks").toInt(), 1);
}

QTEST_MAIN(MascotTest)
#include "mascot_test.moc"
