#pragma once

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
        LabelsRole,
        AssigneesRole,
        CommentCountRole,
        SyncStateRole,
    };
    explicit CardListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void setCards(const CardList &cards, const QHash<QString, QString> &syncStates);
    [[nodiscard]] const CardList &cards() const { return m_cards; }

private:
    CardList m_cards;
    QHash<QString, QString> m_syncStates;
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

// The lanes of the open board. Lanes are kept (with their card models) while their ids stay the
// same, so delegates are not rebuilt on every change.
class LaneListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board view")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        LaneIdRole = Qt::UserRole + 1,
        NameRole,
        ColorRole,
        TotalRole,
        ShownCountRole,
        DoneRole,
        CollapsedRole,
        NoStatusRole,
        OlderCountRole,
        ShowingOlderRole,
        SearchingRole,
        CardsRole,
    };
    explicit LaneListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_rows.size()); }

    void setLanes(const QList<LaneRow> &rows, const QList<CardList> &cards,
                  const QHash<QString, QString> &syncStates);
    [[nodiscard]] const LaneRow &row(int i) const { return m_rows.at(i); }
    [[nodiscard]] CardListModel *cardsAt(int i) const { return m_cards.at(i).get(); }
    [[nodiscard]] int indexOf(const QString &laneId) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<LaneRow> m_rows;
    std::vector<std::unique_ptr<CardListModel>> m_cards;
};

} // namespace quorvel
