#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

namespace quorvel {

// How wide lanes are and where the lanes row rests, for every layout the board is drawn in.
// Positions are in the row's content coordinates (a lane at x is on screen at x - contentX).

// The gap between lanes and the row's padding on either side.
inline constexpr qreal kLaneGap = 12;
inline constexpr qreal kRowPadding = 16;
// The fold layout snaps lane starts 12 px from the row's edge, and pads the row to match.
inline constexpr qreal kFoldRowPadding = 12;
// Lanes of the fold layout before their width is known: 20 rem.
inline constexpr qreal kFoldDefaultLaneWidth = 320;

// The sizes of lanes for one layout of the row.
struct LaneSizing {
    bool touch = false;      // phone and tablet shells: lanes big enough for a finger
    bool singleLane = false; // one lane at a time, as wide as the window allows
    bool fold = false;       // a foldable held open: lanes fitted to the screen
    qreal rowWidth = 0;      // the lanes row's width, padding included
    qreal windowWidth = 0;
    qreal insetLeft = 0; // safe-area insets of the window
    qreal insetRight = 0;
    int laneCount = 0;
    int collapsedCount = 0;
    std::optional<int> foldWidth; // the fold layout's computed lane width, once known
};

[[nodiscard]] qreal collapsedLaneWidth(bool touch);
// The width of each expanded lane.
[[nodiscard]] qreal expandedLaneWidth(const LaneSizing &sizing);

// The fold layout's lane width: expanded lanes share the row, unless that leaves each less than
// 300 px; then as many 300 px lanes as fit share it instead. Whole pixels, rounded down. None
// without an expanded lane.
// `innerWidth`: the row less its padding; `otherWidth`: the summed width of collapsed strips.
[[nodiscard]] std::optional<int> foldLaneWidth(qreal innerWidth, qreal gap, int expandedCount,
                                               qreal otherWidth, int childCount);

// A lane's place in the row.
struct LaneSpan {
    qreal x = 0;
    qreal width = 0;
    [[nodiscard]] qreal centre() const { return x + width / 2; }
};

// Single-lane mode: the lane whose centre is nearest the middle of the visible row; -1 without lanes.
[[nodiscard]] int centredLane(const QList<LaneSpan> &lanes, qreal contentX, qreal viewWidth);
// Other modes: the first lane still more than half visible at the row's left edge, else 0.
[[nodiscard]] int leadingLane(const QList<LaneSpan> &lanes, qreal contentX);

// The open card's lane, to scroll back to when the layout changes under it.
struct OpenCardLane {
    int optionIndex = -1;          // the card's Status option position; -1 without a valid status
    bool noStatusHasCards = false; // the No status lane is shown first
};
// The lane the row returns to when single-lane mode switches: the open card's lane when the
// detail panel is open, else the remembered lane.
[[nodiscard]] int realignLane(std::optional<OpenCardLane> openCard, int rememberedLane);

// Where the row scrolls to show `lane`: centred in single-lane mode, else its left edge at the
// row's left padding. Kept within 0 and `maxContentX`.
[[nodiscard]] qreal laneScrollX(const LaneSpan &lane, qreal viewWidth, bool singleLane, qreal maxContentX,
                                qreal leftPadding = kRowPadding);

// Where the row settles after the user lets go of it. Single-lane mode stops at every lane: a
// flick (`direction` -1 or 1) moves one lane from the one that was centred when it began,
// otherwise the nearest lane is centred. The fold layout snaps a lane's start 12 px from the
// edge when one is close (within a quarter of the view). None: stay where it is.
enum class SnapMode { None, CentreEachLane, StartByProximity };
[[nodiscard]] std::optional<qreal> snapTarget(const QList<LaneSpan> &lanes, SnapMode mode, qreal contentX,
                                              qreal viewWidth, qreal maxContentX, int direction = 0,
                                              int startLane = -1);

} // namespace quorvel
