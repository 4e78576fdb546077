/*
 * A flat list model exposing each StatsRow's fields to QML under named roles. setRows replaces the
 * whole list with a model reset and ignores a list equal to the current one. countChanged is
 * emitted only when the number of rows differs.
 */
#include "stats_rows_model.h"

namespace quorvel {

int StatsRowsModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StatsRowsModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, child and out-of-range indexes before m_rows.at is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const StatsRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // Plain views asking for DisplayRole get the same text as the name role.
    case NameRole:
        return row.name;
    case KeyRole:
        return row.key;
    case CountRole:
        return row.count;
    case ColorRole:
        return row.color;
    case ColorHexRole:
        return row.colorHex;
    case PercentRole:
        return row.percent;
    case OffsetRole:
        return row.offset;
    default:
        return {};
    }
}

QHash<int, QByteArray> StatsRowsModel::roleNames() const
{
    return {
        {KeyRole, "key"},           {NameRole, "name"},       {CountRole, "count"},   {ColorRole, "color"},
        {ColorHexRole, "colorHex"}, {PercentRole, "percent"}, {OffsetRole, "offset"},
    };
}

void StatsRowsModel::setRows(const QList<StatsRow> &rows)
{
    if (rows == m_rows) {
        return;
    }
    // The size comparison must happen before m_rows is overwritten.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (countChanges) {
        Q_EMIT countChanged();
    }
}

} // namespace quorvel
