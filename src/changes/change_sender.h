#pragma once

#include "changes/change.h"
#include "changes/sync_api.h"

#include <QCoroTask>
#include <QJsonObject>
#include <functional>
#include <optional>

namespace quorvel {

// The one way a move, an edit or a label reaches GitHub: an edit sent the moment it is made and
// a Change replayed from the queue make the same request through the same code. Failures leave
// as GitHub's error classes.
QCoro::Task<> sendChange(SyncApi *api, Change change);

// The one way a comment reaches GitHub, sent at once or from the queue; answers with GitHub's
// record of it (its id and address). Whether it may be sent at all after a lost answer is the
// caller's check.
QCoro::Task<QJsonObject> sendComment(SyncApi *api, Change change);

// The one way a new card reaches GitHub: its draft, unless `made` is the draft GitHub made on an
// earlier try, then its Status. `onMade` hears of a new draft as soon as GitHub has made it, before
// the Status is set, so that a failure after that point finishes this draft instead of making
// another one.
QCoro::Task<CreatedDraft> sendCreate(SyncApi *api, Change change, std::optional<CreatedDraft> made,
                                     std::function<void(const CreatedDraft &)> onMade);

} // namespace quorvel
