#pragma once

#include "changes/change.h"
#include "model/board_types.h"

#include <QAbstractListModel>
#include <QHash>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace quorvel {

// The cards one lane shows, in display order. Replaced as a whole only when the lane's list
// actually changed, so a search keystroke that leaves a lane alone costs that lane nothing.
class CardListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board view")
public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        TitleRole,
        TypeRole,
        IssueNumberRole,
        UrlRole,
        RepoFullNameRole,
        RepoNameRole,
        LabelNamesRole,
        LabelColorsRole,
        AssigneeLoginsRole,
        AssigneeAvatarsRole,
        CommentCountRole,
        SyncStateRole,
    };
    explicit CardListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void setCards(const CardList &cards, const QHash<QString, SyncMark> &syncStates);
    [[nodiscard]] const CardList &cards() const { return m_cards; }

private:
    CardList m_cards;
    QHash<QString, SyncMark> m_syncStates;
};

// One lane as the board view draws it.
struct LaneRow {
    Column column;
    bool done = false;
    bool collapsed = false;
    bool noStatus = false;
    int shownCount = 0;
    int olderCount = 0;
    bool showingOlder = false;
    bool searching = false;
};

// One lane as QML reads it: the lane's row with the model of its cards, served whole through the
// lane model's one `lane` role so that delegates declare a typed property instead of a map.
struct LaneRowData {
    Q_GADGET
    QML_VALUE_TYPE(laneRow)
    Q_PROPERTY(QString laneId MEMBER laneId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString colorName MEMBER colorName)
    Q_PROPERTY(int total MEMBER total)
    Q_PROPERTY(int shownCount MEMBER shownCount)
    Q_PROPERTY(bool done MEMBER done)
    Q_PROPERTY(bool collapsed MEMBER collapsed)
    Q_PROPERTY(bool noStatus MEMBER noStatus)
    Q_PROPERTY(int olderCount MEMBER olderCount)
    Q_PROPERTY(bool showingOlder MEMBER showingOlder)
    Q_PROPERTY(bool searching MEMBER searching)
    Q_PROPERTY(quorvel::CardListModel *cards MEMBER cards)

public:
    QString laneId;
    QString name;
    QString colorName;
    int total = 0;
    int shownCount = 0;
    bool done = false;
    bool collapsed = false;
    bool noStatus = false;
    int olderCount = 0;
    bool showingOlder = false;
    bool searching = false;
    CardListModel *cards = nullptr;

    friend bool operator==(const LaneRowData &, const LaneRowData &) = default;
};

// The lanes of the open board. Lanes are kept (with their card models) while their ids stay the
// same, so delegates are not rebuilt on every change.
class LaneListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board view")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { LaneRole = Qt::UserRole + 1 };
    explicit LaneListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_rows.size()); }

    void setLanes(const QList<LaneRow> &rows, const QList<CardList> &cards,
                  const QHash<QString, SyncMark> &syncStates);
    [[nodiscard]] const LaneRow &row(int i) const { return m_rows.at(i); }
    [[nodiscard]] CardListModel *cardsAt(int i) const { return m_cards.at(i).get(); }
    [[nodiscard]] int indexOf(const QString &laneId) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<LaneRow> m_rows;
    std::vector<std::unique_ptr<CardListModel>> m_cards;
};

// A lane the "Move to…" menu offers a card: `current` is the card's own lane.
struct MoveTargetData {
    Q_GADGET
    QML_VALUE_TYPE(moveTarget)
    Q_PROPERTY(QString laneId MEMBER laneId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool current MEMBER current)

public:
    QString laneId;
    QString name;
    bool current = false;

    friend bool operator==(const MoveTargetData &, const MoveTargetData &) = default;
};

// The lanes of the "Move to…" menu, one `target` role per row; it resets only when the rows
// differ, so reopening the menu on the same card keeps its items.
class MoveTargetList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board keyboard")
    Q_PROPERTY(QString currentLaneId READ currentLaneId NOTIFY rowsChanged)

public:
    enum Role { TargetRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setRows(const QList<MoveTargetData> &rows);
    [[nodiscard]] const QList<MoveTargetData> &rows() const { return m_rows; }
    // The lane the card is in; empty when it is in none of the targets.
    [[nodiscard]] QString currentLaneId() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void rowsChanged();

private:
    QList<MoveTargetData> m_rows;
};

} // namespace quorvel
