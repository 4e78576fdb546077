#pragma once

#include "changes/change.h"

#include <QHash>
#include <optional>

namespace quorvel {

// Records `change` in `list`, folding it into an earlier pending Change of the same card when
// one exists (a move back to where GitHub has the card, a field edited back to GitHub's value,
// a label added and removed again all cancel out). The Change with id `busyId` is on its way
// to GitHub and is never touched.
[[nodiscard]] ChangeList mergeChange(const ChangeList &list, const Change &change,
                                     const std::optional<QString> &busyId);

// The cards of one board as they will be once its pending Changes reach GitHub. Changes in
// conflict or failed show GitHub's state.
[[nodiscard]] CardList applyPendingChanges(const CardList &cards, const ChangeList &changes,
                                           const QString &projectId);

// Item id -> "waiting", "conflict" or "failed" for the cards of one board; a problem outranks
// waiting, and the first problem in the list wins.
[[nodiscard]] QHash<QString, QString> syncStatesFor(const ChangeList &changes, const QString &projectId);

// The one-line summary shown in the review: Move to "Done", Edit title, description, …
[[nodiscard]] QString describeChange(const Change &change);

// What the board view and the card panel read about one board's queued edits.
struct BoardChangeView {
    CardList cards;                     // with the pending Changes laid over them
    QHash<QString, QString> syncStates; // item id -> shown state
    ChangeList ops;                     // this board's Changes in queue order
    int waitingCount = 0;               // how many of them are pending
    ChangeList problems;                // those in conflict or failed
};

// `projectId` absent: no board is open, and the cards are passed through as they are.
[[nodiscard]] BoardChangeView boardChangeView(const ChangeList &allChanges,
                                              const std::optional<QString> &projectId, const CardList &cards);

// A card's own Changes, as the card panel lists them: those for its item id, and the "create"
// Changes whose draft GitHub now lists under that id.
[[nodiscard]] ChangeList changesOfCard(const ChangeList &boardChanges, const QString &itemId);

} // namespace quorvel
