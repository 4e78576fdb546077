#pragma once

#include "model/board_types.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace quorvel {

// The closed sets a Change is made of. Their names exist only where a Change is written to or
// read from disk, and where the interface is handed one.
class ChangeEnums {
    Q_GADGET
public:
    enum class Kind { Move, Edit, Label, Comment, Create, Position, DeleteComment, Unknown };
    Q_ENUM(Kind)
    enum class State { Pending, Conflict, Failed };
    Q_ENUM(State)
    enum class Target { Issue, Draft };
    Q_ENUM(Target)
    enum class LabelAction { Add, Remove };
    Q_ENUM(LabelAction)
};
// How a card shows the Changes that wait for it in its lane: a closed set, named by no file.
namespace card_sync {
Q_NAMESPACE
enum class Mark { None, Waiting, Conflict, Failed };
Q_ENUM_NS(Mark)
} // namespace card_sync
using SyncMark = card_sync::Mark;

using ChangeKind = ChangeEnums::Kind;
using ChangeState = ChangeEnums::State;
using EditTarget = ChangeEnums::Target;
using LabelAction = ChangeEnums::LabelAction;

// "move", "pending", "draft", "add": the names the queue file has always used.
[[nodiscard]] QString changeKindName(ChangeKind kind);
[[nodiscard]] QString changeStateName(ChangeState state);
[[nodiscard]] QString editTargetName(EditTarget target);
[[nodiscard]] QString labelActionName(LabelAction action);
[[nodiscard]] std::optional<LabelAction> labelActionFromName(const QString &name);

// The fields an edit can touch, each present only when the edit (or its base) has it.
struct EditFields {
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QString> state; // "OPEN" or "CLOSED"
    [[nodiscard]] bool isEmpty() const { return !title && !body && !state; }
    bool operator==(const EditFields &) const = default;
};

// One edit of a card that has not reached GitHub yet. The fields of every kind live side by
// side; only those of `kind` mean anything and only those are written to disk.
struct Change {
    // Common to every kind.
    QString id;
    qint64 createdAt = 0;
    ChangeState state = ChangeState::Pending;
    int attempts = 0;
    // Unknown: written by a later version; kept as it was read (`unread`) until discarded.
    ChangeKind kind = ChangeKind::Unknown;
    QString projectId;
    QString itemId; // project item id, or "local:" + a change id for a card made offline
    QString cardTitle;
    bool uncertain = false;         // the edit may already have reached GitHub
    std::optional<QString> message; // why it stopped (conflict or failed)
    std::optional<bool> force;      // "Use mine": apply over GitHub's state

    // "move"
    QString fieldId;
    QString toOptionId;
    QString toOptionName;
    std::optional<QString> baseOptionId; // null when the card was not in the cached board
    std::optional<QString> baseOptionName;

    // "edit"
    EditTarget target = EditTarget::Issue;
    QString nodeId;
    EditFields changes;
    EditFields base;

    // "label"
    QString labelableId;
    LabelAction action = LabelAction::Add;
    Label label;

    // "comment", "deleteComment"
    QString repoFullName;
    int issueNumber = 0;
    // body is shared with "create"
    // "deleteComment": GitHub's id of the comment; 0 when it was posted from the queue, and is
    // then the newest comment of the issue with this body.
    qint64 commentId = 0;

    // "create"
    QString title;
    QString body;
    QString statusFieldId;
    QString statusOptionId;
    QString statusName;
    std::optional<QString> createdItemId; // set once replay has made the draft on GitHub

    // "position": the card's place in GitHub's order of the board's items.
    QString afterId;                    // right after this item; empty: first
    std::optional<QString> baseAfterId; // the item before it when the place was chosen ("" first)

    QJsonObject unread; // the whole stored object of a Change of an unknown kind

    [[nodiscard]] bool isPending() const { return state == ChangeState::Pending; }
    bool operator==(const Change &) const = default;
};

using ChangeList = QList<Change>;

inline constexpr auto kLocalIdPrefix = "local:";

// A fresh change id: a random UUID, a hyphen and a counter that restarts with every run.
[[nodiscard]] QString newChangeId();
// A fresh id for a card that exists only in the queue.
[[nodiscard]] QString newLocalItemId();
[[nodiscard]] bool isLocalItemId(const QString &itemId);

// Gives a Change built by a mutation its identity: new id, the time, "pending", no attempts.
[[nodiscard]] Change stampChange(Change change, qint64 nowMs);

// How GitHub texts are compared: absent counts as empty, CRLF becomes LF, trimmed.
[[nodiscard]] QString normalizeText(const std::optional<QString> &text);
[[nodiscard]] inline QString normalizeText(const QString &text)
{
    return normalizeText(std::optional(text));
}

// The on-disk form. Absent optional fields are left out; the kind's own fields only.
[[nodiscard]] QJsonObject changeToJson(const Change &change);
// Reads what changeToJson wrote, tolerating missing members (stored Changes are not checked).
[[nodiscard]] Change changeFromJson(const QJsonObject &object);

} // namespace quorvel
