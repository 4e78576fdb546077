/*
 * Table-driven checks of chooseDropTarget, which returns an index into the given lanes and cards
 * for a dragged rectangle and an optional pointer x. In the rows, the pointer's lane span picks
 * the candidates and overlap ranks the cards inside it. Centre distance decides when nothing
 * overlaps, and an empty list gives no index.
 */
#include "ui/board/drop_target.h"

#include <QtTest>

using namespace quorvel;
using Kind = DropTarget::Kind;

// QTest data columns can only hold types known to the meta-type system.
Q_DECLARE_METATYPE(QList<DropTarget>)
Q_DECLARE_METATYPE(std::optional<qreal>)

namespace {
// Two lanes 300 px wide with a 12 px gap, each holding two 280 × 80 cards.
QList<DropTarget> twoLanes()
{
    return {
        {Kind::Lane, QStringLiteral("todo"), QRectF(0, 0, 300, 800)},
        {Kind::Lane, QStringLiteral("done"), QRectF(312, 0, 300, 800)},
        {Kind::Card, QStringLiteral("a"), QRectF(10, 60, 280, 80)},
        {Kind::Card, QStringLiteral("b"), QRectF(10, 150, 280, 80)},
        {Kind::Card, QStringLiteral("c"), QRectF(322, 60, 280, 80)},
        {Kind::Card, QStringLiteral("d"), QRectF(322, 150, 280, 80)},
    };
}
} // namespace

class TestDropTarget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<QList<DropTarget>>("targets");
        QTest::addColumn<QRectF>("dragged");
        QTest::addColumn<std::optional<qreal>>("pointerX");
        QTest::addColumn<QString>("expected");

        const auto lanes = twoLanes();
        // Pointer 400 lies in done (312 to 612), so only c and d compete; the dragged y range 150
        // to 230 covers d fully and misses c.
        QTest::newRow("pointer decides the lane, best overlap inside it")
            << lanes << QRectF(200, 150, 280, 80) << std::optional<qreal>(400) << QStringLiteral("d");
        QTest::newRow("card mostly over the other lane still follows the pointer")
            << lanes << QRectF(300, 60, 280, 80) << std::optional<qreal>(100) << QStringLiteral("a");
        // Nothing overlaps at y -100 to -20; the centre at y -60 is 160 from c's centre but 250
        // from d's.
        QTest::newRow("no overlap inside the lane ranks by centre distance")
            << lanes << QRectF(322, -100, 280, 80) << std::optional<qreal>(450) << QStringLiteral("c");
        QTest::newRow("pointer in the gap takes the nearer lane")
            << lanes << QRectF(322, 150, 280, 80) << std::optional<qreal>(309) << QStringLiteral("d");
        // Pointer 306 is 6 px from both lanes.
        QTest::newRow("equal distance keeps the first span")
            << lanes << QRectF(10, 60, 280, 80) << std::optional<qreal>(306) << QStringLiteral("a");
        // Without a pointer, c overlaps over y 62 to 140 and d not at all.
        QTest::newRow("without a pointer only overlap counts")
            << lanes << QRectF(322, 62, 280, 80) << std::optional<qreal>() << QStringLiteral("c");

        // A lane with no cards: the lane itself is the only candidate in its span.
        QList<DropTarget> emptyLane = lanes.mid(0, 4);
        QTest::newRow("an empty lane is its own target")
            << emptyLane << QRectF(330, 300, 280, 80) << std::optional<qreal>(400) << QStringLiteral("done");

        // The No status lane is no target, but its cards are: they form their own span.
        QList<DropTarget> noStatus = {
            {Kind::Card, QStringLiteral("loose1"), QRectF(10, 60, 280, 80)},
            {Kind::Card, QStringLiteral("loose2"), QRectF(10, 150, 280, 80)},
            {Kind::Lane, QStringLiteral("todo"), QRectF(312, 0, 300, 800)},
        };
        // Dragged y 140 to 220 shares 70 px with loose2 and none with loose1.
        QTest::newRow("cards outside every lane form a span")
            << noStatus << QRectF(20, 140, 280, 80) << std::optional<qreal>(50) << QStringLiteral("loose2");
        // Pointer 330 falls inside the 40 px strip from 312 to 352.
        QTest::newRow("collapsed strip is a lane target")
            << QList<DropTarget>{{Kind::Lane, QStringLiteral("todo"), QRectF(0, 0, 300, 800)},
                                 {Kind::Lane, QStringLiteral("shut"), QRectF(312, 0, 40, 800)}}
            << QRectF(250, 100, 280, 80) << std::optional<qreal>(330) << QStringLiteral("shut");
    }

    void choice()
    {
        QFETCH(QList<DropTarget>, targets);
        QFETCH(QRectF, dragged);
        QFETCH(std::optional<qreal>, pointerX);
        QFETCH(QString, expected);
        const auto chosen = chooseDropTarget(targets, dragged, pointerX);
        QVERIFY(chosen.has_value());
        QCOMPARE(targets[*chosen].id, expected);
    }

    void nothingToChoose()
    {
        QVERIFY(!chooseDropTarget({}, QRectF(0, 0, 10, 10), 5.0).has_value());
        QVERIFY(!chooseDropTarget({}, QRectF(0, 0, 10, 10), std::nullopt).has_value());
    }
};

QTEST_GUILESS_MAIN(TestDropTarget)
#include "board_drop_target_test.moc"
