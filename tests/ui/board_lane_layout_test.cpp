// Lane sizes in every layout, the fold layout's fitted width, which lane the row is on, where it
// returns to when the layout changes, and where it settles after a flick.
#include "ui/board/lane_layout.h"

#include <QtTest>

using namespace quorvel;

Q_DECLARE_METATYPE(LaneSizing)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<OpenCardLane>)
Q_DECLARE_METATYPE(std::optional<qreal>)
Q_DECLARE_METATYPE(SnapMode)

namespace {

// `count` lanes of `width` with the row's gap, starting at the row's padding.
QList<LaneSpan> row(int count, qreal width)
{
    QList<LaneSpan> lanes;
    for (int i = 0; i < count; ++i)
        lanes.append({kRowPadding + i * (width + kLaneGap), width});
    return lanes;
}

LaneSizing sizing(qreal rowWidth, int lanes, int collapsed, bool touch = false)
{
    LaneSizing s;
    s.touch = touch;
    s.rowWidth = rowWidth;
    s.windowWidth = rowWidth;
    s.laneCount = lanes;
    s.collapsedCount = collapsed;
    return s;
}

} // namespace

class LaneLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laneWidths_data()
    {
        QTest::addColumn<LaneSizing>("sizing");
        QTest::addColumn<qreal>("expanded");
        QTest::addColumn<qreal>("collapsed");

        // 1400 px row: 1368 inside the padding; three lanes share it, capped at 320.
        QTest::newRow("desktop share capped at 320") << sizing(1400, 3, 0) << qreal(320) << qreal(40);
        // 1000 px: (968 - 3 × 12) / 4 = 233.
        QTest::newRow("desktop share") << sizing(1000, 4, 0) << qreal(233) << qreal(40);
        // Collapsed strips and their gaps come off first: (968 - 40 - 24) / 2 = 452 → 320.
        QTest::newRow("strips leave more for the others") << sizing(1000, 3, 1) << qreal(320) << qreal(40);
        QTest::newRow("desktop never below 208") << sizing(700, 5, 0) << qreal(208) << qreal(40);
        QTest::newRow("touch never below 256") << sizing(1000, 4, 0, true) << qreal(256) << qreal(48);
        QTest::newRow("every lane collapsed") << sizing(1000, 2, 2) << qreal(208) << qreal(40);

        LaneSizing single = sizing(390, 4, 2, true);
        single.singleLane = true;
        QTest::newRow("single lane: window less 32") << single << qreal(358) << qreal(48);
        single.insetLeft = 20;
        single.insetRight = 24;
        QTest::newRow("single lane: and the insets") << single << qreal(314) << qreal(48);

        LaneSizing fold = sizing(900, 3, 0, true);
        fold.fold = true;
        QTest::newRow("fold before measuring: 20 rem") << fold << qreal(320) << qreal(48);
        fold.foldWidth = 411;
        QTest::newRow("fold measured") << fold << qreal(411) << qreal(48);
    }
    void laneWidths()
    {
        QFETCH(LaneSizing, sizing);
        QFETCH(qreal, expanded);
        QFETCH(qreal, collapsed);
        QCOMPARE(expandedLaneWidth(sizing), expanded);
        QCOMPARE(collapsedLaneWidth(sizing.touch), collapsed);
    }

    void foldWidth_data()
    {
        QTest::addColumn<qreal>("inner");
        QTest::addColumn<int>("expanded");
        QTest::addColumn<qreal>("others");
        QTest::addColumn<int>("children");
        QTest::addColumn<std::optional<int>>("width");

        // (1000 - 12) / 2 = 494.
        QTest::newRow("share of two") << qreal(1000) << 2 << qreal(0) << 2 << std::optional<int>(494);
        // (1000 - 24) / 3 = 325.33 → 325.
        QTest::newRow("rounded down") << qreal(1000) << 3 << qreal(0) << 3 << std::optional<int>(325);
        // (924 - 24) / 3 = 300 exactly: still shared.
        QTest::newRow("exactly 300 is shared") << qreal(924) << 3 << qreal(0) << 3 << std::optional<int>(300);
        // (923 - 24) / 3 < 300: fit k = floor(935 / 312) = 2 lanes: (923 - 12) / 2 = 455.5 → 455.
        QTest::newRow("below 300 fits two") << qreal(923) << 3 << qreal(0) << 3 << std::optional<int>(455);
        // A collapsed strip and its gap: (1000 - 48 - 36) / 3 = 305.33 → 305.
        QTest::newRow("strips count") << qreal(1000) << 3 << qreal(48) << 4 << std::optional<int>(305);
        // Too narrow for even one 300 px lane: k is at least one, the whole row.
        QTest::newRow("narrower than one lane")
            << qreal(250) << 2 << qreal(0) << 2 << std::optional<int>(250);
        QTest::newRow("no expanded lane") << qreal(1000) << 0 << qreal(96) << 2 << std::optional<int>();
    }
    void foldWidth()
    {
        QFETCH(qreal, inner);
        QFETCH(int, expanded);
        QFETCH(qreal, others);
        QFETCH(int, children);
        QFETCH(std::optional<int>, width);
        QCOMPARE(foldLaneWidth(inner, kLaneGap, expanded, others, children), width);
    }

    void laneTracking_data()
    {
        QTest::addColumn<qreal>("contentX");
        QTest::addColumn<int>("centred");
        QTest::addColumn<int>("leading");

        // Lanes of 358 px in a 390 px view; lane i is centred at contentX = i × 370.
        QTest::newRow("at rest on the first") << qreal(0) << 0 << 0;
        QTest::newRow("on the third") << qreal(740) << 2 << 2;
        QTest::newRow("just short of half-way") << qreal(184) << 0 << 0;
        QTest::newRow("past half-way") << qreal(186) << 1 << 0;
        // Lane 0 spans 16..374: its right edge is 179 right of contentX 195 (exactly half): not more.
        QTest::newRow("leading lane half gone") << qreal(195) << 1 << 1;
        QTest::newRow("scrolled past every lane") << qreal(5000) << 3 << 0;
    }
    void laneTracking()
    {
        QFETCH(qreal, contentX);
        QFETCH(int, centred);
        QFETCH(int, leading);
        const QList<LaneSpan> lanes = row(4, 358);
        QCOMPARE(centredLane(lanes, contentX, 390), centred);
        QCOMPARE(leadingLane(lanes, contentX), leading);
        QCOMPARE(centredLane({}, contentX, 390), -1);
    }

    void realignment_data()
    {
        QTest::addColumn<std::optional<OpenCardLane>>("openCard");
        QTest::addColumn<int>("lane");

        QTest::newRow("no card open: remembered lane") << std::optional<OpenCardLane>() << 3;
        QTest::newRow("card on the second option")
            << std::optional<OpenCardLane>(OpenCardLane{1, false}) << 1;
        QTest::newRow("behind the No status lane") << std::optional<OpenCardLane>(OpenCardLane{1, true}) << 2;
        QTest::newRow("card without a valid status")
            << std::optional<OpenCardLane>(OpenCardLane{-1, true}) << 0;
    }
    void realignment()
    {
        QFETCH(std::optional<OpenCardLane>, openCard);
        QFETCH(int, lane);
        QCOMPARE(realignLane(openCard, 3), lane);
    }

    void scrollPositions()
    {
        const QList<LaneSpan> lanes = row(4, 358);
        const qreal max = 32 + 4 * 358 + 3 * 12 - 390;
        // Centred in single-lane mode: the first and last lanes land exactly at the row's ends.
        QCOMPARE(laneScrollX(lanes[0], 390, true, max), qreal(0));
        QCOMPARE(laneScrollX(lanes[2], 390, true, max), qreal(740));
        QCOMPARE(laneScrollX(lanes[3], 390, true, max), max);
        // Else the lane's left edge at the padding, never past the row's end.
        const QList<LaneSpan> wide = row(4, 300);
        QCOMPARE(laneScrollX(wide[1], 800, false, 500), qreal(312));
        QCOMPARE(laneScrollX(wide[3], 800, false, 500), qreal(500));
        QCOMPARE(laneScrollX(wide[1], 800, false, 500, kFoldRowPadding), qreal(316));
    }

    void snapping_data()
    {
        QTest::addColumn<SnapMode>("mode");
        QTest::addColumn<qreal>("contentX");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("startLane");
        QTest::addColumn<std::optional<qreal>>("target");

        QTest::newRow("no snapping on the desktop")
            << SnapMode::None << qreal(100) << 0 << -1 << std::optional<qreal>();
        QTest::newRow("let go: the nearest lane is centred")
            << SnapMode::CentreEachLane << qreal(500) << 0 << -1 << std::optional<qreal>(370);
        // A hard flick from lane 0 that travelled two lanes still stops at the next one.
        QTest::newRow("flick stops at every lane")
            << SnapMode::CentreEachLane << qreal(800) << 1 << 0 << std::optional<qreal>(370);
        QTest::newRow("flick back") << SnapMode::CentreEachLane << qreal(700) << -1 << 2
                                    << std::optional<qreal>(370);
        QTest::newRow("flick past the first lane stays on it")
            << SnapMode::CentreEachLane << qreal(0) << -1 << 0 << std::optional<qreal>(0);
        // Fold: lane starts at 16 + i × 370 snap 12 px from the edge.
        QTest::newRow("fold: a near lane start")
            << SnapMode::StartByProximity << qreal(340) << 0 << -1 << std::optional<qreal>(374);
        QTest::newRow("fold: nothing near")
            << SnapMode::StartByProximity << qreal(185) << 0 << -1 << std::optional<qreal>();
    }
    void snapping()
    {
        QFETCH(SnapMode, mode);
        QFETCH(qreal, contentX);
        QFETCH(int, direction);
        QFETCH(int, startLane);
        QFETCH(std::optional<qreal>, target);
        const QList<LaneSpan> lanes = row(4, 358);
        const qreal max = 32 + 4 * 358 + 3 * 12 - 390;
        QCOMPARE(snapTarget(lanes, mode, contentX, 390, max, direction, startLane), target);
    }
};

QTEST_APPLESS_MAIN(LaneLayoutTest)
#include "board_lane_layout_test.moc"
