/*
 * Builds the review list's rows from queued Changes and serves them to QML. changeOffer picks a
 * row's buttons, changeRowData copies a Change into a ChangeRowData, and ChangeRowList holds the
 * rows behind one role, replacing them wholesale through setRows.
 */
#include "ui/review/change_row.h"

#include "changes/change_rules.h"

namespace quorvel {

ChangeOffer changeOffer(const Change &change, const std::optional<QString> &busyId)
{
    // Being on the wire outranks the state, so a conflicting Change that is being sent shows the
    // spinner.
    if (busyId && *busyId == change.id)
        return ChangeOffer::Busy;
    if (change.state == ChangeState::Conflict)
        return ChangeOffer::Conflict;
    if (change.state == ChangeState::Failed)
        return ChangeOffer::Failed;
    return ChangeOffer::Undo;
}

ChangeRowData changeRowData(const Change &change, const std::optional<QString> &busyId)
{
    ChangeRowData row;
    row.id = change.id;
    row.text = describeChange(change);
    row.cardTitle = change.cardTitle;
    row.pending = change.isPending();
    row.actions = changeOffer(change, busyId);
    row.message = change.message.value_or(QString());
    row.body = change.body;
    return row;
}

void ChangeRowList::setRows(const QList<ChangeRowData> &rows)
{
    if (rows == m_rows)
        return;
    // Read before the reset replaces m_rows. countChanged fires only when the size moves, so
    // same-size edits reset the model without it.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int ChangeRowList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChangeRowList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != ChangeRole)
        return {};
    return QVariant::fromValue(m_rows.at(index.row()));
}

QHash<int, QByteArray> ChangeRowList::roleNames() const
{
    return {{ChangeRole, QByteArrayLiteral("change")}};
}

} // namespace quorvel
