/*
 * Builds Change values of each kind for tests, filling only the fields that kind uses, with a
 * fixed project, status field, repository and label colour. Each one goes through stampChange with
 * a fixed time of 1000, and createChange alone lets the caller pick that time. Lane names are
 * derived from option ids, so a move to "B" reads "Lane B".
 */
#pragma once

#include "changes/change.h"

// Small builders for the Changes the tests record, stamped like the mutations stamp them.
namespace quorvel::test {

// Project id of every builder; only moveChange lets a test pass another.
inline const QString kProject = QStringLiteral("PVT_1");

inline Change moveChange(const QString &itemId, const std::optional<QString> &fromId, const QString &toId,
                         const QString &project = kProject)
{
    Change c;
    c.kind = ChangeKind::Move;
    c.projectId = project;
    c.itemId = itemId;
    c.fieldId = QStringLiteral("F_status");
    c.toOptionId = toId;
    c.toOptionName = QStringLiteral("Lane ") + toId;
    // With no fromId both base fields stay unset, so the same builder covers a card that had no
    // lane before the move.
    c.baseOptionId = fromId;
    if (fromId)
        c.baseOptionName = QStringLiteral("Lane ") + *fromId;
    return stampChange(c, 1000);
}

inline Change editChange(const QString &itemId, const EditFields &changes, const EditFields &base,
                         EditTarget target = EditTarget::Issue)
{
    Change c;
    c.kind = ChangeKind::Edit;
    c.projectId = kProject;
    c.itemId = itemId;
    c.target = target;
    // The node id is derived from the item id, e.g. item "a" gives "I_a".
    c.nodeId = QStringLiteral("I_") + itemId;
    c.changes = changes;
    c.base = base;
    return stampChange(c, 1000);
}

inline Change labelChange(const QString &itemId, const QString &action, const QString &labelId)
{
    Change c;
    c.kind = ChangeKind::Label;
    c.projectId = kProject;
    c.itemId = itemId;
    c.labelableId = QStringLiteral("I_") + itemId;
    // An action name labelActionFromName does not know falls back to Add instead of failing.
    c.action = labelActionFromName(action).value_or(LabelAction::Add);
    c.label = Label{labelId, QStringLiteral("name-") + labelId, QStringLiteral("ff0000")};
    return stampChange(c, 1000);
}

inline Change commentChange(const QString &itemId, const QString &body)
{
    Change c;
    c.kind = ChangeKind::Comment;
    c.projectId = kProject;
    c.itemId = itemId;
    c.repoFullName = QStringLiteral("octo/repo");
    c.issueNumber = 7;
    c.body = body;
    return stampChange(c, 1000);
}

inline Change createChange(const QString &title, const QString &optionId, qint64 createdAt = 1000)
{
    Change c;
    c.kind = ChangeKind::Create;
    c.projectId = kProject;
    // The item id comes from newLocalItemId, not from an argument, so tests read it back from the
    // returned Change.
    c.itemId = newLocalItemId();
    c.cardTitle = title;
    c.title = title;
    c.statusFieldId = QStringLiteral("F_status");
    c.statusOptionId = optionId;
    c.statusName = QStringLiteral("Lane ") + optionId;
    return stampChange(c, createdAt);
}

// Shorthand for EditFields in title, body, state order; a part left as nullopt is not part of the
// edit, as recordEdit in the rig treats it.
inline EditFields fields(std::optional<QString> title, std::optional<QString> body = std::nullopt,
                         std::optional<QString> state = std::nullopt)
{
    return EditFields{std::move(title), std::move(body), std::move(state)};
}

} // namespace quorvel::test
