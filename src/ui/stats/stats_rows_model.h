#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// One row of a stats list: a chart slice, a label, an item type or a highlighted card.
struct StatsRow {
    QString key;  // a stable id where the row needs one ("issue", "pull-request", "draft")
    QString name; // what the row shows
    int count = 0;
    QColor color;     // slice and dot colour
    QString colorHex; // a label's GitHub colour, for the chip colours of the theme
    int percent = 0;  // bar length in whole percent
    int offset = 0;   // the counts of the rows before this one, where a chart's slice starts
    bool operator==(const StatsRow &) const = default;
};

// A short list shown by the stats view; replaced as a whole whenever the figures change.
class StatsRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows come from StatsViewModel")
    Q_PROPERTY(int count READ rowCountProperty NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        NameRole,
        CountRole,
        ColorRole,
        ColorHexRole,
        PercentRole,
        OffsetRole,
    };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<StatsRow> &rows() const { return m_rows; }
    void setRows(const QList<StatsRow> &rows);

Q_SIGNALS:
    void countChanged();

private:
    [[nodiscard]] int rowCountProperty() const { return int(m_rows.size()); }

    QList<StatsRow> m_rows;
};

} // namespace quorvel
