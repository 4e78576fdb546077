#pragma once

#include "changes/change.h"
#include "model/board_types.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The card panel's decisions, as plain functions over a card: which edits are possible, what a
// commit sends, and what the lists show.
namespace quorvel {

// How an edited title or description reaches GitHub for this card.
enum class TextRoute { None, Draft, Issue };

// The card was made offline and exists only in the change queue.
[[nodiscard]] bool isLocalCard(const Card &card);
// Actions that need GitHub now are unavailable (offline, or the card is not on GitHub yet).
[[nodiscard]] bool isBlocked(const Card &card, bool offline);
// An issue or pull request with a repository and a number: its comments are shown.
[[nodiscard]] bool hasThread(const Card &card);
// Pull requests are read here, never edited.
[[nodiscard]] bool hasReadOnlyText(const Card &card);
[[nodiscard]] TextRoute textRoute(const Card &card);

// What a title commit sends: nothing for an empty or unchanged title.
[[nodiscard]] std::optional<QString> titleToSend(const QString &current, const QString &draft);
// What a description commit sends: nothing when it matches the current body.
[[nodiscard]] std::optional<QString> bodyToSend(const QString &current, const QString &draft);
// What a label click does; nothing when the card cannot carry labels on GitHub.
[[nodiscard]] std::optional<LabelAction> labelAction(const Card &card, const QString &labelId);
// The state closing or reopening sets; empty without a node id.
[[nodiscard]] QString toggledIssueState(const Card &card);
// The labels whose name contains `filter`, ignoring case.
[[nodiscard]] QList<Label> filterLabels(const QList<Label> &labels, const QString &filter);

// One comment of GitHub's REST list, as the panel shows it.
struct PanelComment {
    qint64 id = 0;
    QString login;
    QString avatarUrl;
    QString createdAt; // ISO time as GitHub sent it
    QString url;
    QString html; // sanitised; empty when GitHub sent none
    QString body;
};
[[nodiscard]] PanelComment commentFromJson(const QJsonObject &record);

// The thread as the user left it: comments they took back while offline (pending "deleteComment"
// Changes) are gone from it before GitHub hears of it. One without its id (posted from the queue)
// is the newest comment with its text, as replay takes it.
[[nodiscard]] QList<PanelComment> withoutTakenBack(QList<PanelComment> comments, const ChangeList &changes);

} // namespace quorvel
