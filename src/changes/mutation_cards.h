#pragma once

#include "model/board_types.h"

#include <QJsonObject>

namespace quorvel {

// The card of a draft GitHub just made (AddDraftIssue's projectItem), placed in the lane it was
// made for. `nowIso` is its updatedAt.
[[nodiscard]] Card cardFromNewDraft(const QJsonObject &projectItem, const QString &statusOptionId,
                                    const QString &statusName, const QString &nowIso);

// The card of an issue converted from a draft (ConvertDraftIssue's item); it keeps the draft's lane.
[[nodiscard]] Card cardFromConvertedIssue(const QJsonObject &item, const Card &draft, const QString &nowIso);

// Replaces the card with the same item id, or appends it.
[[nodiscard]] CardList upsertCard(CardList cards, const Card &card);

} // namespace quorvel
