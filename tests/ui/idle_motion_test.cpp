// The mascot's motion while the user only reads: through the whole program, the figures of the
// welcome screen, the board's loading screen and the support dialog move in short bursts, rest
// between them, and stand still while the window is hidden, minimised or not the active one.
#include "ui_harness.h"

#include <QQuickItem>
#include <QtTest>

using namespace quorvel;

namespace {

constexpr int kWait = 20000;

bool shown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    return true;
}

// Every mascot of the window, shown or not (a hidden one must hold still too).
QList<QQuickItem *> figures(QQuickWindow *window)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> todo{window->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeLast();
        if (item->property("pose").isValid() && item->property("walking").isValid())
            out << item;
        todo.append(item->childItems());
    }
    return out;
}

// The figures of the window that are moving, by pose: a frame timer of a burst or any animation
// running in them. A hidden one is marked, as it must never move.
QStringList moving(QQuickWindow *window)
{
    QStringList out;
    for (QQuickItem *figure : figures(window)) {
        bool running = false;
        for (QObject *child : figure->children()) {
            const bool timer = child->objectName() == QLatin1String("mascotFrames");
            if ((timer || child->inherits("QQuickAbstractAnimation")) && child->property("running").toBool())
                running = true;
        }
        if (running)
            out << (shown(figure) ? QString() : QStringLiteral("hidden ")) +
                       figure->property("pose").toString();
    }
    out.sort();
    return out;
}

// Makes the figures rest for `ms` between bursts, so a test need not wait the full rest.
void setRest(QQuickWindow *window, int ms)
{
    for (QQuickItem *figure : figures(window))
        figure->setProperty("restMs", ms);
}

// Brings the harness's window to the screen's front again.
bool activate(QQuickWindow *window)
{
    window->show();
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class IdleMotionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void figuresMoveInBurstsAndRest();
    void figuresHoldStillWhereUnseen_data();
    void figuresHoldStillWhereUnseen();
};

void IdleMotionTest::figuresMoveInBurstsAndRest()
{
    UiHarness h;
    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
    QVERIFY(activate(h.window()));
    QTRY_VERIFY_WITH_TIMEOUT(!figures(h.window()).isEmpty(), kWait);
    setRest(h.window(), 1500);

    // The welcome's figure waves at once: one figure only, the side panel's (the step's own copy
    // is hidden in the wide layout and stays still).
    QTRY_VERIFY_WITH_TIMEOUT(moving(h.window()).contains(QStringLiteral("hello")), kWait);
    QCOMPARE(moving(h.window()), QStringList{QStringLiteral("hello")});
    QTRY_VERIFY_WITH_TIMEOUT(figures(h.window()).constFirst()->property("waveAngle").toReal() != 0.0 ||
                                 figures(h.window()).constLast()->property("waveAngle").toReal() != 0.0,
                             3000);

    // Then it rests, and moves again after the rest: a burst is a few seconds, never endless.
    QTRY_VERIFY_WITH_TIMEOUT(moving(h.window()).isEmpty(), 5000);
    QTest::qWait(500);
    QVERIFY2(moving(h.window()).isEmpty(), qPrintable(moving(h.window()).join(u' ')));
    QTRY_VERIFY_WITH_TIMEOUT(moving(h.window()).contains(QStringLiteral("hello")), 3000);
    // Between bursts the figure is drawn in its resting look.
    QTRY_VERIFY_WITH_TIMEOUT(moving(h.window()).isEmpty(), 5000);
    for (QQuickItem *figure : figures(h.window())) {
        QCOMPARE(figure->property("moving").toBool(), false);
        QCOMPARE(figure->property("waveAngle").toReal(), 0.0);
        QCOMPARE(figure->property("bobY").toReal(), 0.0);
    }
}

void IdleMotionTest::figuresHoldStillWhereUnseen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("hidden") << QStringLiteral("hidden");
    QTest::newRow("minimised") << QStringLiteral("minimised");
    QTest::newRow("another window active") << QStringLiteral("inactive");
}

void IdleMotionTest::figuresHoldStillWhereUnseen()
{
    QFETCH(QString, how);
    UiHarness h;
    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
    QVERIFY(activate(h.window()));
    QTRY_VERIFY_WITH_TIMEOUT(!moving(h.window()).isEmpty(), kWait);
    setRest(h.window(), 300);

    QQuickWindow other;
    if (how == QLatin1String("hidden")) {
        h.window()->hide();
    } else if (how == QLatin1String("minimised")) {
        h.window()->showMinimized();
    } else {
        other.resize(200, 200);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!h.window()->isActive());
    }
    QTRY_VERIFY_WITH_TIMEOUT(moving(h.window()).isEmpty(), 2000);
    // Well past a rest: nothing starts again while the window cannot be seen.
    QTest::qWait(1200);
    QVERIFY2(moving(h.window()).isEmpty(), qPrintable(moving(h.window()).join(u' ')));

    // Back in front, the figure greets at once.
    other.hide();
    h.window()->showNormal();
    QVERIFY(activate(h.window()));
    QTRY_VERIFY_WITH_TIMEOUT(moving(h.window()).contains(QStringLiteral("hello")), kWait);
}

QTEST_MAIN(IdleMotionTest)
#include "idle_motion_test.moc"
