/*
 * Picks where a dragged card would land from a list of lane and card rectangles. Each candidate is
 * scored by intersection over union with the dragged card, or by centre distance when nothing
 * overlaps. With a pointer position, columns are formed first: each lane's horizontal extent, plus
 * groups of cards lying outside every lane. Only targets centred in the column nearest the pointer
 * are then ranked. Every result is an index into the caller's list.
 */
#include "drop_target.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

struct Span {
    qreal left;
    qreal right;
    bool contains(qreal x) const { return x >= left && x <= right; }
    // Zero inside the span (edges included), else the distance to the nearer edge, so the column
    // nearest the pointer can win even when the pointer falls between columns.
    qreal distanceTo(qreal x) const
    {
        return contains(x) ? 0 : std::min(std::abs(x - left), std::abs(x - right));
    }
};

qreal overlapRatio(const QRectF &a, const QRectF &b)
{
    const QRectF inter = a.intersected(b);
    if (inter.isEmpty())
        return 0;
    const qreal i = inter.width() * inter.height();
    const qreal u = a.width() * a.height() + b.width() * b.height() - i;
    if (u <= 0)
        return 0;
    // Rounding to four decimals makes nearly equal ratios compare equal, so the stable sort below
    // keeps them in the caller's order instead of letting floating-point noise decide.
    return std::round(i / u * 10000.0) / 10000.0;
}

qreal centreDistance(const QRectF &a, const QRectF &b)
{
    const QPointF d = a.center() - b.center();
    return std::hypot(d.x(), d.y());
}

QList<int> allIndexes(const QList<DropTarget> &targets)
{
    QList<int> all;
    all.reserve(targets.size());
    for (int i = 0; i < targets.size(); ++i)
        all.append(i);
    return all;
}

} // namespace

QList<int> rankByOverlap(const QList<DropTarget> &targets, const QList<int> &candidates,
                         const QRectF &dragged)
{
    QList<std::pair<qreal, int>> overlapping;
    for (int i : candidates) {
        const qreal ratio = overlapRatio(targets[i].rect, dragged);
        if (ratio > 0)
            overlapping.append({ratio, i});
    }
    QList<int> ranked;
    // Once any candidate overlaps, the ones that don't are left out of the ranking entirely; equal
    // ratios keep their candidate order.
    if (!overlapping.isEmpty()) {
        std::stable_sort(overlapping.begin(), overlapping.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &[ratio, i] : overlapping)
            ranked.append(i);
        return ranked;
    }
    QList<std::pair<qreal, int>> byDistance;
    for (int i : candidates)
        byDistance.append({centreDistance(targets[i].rect, dragged), i});
    std::stable_sort(byDistance.begin(), byDistance.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[distance, i] : byDistance)
        ranked.append(i);
    return ranked;
}

std::optional<int> chooseDropTarget(const QList<DropTarget> &targets, const QRectF &dragged,
                                    std::optional<qreal> pointerX)
{
    const auto first = [](const QList<int> &ranked) -> std::optional<int> {
        if (ranked.isEmpty())
            return std::nullopt;
        return ranked.first();
    };
    if (!pointerX)
        return first(rankByOverlap(targets, allIndexes(targets), dragged));

    QList<Span> spans;
    for (const DropTarget &t : targets) {
        if (t.kind == DropTarget::Kind::Lane)
            spans.append({t.rect.left(), t.rect.right()});
    }
    // Lane spans fill the front of the list and card spans are appended after them, so lane
    // membership is checked only against this prefix, and on equal pointer distance the earlier
    // span (a lane) is kept.
    const qsizetype laneSpans = spans.size();
    for (const DropTarget &t : targets) {
        if (t.kind == DropTarget::Kind::Lane)
            continue;
        const qreal centre = t.rect.center().x();
        const bool inLane = std::any_of(spans.begin(), spans.begin() + laneSpans,
                                        [centre](const Span &s) { return s.contains(centre); });
        if (inLane)
            continue;
        // A card outside every lane joins the first card span it overlaps horizontally, widening
        // that span; otherwise it starts a new one.
        auto merged = std::find_if(spans.begin() + laneSpans, spans.end(), [&t](const Span &s) {
            return t.rect.left() <= s.right && t.rect.right() >= s.left;
        });
        if (merged != spans.end()) {
            merged->left = std::min(merged->left, t.rect.left());
            merged->right = std::max(merged->right, t.rect.right());
        } else {
            spans.append({t.rect.left(), t.rect.right()});
        }
    }
    // Empty only when there are no targets at all, since every lane and every card outside a lane
    // adds a span; ranking then yields nothing.
    if (spans.isEmpty())
        return first(rankByOverlap(targets, allIndexes(targets), dragged));

    const qreal x = *pointerX;
    const Span *chosen = &spans.first();
    for (const Span &s : spans) {
        if (s.distanceTo(x) < chosen->distanceTo(x))
            chosen = &s;
    }
    // Example: lanes spanning 0–300 and 312–612 with the pointer at 500 choose the second lane, so
    // only that lane and the cards centred between 312 and 612 are ranked.
    QList<int> candidates;
    for (int i = 0; i < targets.size(); ++i) {
        if (chosen->contains(targets[i].rect.center().x()))
            candidates.append(i);
    }
    if (candidates.isEmpty())
        return first(rankByOverlap(targets, allIndexes(targets), dragged));
    return first(rankByOverlap(targets, candidates, dragged));
}

} // namespace quorvel
