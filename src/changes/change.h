#pragma once

#include "board/board_types.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace quorvel {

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
    QString state = QStringLiteral("pending"); // "pending", "conflict" or "failed"
    int attempts = 0;
    QString kind; // "move", "edit", "label", "comment" or "create"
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
    QString target; // "issue" or "draft"
    QString nodeId;
    EditFields changes;
    EditFields base;

    // "label"
    QString labelableId;
    QString action; // "add" or "remove"
    Label label;

    // "comment"
    QString repoFullName;
    int issueNumber = 0;
    // body is shared with "create"

    // "create"
    QString title;
    QString body;
    QString statusFieldId;
    QString statusOptionId;
    QString statusName;
    std::optional<QString> createdItemId; // set once replay has made the draft on GitHub

    [[nodiscard]] bool isPending() const { return state == QLatin1String("pending"); }
    bool operator==(const Change &) const = default;
};

using ChangeList = QList<Change>;

namespace ChangeKind {
inline const QString Move = QStringLiteral("move");
inline const QString Edit = QStringLiteral("edit");
inline const QString Label = QStringLiteral("label");
inline const QString Comment = QStringLiteral("comment");
inline const QString Create = QStringLiteral("create");
} // namespace ChangeKind

namespace ChangeState {
inline const QString Pending = QStringLiteral("pending");
inline const QString Conflict = QStringLiteral("conflict");
inline const QString Failed = QStringLiteral("failed");
} // namespace ChangeState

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
