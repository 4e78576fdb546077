#pragma once

#include "changes/replay.h"

namespace quorvel {

// Texts of a place in the lane that could not be given.
[[nodiscard]] QString positionConflictMessage();
[[nodiscard]] QString positionAnchorGoneMessage();

// Sends a card's new place after checking that nobody moved it within the board since the place
// was chosen: the item before it on GitHub, apart from the places this drain gave, is still the
// one it had then.
QCoro::Task<ReplayOutcome> replayPosition(Change change, SyncApi *api, DrainBoards *boards);

} // namespace quorvel
