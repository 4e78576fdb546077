#pragma once

#include "changes/change.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The buttons a Change's row offers: Undo while it waits, a spinner while it is being sent, Use
// mine / Keep GitHub's in a conflict, Retry / Discard when it failed.
namespace change_offers {
Q_NAMESPACE
enum class Offer { Undo, Busy, Conflict, Failed };
Q_ENUM_NS(Offer)
} // namespace change_offers
using ChangeOffer = change_offers::Offer;

// What `change` offers, `busyId` being the Change on the wire.
[[nodiscard]] ChangeOffer changeOffer(const Change &change, const std::optional<QString> &busyId);

// One queued Change as a review list shows it: what it does, the card it is on, whether it still
// waits, GitHub's word on it, and which buttons it offers.
struct ChangeRowData {
    Q_GADGET
    QML_VALUE_TYPE(changeRow)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString cardTitle MEMBER cardTitle)
    Q_PROPERTY(bool pending MEMBER pending)
    Q_PROPERTY(int actions READ actionsValue)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString body MEMBER body)

public:
    QString id;
    QString text;
    QString cardTitle;
    bool pending = false;
    ChangeOffer actions = ChangeOffer::Undo;
    QString message;
    QString body;

    // QML compares it with ChangeOffers' values.
    [[nodiscard]] int actionsValue() const { return int(actions); }

    friend bool operator==(const ChangeRowData &, const ChangeRowData &) = default;
};

// The row of `change`, with what it offers while `busyId` is on the wire.
[[nodiscard]] ChangeRowData changeRowData(const Change &change, const std::optional<QString> &busyId);

// A review list of queued Changes, one `change` role per row; it resets only when the rows differ,
// so an unrelated turn of the queue does not rebuild the rows on screen.
class ChangeRowList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ChangeRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setRows(const QList<ChangeRowData> &rows);
    [[nodiscard]] const QList<ChangeRowData> &rows() const { return m_rows; }
    [[nodiscard]] int count() const { return int(m_rows.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<ChangeRowData> m_rows;
};

} // namespace quorvel
