#pragma once

// The open board of the gallery: the real board view and card panel view-models over an
// in-memory query cache seeded with a made-up board, a change queue held in memory and a
// connectivity monitor that never probes. Nothing reaches the network: the only GitHub call the
// pictures need (the Markdown preview) is answered by a local backend.

#include "../gallery.h"
#include "changes/change.h"
#include "fixtures.h"

#include <QDateTime>

namespace quorvel {
class BoardMutations;
class BoardViewModel;
class CardPanelViewModel;
class ChangeQueue;
class ConnectivityMonitor;
} // namespace quorvel

namespace quorvel::gallery {

// The gallery's "now" (12 March 2024, 15:30), the moment Format reads too.
[[nodiscard]] QDateTime galleryNow();

// Item ids of the sample board the screens open or point at.
namespace sample {
inline const QString kCheckout = QStringLiteral("PVTI_142");  // issue: labels, assignees, comments
inline const QString kPricing = QStringLiteral("PVTI_144");   // issue in progress
inline const QString kCookie = QStringLiteral("PVTI_147");    // issue with six labels
inline const QString kHero = QStringLiteral("PVTI_139");      // pull request
inline const QString kDraft = QStringLiteral("PVTI_D1");      // draft in Todo
inline const QString kLocal = QStringLiteral("local:launch"); // a card made offline
inline const QString kProject = QStringLiteral("PVT_1");
} // namespace sample

struct BoardFixtureOptions {
    bool online = true;
    // "ok", "loading" (never answers), "error", "no-status", "never" (nothing cached, offline)
    QString fields = QStringLiteral("ok");
    bool showAllRepos = true;
    QStringList activeLabels;
    bool commentsFail = false;
    bool commentsLoading = false;
    // Changes in the queue, oldest first.
    ChangeList changes;
    // GitHub's texts made of markup: the board's title, card titles and a body, a label and a lane
    // name, as a user can really name them.
    bool markupNames = false;
};

struct BoardFixture {
    AppFixture app;
    ConnectivityMonitor *monitor = nullptr;
    ChangeQueue *queue = nullptr;
    BoardMutations *mutations = nullptr;
    BoardViewModel *board = nullptr;
    CardPanelViewModel *panel = nullptr;
};

// The main window's objects with the board view and the card panel plugged in.
[[nodiscard]] BoardFixture buildBoardFixture(Context &context, const BoardFixtureOptions &options);

// Changes of the sample board, ready for the queue.
[[nodiscard]] Change sampleMove(const QString &id, const QString &itemId, const QString &cardTitle,
                                const QString &from, const QString &to,
                                ChangeState state = ChangeState::Pending);
[[nodiscard]] Change sampleTitleEdit(const QString &id, const QString &itemId, const QString &oldTitle,
                                     const QString &newTitle, ChangeState state = ChangeState::Pending);
[[nodiscard]] Change sampleLabelChange(const QString &id, const QString &itemId, const QString &cardTitle,
                                       const QString &labelName, ChangeState state = ChangeState::Pending);
[[nodiscard]] Change sampleComment(const QString &id, const QString &itemId, const QString &cardTitle,
                                   const QString &body, ChangeState state = ChangeState::Pending);
[[nodiscard]] Change sampleCreate(const QString &id, const QString &title);

// Steps for afterShow: the lane item of a lane id, and a press-and-move drag that stays held.
[[nodiscard]] QQuickItem *laneItem(QQuickWindow *window, const QString &laneName);
[[nodiscard]] QQuickItem *cardItem(QQuickWindow *window, const QString &itemId);

} // namespace quorvel::gallery
