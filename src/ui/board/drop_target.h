#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace quorvel {

// Something a dragged card can land on: a Status lane (expanded or collapsed) or a card.
struct DropTarget {
    enum class Kind { Lane, Card };
    Kind kind = Kind::Card;
    QString id; // the lane's Status option id, or the card's item id
    QRectF rect;
};

// Ranks targets by how much they overlap the dragged card (intersection over union, four
// decimals), else by the distance between centres. Returns indexes into `targets`.
[[nodiscard]] QList<int> rankByOverlap(const QList<DropTarget> &targets, const QList<int> &candidates,
                                       const QRectF &dragged);

// The target under the pointer. Lanes decide the column first, so a card that is dragged far
// to one side of the pointer still lands where the pointer is; within that column the best
// overlap wins. Without a pointer position only the overlap counts.
[[nodiscard]] std::optional<int> chooseDropTarget(const QList<DropTarget> &targets, const QRectF &dragged,
                                                  std::optional<qreal> pointerX);

} // namespace quorvel
