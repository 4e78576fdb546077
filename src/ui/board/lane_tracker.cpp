/*
 * Connects the QML lanes row to the lane layout functions and keeps the row's state: the current
 * lane, the remembered lane, the fold width and a realigning flag. Each of these emits its signal
 * only when its value changes. Each call turns the row's lane rectangles into spans and passes
 * them, with the row's sizes and scroll offsets, to those functions. A layout switch is meant to
 * run holdTracking, then realign for the scroll target, then realigned once the row has settled.
 * Until then, rowScrolled ignores scrolls so that settling does not overwrite the remembered lane.
 */
#include "lane_tracker.h"

#include <QRectF>
#include <algorithm>

namespace quorvel {

namespace {

// Keeps only each rectangle's x and width, in list order, so the lane index in the QML list is
// also the index into the spans.
QList<LaneSpan> spans(const QVariantList &lanes)
{
    QList<LaneSpan> out;
    out.reserve(lanes.size());
    for (const QVariant &lane : lanes) {
        const QRectF r = lane.toRectF();
        out.append({r.x(), r.width()});
    }
    return out;
}

} // namespace

LaneTracker::LaneTracker(QObject *parent) : QObject(parent) {}

qreal LaneTracker::expandedWidth(bool touch, bool singleLane, bool fold, qreal rowWidth, qreal windowWidth,
                                 qreal insetLeft, qreal insetRight, int laneCount, int collapsedCount,
                                 int foldWidth) const
{
    LaneSizing s;
    s.touch = touch;
    s.singleLane = singleLane;
    s.fold = fold;
    s.rowWidth = rowWidth;
    s.windowWidth = windowWidth;
    s.insetLeft = insetLeft;
    s.insetRight = insetRight;
    s.laneCount = laneCount;
    s.collapsedCount = collapsedCount;
    // A negative width means the fold layout has not measured its row yet (foldWidth() reports
    // -1), so the LaneSizing default is kept.
    if (foldWidth >= 0)
        s.foldWidth = foldWidth;
    return expandedLaneWidth(s);
}

void LaneTracker::rowResized(qreal innerWidth, int expandedCount, qreal otherWidth, int childCount)
{
    const std::optional<int> width =
        foldLaneWidth(innerWidth, kLaneGap, expandedCount, otherWidth, childCount);
    // No width from foldLaneWidth, or the same width as before, changes nothing and emits nothing.
    if (!width || width == m_foldWidth)
        return;
    m_foldWidth = width;
    Q_EMIT foldWidthChanged();
}

void LaneTracker::rowScrolled(const QVariantList &lanes, qreal contentX, qreal viewWidth, bool singleLane)
{
    // Scrolls while held or realigning come from the layout moving the row, not from the user.
    if (m_held || m_realigning)
        return;
    const QList<LaneSpan> places = spans(lanes);
    if (singleLane) {
        // In single-lane mode the centred lane becomes both current and remembered. A negative
        // result means no lane counts as centred, and both stay as they were.
        const int lane = centredLane(places, contentX, viewWidth);
        if (lane < 0)
            return;
        setCurrent(lane);
        setRemembered(lane);
    } else {
        // With several lanes in view, only the remembered lane follows the scroll and the current
        // lane is left alone.
        setRemembered(leadingLane(places, contentX));
    }
}

void LaneTracker::holdTracking()
{
    if (m_held)
        return;
    m_held = true;
    Q_EMIT realigningChanged();
}

qreal LaneTracker::realign(const QVariantList &lanes, int openCardLane, qreal viewWidth, bool singleLane,
                           qreal maxContentX, qreal leftPadding)
{
    const QList<LaneSpan> places = spans(lanes);
    // The flag is set before the empty check, so tracking stays off until realigned() even when
    // there are no lanes and 0 is returned.
    m_realigning = true;
    Q_EMIT realigningChanged();
    if (places.isEmpty())
        return 0;
    const std::optional<OpenCardLane> none;
    // An open card's lane wins. Otherwise realignLane is asked with no open card and decides from
    // the remembered lane.
    const int wanted = openCardLane >= 0 ? openCardLane : realignLane(none, m_remembered);
    // Forces a valid index: wanting lane 5 with 3 lanes gives 2, and -1 gives 0.
    const int lane = std::clamp(wanted, 0, int(places.size()) - 1);
    if (singleLane)
        setCurrent(lane);
    setRemembered(lane);
    return laneScrollX(places[lane], viewWidth, singleLane, maxContentX, leftPadding);
}

void LaneTracker::realigned()
{
    // Both flags clear together and the signal is emitted even if they were already clear.
    m_held = false;
    m_realigning = false;
    Q_EMIT realigningChanged();
}

qreal LaneTracker::showLane(const QVariantList &lanes, int lane, qreal viewWidth, qreal maxContentX)
{
    const QList<LaneSpan> places = spans(lanes);
    // An index out of range returns scroll 0 and leaves the current lane unchanged.
    if (lane < 0 || lane >= places.size())
        return 0;
    setCurrent(lane);
    // Always scrolls as in single-lane mode and passes no left padding.
    return laneScrollX(places[lane], viewWidth, true, maxContentX);
}

QVariant LaneTracker::snapTo(const QVariantList &lanes, bool singleLane, bool fold, qreal contentX,
                             qreal viewWidth, qreal maxContentX, int direction, int startLane) const
{
    // Single-lane mode takes precedence over fold when both are set.
    const SnapMode mode = singleLane ? SnapMode::CentreEachLane
                          : fold     ? SnapMode::StartByProximity
                                     : SnapMode::None;
    const std::optional<qreal> x =
        snapTarget(spans(lanes), mode, contentX, viewWidth, maxContentX, direction, startLane);
    // No target becomes an invalid QVariant, which QML reads as undefined.
    return x ? QVariant(*x) : QVariant();
}

int LaneTracker::centredLaneAt(const QVariantList &lanes, qreal contentX, qreal viewWidth) const
{
    return centredLane(spans(lanes), contentX, viewWidth);
}

void LaneTracker::setCurrent(int lane)
{
    if (lane == m_current)
        return;
    m_current = lane;
    Q_EMIT currentLaneChanged();
}

void LaneTracker::setRemembered(int lane)
{
    if (lane == m_remembered)
        return;
    m_remembered = lane;
    Q_EMIT rememberedLaneChanged();
}

} // namespace quorvel
