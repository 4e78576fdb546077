#pragma once

#include "ui/support/tip_catalog.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace quorvel {

// The tips as the dialog lists them: name, blurb and price, and the name screen readers hear.
class TipListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tips come from SupportModel")

public:
    enum Role { TipIdRole = Qt::UserRole + 1, NameRole, BlurbRole, PriceRole, AccessibleNameRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};

// The support dialog in payment-link mode (every platform but iOS): all three tips are offered at
// their fixed prices at once; choosing one opens its payment page in the browser. The figure holds
// the drink of the tip last pointed at, focused or chosen.
class SupportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::TipListModel *tips READ tips CONSTANT)
    Q_PROPERTY(QString paymentMode READ paymentMode CONSTANT)
    Q_PROPERTY(QString offersState READ offersState CONSTANT)
    Q_PROPERTY(QString drink READ drink NOTIFY drinkChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QString closingLine READ closingLine CONSTANT)

public:
    using Opener = std::function<void(const QString &url)>;

    explicit SupportModel(QObject *parent = nullptr);

    // How payment pages reach the browser: the shell's external-link opener.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    [[nodiscard]] TipListModel *tips() { return &m_tips; }
    [[nodiscard]] QString paymentMode() const { return QStringLiteral("stripe"); }
    [[nodiscard]] QString offersState() const { return QStringLiteral("ready"); }
    [[nodiscard]] QString drink() const { return m_drink; }
    // "" or "opened".
    [[nodiscard]] QString notice() const { return m_notice; }
    [[nodiscard]] QString noticeText() const;
    [[nodiscard]] QString closingLine() const;

    // Pointing at or focusing a tip: the figure shows its drink.
    Q_INVOKABLE void previewTip(const QString &tipId);
    // Choosing a tip: its drink, its payment page in the browser and the "opened" notice.
    Q_INVOKABLE void chooseTip(const QString &tipId);

Q_SIGNALS:
    void drinkChanged();
    void noticeChanged();

private:
    void setDrink(const QString &tipId);

    TipListModel m_tips;
    Opener m_opener;
    QString m_drink = QStringLiteral("coffee");
    QString m_notice;
};

// The tip with this id, or nullptr.
[[nodiscard]] const Tip *findTip(const QString &tipId);

} // namespace quorvel
