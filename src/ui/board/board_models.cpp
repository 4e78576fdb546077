/*
 * The Qt list models the board's QML reads: the cards of one lane, the list of lanes, and the
 * lanes offered by the "Move to…" menu. LaneListModel::setLanes takes lane rows and card lists in
 * matching order. When the sequence of lane ids changes, it resets and builds a new CardListModel
 * for every lane. Otherwise it passes each lane's cards to that lane's existing card model, which
 * resets only if its cards or their sync marks differ, and reports dataChanged only for lanes
 * whose own fields changed. MoveTargetList likewise resets only when its rows differ.
 */
#include "ui/board/board_models.h"

#include <QStringList>

namespace quorvel {

namespace {

// Takes one QString member from each record, in order, so the four list roles share one loop; for
// example, labels named "bug" and "ui" with &Label::name give ["bug", "ui"].
template <typename Record> QStringList mapped(const QList<Record> &records, QString Record::*field)
{
    QStringList out;
    out.reserve(records.size());
    for (const Record &record : records)
        out.append(record.*field);
    return out;
}

} // namespace

CardListModel::CardListModel(QObject *parent) : QAbstractListModel(parent) {}

int CardListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, so any valid parent gets 0.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    // checkIndex turns away indexes of other models, rows out of range and non-root parents, so
    // the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Card &card = m_cards.at(index.row());
    switch (role) {
    case ItemIdRole:
        return card.itemId;
    case TitleRole:
        return card.title;
    case TypeRole:
        return card.type;
    case IssueNumberRole:
        // Issue numbers start at 1: 0 is a draft's "no number".
        return card.issueNumber.value_or(0);
    case UrlRole:
        return card.url;
    case RepoFullNameRole:
        return card.sourceRepoFullName.value_or(QString());
    case RepoNameRole: {
        const QString full = card.sourceRepoFullName.value_or(QString());
        // With no slash, indexOf gives -1 and the whole name is kept; "owner/repo" gives "repo",
        // and a card with no source repo gives an empty string.
        return full.mid(full.indexOf(QLatin1Char('/')) + 1);
    }
    // A card's labels and assignees go to QML as lists of strings, side by side, so that the
    // delegate declares their types.
    case LabelNamesRole:
        return mapped(card.labels, &Label::name);
    case LabelColorsRole:
        return mapped(card.labels, &Label::color);
    case AssigneeLoginsRole:
        return mapped(card.assignees, &User::login);
    case AssigneeAvatarsRole:
        return mapped(card.assignees, &User::avatarUrl);
    case CommentCountRole:
        return card.commentCount;
    case SyncStateRole:
        // Cards with no mark read as None, and the mark goes to QML as an int.
        return int(m_syncStates.value(card.itemId, SyncMark::None));
    }
    return {};
}

QHash<int, QByteArray> CardListModel::roleNames() const
{
    // QML delegates bind to these names, so renaming one here breaks every binding that uses the
    // old name.
    return {{ItemIdRole, "itemId"},
            {TitleRole, "title"},
            {TypeRole, "type"},
            {IssueNumberRole, "issueNumber"},
            {UrlRole, "url"},
            {RepoFullNameRole, "repoFullName"},
            {RepoNameRole, "repoName"},
            {LabelNamesRole, "labelNames"},
            {LabelColorsRole, "labelColors"},
            {AssigneeLoginsRole, "assigneeLogins"},
            {AssigneeAvatarsRole, "assigneeAvatars"},
            {CommentCountRole, "commentCount"},
            {SyncStateRole, "syncState"}};
}

void CardListModel::setCards(const CardList &cards, const QHash<QString, SyncMark> &syncStates)
{
    // Only the sync states of this lane's cards matter for deciding whether anything changed.
    QHash<QString, SyncMark> mine;
    // Keeping only this lane's cards means a sync change on a card in another lane does not count
    // as a change here.
    for (const Card &card : cards) {
        const auto it = syncStates.constFind(card.itemId);
        if (it != syncStates.constEnd())
            mine.insert(card.itemId, it.value());
    }
    // Nothing changed: there is no reset, so the lane's delegates are kept as they are.
    if (cards == m_cards && mine == m_syncStates)
        return;
    // Any change is a full reset of this lane, not row inserts or moves.
    beginResetModel();
    m_cards = cards;
    m_syncStates = std::move(mine);
    endResetModel();
}

LaneListModel::LaneListModel(QObject *parent) : QAbstractListModel(parent) {}

int LaneListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LaneListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != LaneRole)
        return {};
    const LaneRow &row = m_rows.at(index.row());
    LaneRowData lane;
    lane.laneId = row.column.id;
    lane.name = row.column.name;
    lane.colorName = row.column.color;
    lane.total = row.column.count;
    lane.shownCount = row.shownCount;
    lane.done = row.done;
    lane.collapsed = row.collapsed;
    lane.noStatus = row.noStatus;
    lane.olderCount = row.olderCount;
    lane.showingOlder = row.showingOlder;
    lane.searching = row.searching;
    // m_cards is indexed like m_rows. QML gets a plain pointer to a card model this object owns,
    // and that pointer stays valid until a later id change rebuilds the models.
    lane.cards = m_cards.at(index.row()).get();
    return QVariant::fromValue(lane);
}

QHash<int, QByteArray> LaneListModel::roleNames() const
{
    return {{LaneRole, QByteArrayLiteral("lane")}};
}

int LaneListModel::indexOf(const QString &laneId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).column.id == laneId)
            return i;
    return -1;
}

void LaneListModel::setLanes(const QList<LaneRow> &rows, const QList<CardList> &cards,
                             const QHash<QString, SyncMark> &syncStates)
{
    // Only the same ids in the same order let the existing card models be reused.
    bool sameIds = rows.size() == m_rows.size();
    for (int i = 0; sameIds && i < rows.size(); ++i)
        sameIds = rows.at(i).column.id == m_rows.at(i).column.id;
    if (!sameIds) {
        beginResetModel();
        m_rows = rows;
        m_cards.clear();
        // Requires `cards` to hold at least one list per row, at the same index.
        for (int i = 0; i < rows.size(); ++i) {
            auto model = std::make_unique<CardListModel>(this);
            model->setCards(cards.at(i), syncStates);
            m_cards.push_back(std::move(model));
        }
        endResetModel();
        // countChanged is sent only on this path, because the reuse path keeps the number of
        // lanes.
        Q_EMIT countChanged();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // The card model decides for itself whether to reset, so this runs for every lane, even
        // one whose row is unchanged.
        m_cards.at(i)->setCards(cards.at(i), syncStates);
        const LaneRow &a = m_rows.at(i);
        const LaneRow &b = rows.at(i);
        // The cards are not part of this comparison: they reach QML through the same card model
        // pointer, which is updated above.
        const bool same = a.column == b.column && a.done == b.done && a.collapsed == b.collapsed &&
                          a.noStatus == b.noStatus && a.shownCount == b.shownCount &&
                          a.olderCount == b.olderCount && a.showingOlder == b.showingOlder &&
                          a.searching == b.searching;
        if (!same) {
            m_rows[i] = b;
            // Refreshes only this lane's `lane` value; its card model object stays the same.
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
}

void MoveTargetList::setRows(const QList<MoveTargetData> &rows)
{
    // Equal rows send nothing, so the open menu keeps its items.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
    // rowsChanged is also the notify signal of currentLaneId.
    Q_EMIT rowsChanged();
}

QString MoveTargetList::currentLaneId() const
{
    // The first row marked current is used; with none, the result is empty.
    for (const MoveTargetData &row : m_rows)
        if (row.current)
            return row.laneId;
    return {};
}

int MoveTargetList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MoveTargetList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != TargetRole)
        return {};
    // Each row goes to QML whole, as one moveTarget value.
    return QVariant::fromValue(m_rows.at(index.row()));
}

QHash<int, QByteArray> MoveTargetList::roleNames() const
{
    return {{TargetRole, QByteArrayLiteral("target")}};
}

} // namespace quorvel
