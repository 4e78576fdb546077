#pragma once

#include "changes/change.h"
#include "changes/sync_api.h"

#include <QCoroTask>
#include <QHash>
#include <QPair>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class ChangeQueue;

// How far before a Change was made a comment or draft on GitHub may have been created and still
// count as the Change's own (it reached GitHub before the connection dropped).
inline constexpr qint64 kOwnCreationWindowMs = 600000;

// What one drain did.
// A board as a drain leaves it, and the version of the cached board its copy was read from.
struct DrainedBoard {
    CardList cards;
    int version = -1;
};

struct DrainResult {
    ChangeList synced;                         // finished and removed from the queue
    bool offline = false;                      // stopped because GitHub could not be reached
    QSet<QString> touchedProjects;             // boards whose cards replay touched
    QSet<QPair<QString, int>> touchedComments; // (repoFullName, issueNumber) with a new comment
    // The boards the drain read from GitHub, with what it then sent laid over them: GitHub's
    // state as of the drain's end, so the board need not be downloaded again. A board where a
    // comment or a new draft was made is left out: its copy lacks what GitHub filled in.
    QHash<QString, DrainedBoard> boards;
};

// The outcome of replaying one Change; GitHub's failures leave as exceptions instead.
struct ReplayOutcome {
    bool conflict = false;
    QString message;
    std::optional<EditFields> remaining; // an edit in conflict keeps only these fields
    // A "create" that is done: the draft GitHub now lists, so later Changes of the local card
    // can follow it.
    std::optional<CreatedDraft> created;
};

// The boards' cards as fetched once per drain and kept up to date as Changes are applied.
struct DrainBoards {
    QHash<QString, CardList> cards;
    QHash<QString, int> versions; // SyncApi::boardVersion right after each fetch
    // Places this drain gave (not someone else's doing), and each board's order before the first.
    QSet<QString> placed;
    QHash<QString, QStringList> orderBefore;
    int fetches = 0;
};

// Texts of the conflicts.
[[nodiscard]] QString missingCardMessage();
[[nodiscard]] QString moveConflictMessage(const std::optional<QString> &currentName,
                                          const QString &targetName);
[[nodiscard]] QString editConflictMessage(const QStringList &fieldNames, bool othersSaved);

// Sends one Change after checking GitHub's current state against the one it was made on.
QCoro::Task<ReplayOutcome> replayChange(Change change, SyncApi *api, DrainBoards *boards, ChangeQueue *queue);

// Sends the queue's pending Changes one at a time, in order. A card whose Change is in conflict
// or failed holds back its later Changes; other cards go on. Stops at the first network failure,
// and when the queue is switched to another token.
QCoro::Task<DrainResult> drainQueue(ChangeQueue *queue, std::shared_ptr<SyncApi> api,
                                    std::function<bool()> isOnline);

} // namespace quorvel
