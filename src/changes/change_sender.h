#pragma once

#include "changes/change.h"

#include <QCoroTask>

namespace quorvel {

class SyncApi;

// The one way a move, an edit or a label reaches GitHub: an edit sent the moment it is made and
// a Change replayed from the queue make the same request through the same code. Failures leave
// as GitHub's error classes.
QCoro::Task<> sendChange(SyncApi *api, Change change);

} // namespace quorvel
