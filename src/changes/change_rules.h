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

// `later` as it stands once `done`, an earlier Change of the same card, is on GitHub. The user
// made `later` on a board that already showed `done`, so what `done` set is what `later`
// expects to find there; its base recorded from GitHub's older copy would read `done` itself
// as someone else's edit.
[[nodiscard]] Change rebasedOn(const Change &later, const Change &done);

// What `change` does to the card it is about: the one function an edit is shown with, whether
// it is on its way (the board before GitHub answers), queued (laid over the board) or was just
// sent by replay (the drain's copy of the board). A comment counts one more; a "create" makes a
// card and so is not applied to one.
void applyChange(Card &card, const Change &change);

// Moves the card at `from` right after the card `afterId` (first when empty), as GitHub's order
// does; false when nothing moved (already there, or no such card to follow).
bool placeAfter(CardList &cards, qsizetype from, const QString &afterId);

// The cards of one board as they will be once its pending Changes reach GitHub. Changes in
// conflict or failed show GitHub's state.
[[nodiscard]] CardList applyPendingChanges(const CardList &cards, const ChangeList &changes,
                                           const QString &projectId);

// The card a "create" shows as, under `itemId` (its local id, or the draft's once GitHub made it).
[[nodiscard]] Card cardOfCreate(const Change &create, const QString &itemId);

// The cards of one board with the Changes a drain sent laid on: the moves, edits and labels, which
// say the same however often they are laid, and the drafts made, once each. Comment counts come
// with the next reading of the board.
[[nodiscard]] CardList withSyncedChanges(const CardList &cards, const ChangeList &synced,
                                         const QString &projectId);

// Item id -> how the card shows its Changes, for the cards of one board that have any; a problem
// outranks waiting, and the first problem in the list wins.
[[nodiscard]] QHash<QString, SyncMark> syncStatesFor(const ChangeList &changes, const QString &projectId);

// The one-line summary shown in the review: Move to "Done", Edit title, description, …
[[nodiscard]] QString describeChange(const Change &change);

// What the board view and the card panel read about one board's queued edits.
struct BoardChangeView {
    CardList cards;                      // with the pending Changes laid over them
    QHash<QString, SyncMark> syncStates; // item id -> shown state
    ChangeList ops;                      // this board's Changes in queue order
    int waitingCount = 0;                // how many of them are pending
    ChangeList problems;                 // those in conflict or failed
};

// `projectId` absent: no board is open, and the cards are passed through as they are.
[[nodiscard]] BoardChangeView boardChangeView(const ChangeList &allChanges,
                                              const std::optional<QString> &projectId, const CardList &cards);

// A card's own Changes, as the card panel lists them: those for its item id, and the "create"
// Changes whose draft GitHub now lists under that id.
[[nodiscard]] ChangeList changesOfCard(const ChangeList &boardChanges, const QString &itemId);

} // namespace quorvel
