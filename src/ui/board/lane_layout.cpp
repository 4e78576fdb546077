/*
 * Pure geometry for the lanes row: lane widths for the desktop, touch, single-lane and fold
 * layouts, which lane is centred or leading at a scroll position, and where the row should scroll
 * or snap. Nothing here keeps state: callers pass the current sizes and lane spans and get widths
 * or content x positions back.
 */
#include "lane_layout.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr qreal kDesktopMinLane = 208;
constexpr qreal kTouchMinLane = 256;
constexpr qreal kMaxLane = 320;
constexpr qreal kFoldFitLane = 300;
} // namespace

qreal collapsedLaneWidth(bool touch)
{
    return touch ? 48 : 40;
}

qreal expandedLaneWidth(const LaneSizing &s)
{
    if (s.singleLane)
        return std::max<qreal>(0, s.windowWidth - 2 * kRowPadding - s.insetLeft - s.insetRight);
    if (s.fold)
        return s.foldWidth ? qreal(*s.foldWidth) : kFoldDefaultLaneWidth;
    const qreal minWidth = s.touch ? kTouchMinLane : kDesktopMinLane;
    const int expanded = s.laneCount - s.collapsedCount;
    // With every lane collapsed there is no share to compute, so the minimum width is returned.
    if (expanded <= 0)
        return minWidth;
    const qreal strips = s.collapsedCount * collapsedLaneWidth(s.touch);
    const qreal gaps = kLaneGap * std::max(0, s.laneCount - 1);
    // Example: a 1000 px desktop row of 4 lanes with 1 collapsed leaves 1000 - 32 - 40 - 36 = 892
    // px for 3 lanes, floored to 297, which lies inside the 208–320 clamp.
    const qreal share = std::floor((s.rowWidth - 2 * kRowPadding - strips - gaps) / expanded);
    return std::clamp(share, minWidth, kMaxLane);
}

std::optional<int> foldLaneWidth(qreal innerWidth, qreal gap, int expandedCount, qreal otherWidth,
                                 int childCount)
{
    if (expandedCount <= 0 || innerWidth <= 0)
        return std::nullopt;
    const qreal share = (innerWidth - otherWidth - gap * std::max(0, childCount - 1)) / expandedCount;
    if (share >= kFoldFitLane)
        return int(std::floor(share));
    // Example: a 700 px inner width, 12 px gaps and 3 expanded lanes give a share of about 225 px,
    // too narrow. So floor(712 / 312) = 2 lanes fit, and each gets floor(688 / 2) = 344 px.
    const int fitted = std::max(1, int(std::floor((innerWidth + gap) / (kFoldFitLane + gap))));
    return std::max(0, int(std::floor((innerWidth - gap * (fitted - 1)) / fitted)));
}

int centredLane(const QList<LaneSpan> &lanes, qreal contentX, qreal viewWidth)
{
    const qreal middle = contentX + viewWidth / 2;
    int best = -1;
    qreal bestDistance = 0;
    for (int i = 0; i < lanes.size(); ++i) {
        const qreal d = std::abs(lanes[i].centre() - middle);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int leadingLane(const QList<LaneSpan> &lanes, qreal contentX)
{
    for (int i = 0; i < lanes.size(); ++i) {
        const LaneSpan &lane = lanes[i];
        // True when more than half of the lane lies right of the left edge: a 300 px lane at 0
        // leads at contentX 100 (200 > 150) but not at 160 (140).
        if (lane.x + lane.width - contentX > lane.width / 2)
            return i;
    }
    return 0;
}

int realignLane(std::optional<OpenCardLane> openCard, int rememberedLane)
{
    if (!openCard)
        return rememberedLane;
    if (openCard->optionIndex < 0)
        return 0; // the No status lane comes first
    return openCard->optionIndex + (openCard->noStatusHasCards ? 1 : 0);
}

qreal laneScrollX(const LaneSpan &lane, qreal viewWidth, bool singleLane, qreal maxContentX,
                  qreal leftPadding)
{
    const qreal x = singleLane ? lane.centre() - viewWidth / 2 : lane.x - leftPadding;
    // The upper bound is raised to 0 when the content is narrower than the view, which also keeps
    // std::clamp's low bound from exceeding its high one.
    return std::clamp(x, qreal(0), std::max(qreal(0), maxContentX));
}

std::optional<qreal> snapTarget(const QList<LaneSpan> &lanes, SnapMode mode, qreal contentX, qreal viewWidth,
                                qreal maxContentX, int direction, int startLane)
{
    if (lanes.isEmpty() || mode == SnapMode::None)
        return std::nullopt;
    if (mode == SnapMode::CentreEachLane) {
        int lane = centredLane(lanes, contentX, viewWidth);
        if (direction != 0 && startLane >= 0)
            lane = std::clamp(startLane + (direction > 0 ? 1 : -1), 0, int(lanes.size()) - 1);
        return laneScrollX(lanes[lane], viewWidth, true, maxContentX);
    }
    // By proximity: the nearest lane start, when it is close enough to be meant.
    std::optional<qreal> best;
    for (const LaneSpan &lane : lanes) {
        const qreal x = laneScrollX(lane, viewWidth, false, maxContentX, kFoldRowPadding);
        if (!best || std::abs(x - contentX) < std::abs(*best - contentX))
            best = x;
    }
    // More than a quarter of the view away counts as not meant: for example, beyond 200 px in an
    // 800 px view the row stays where it is.
    if (best && std::abs(*best - contentX) > viewWidth / 4)
        return std::nullopt;
    return best;
}

} // namespace quorvel
