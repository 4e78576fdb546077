/*
 * Backs the support dialog. A list model exposes the fixed tip catalogue to QML through named
 * roles. SupportModel tracks which tip's drink the figure shows and whether a payment page was
 * opened. Both preview and choice look the id up with findTip first, so an unknown id changes
 * nothing. Choosing also hands the tip's payment link to the opener, if one was set, and moves the
 * notice to "opened", emitting noticeChanged only on that first change.
 */
#include "support_model.h"

#include <QCoreApplication>

namespace quorvel {
namespace {

QString text(std::string_view value)
{
    // The explicit length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// The catalogue's texts are null-terminated literals marked for translation where they are written.
QString translated(std::string_view value)
{
    // The "Tips" context matches the one the catalogue marks its texts with, so the lookup finds
    // those entries; with no translation loaded, the English source comes back.
    return QCoreApplication::translate("Tips", value.data());
}

} // namespace

const Tip *findTip(const QString &tipId)
{
    // A linear search over the catalogue with ids compared as QString, so an empty or unknown id
    // falls through to nullptr.
    for (const Tip &tip : kTips) {
        if (text(tip.id) == tipId) {
            return &tip;
        }
    }
    return nullptr;
}

int TipListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invalid root parent has rows.
    return parent.isValid() ? 0 : int(kTips.size());
}

QVariant TipListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes from other models, out-of-range rows and child indexes before kTips.at is
    // reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Tip &tip = kTips.at(std::size_t(index.row()));
    switch (role) {
    case TipIdRole:
        return text(tip.id);
    // DisplayRole shares NameRole, so plain views show the translated name.
    case Qt::DisplayRole:
    case NameRole:
        return translated(tip.name);
    case BlurbRole:
        return translated(tip.blurb);
    case PriceRole:
        return text(tip.price);
    case AccessibleNameRole:
        // Joins the translated name, a comma and a space, then the price, e.g. "A coffee, £3" when
        // untranslated.
        return translated(tip.name) + QStringLiteral(", ") + text(tip.price);
    default:
        return {};
    }
}

QHash<int, QByteArray> TipListModel::roleNames() const
{
    return {{TipIdRole, "tipId"},
            {NameRole, "name"},
            {BlurbRole, "blurb"},
            {PriceRole, "price"},
            {AccessibleNameRole, "accessibleName"}};
}

SupportModel::SupportModel(QObject *parent) : QObject(parent), m_tips(this) {}

QString SupportModel::noticeText() const
{
    if (m_notice == QLatin1String("opened")) {
        return tr("Opened in your browser. Thank you for thinking of it.");
    }
    return {};
}

QString SupportModel::closingLine() const
{
    return tr("Opens a Stripe payment page in your browser. Quorvel never sees your card details.");
}

void SupportModel::previewTip(const QString &tipId)
{
    if (findTip(tipId)) {
        setDrink(tipId);
    }
}

void SupportModel::chooseTip(const QString &tipId)
{
    const Tip *tip = findTip(tipId);
    if (!tip) {
        return;
    }
    setDrink(tipId);
    if (m_opener) {
        m_opener(text(tip->paymentLink));
    }
    // The notice never goes back to empty here, so a second choice emits nothing.
    if (m_notice != QLatin1String("opened")) {
        m_notice = QStringLiteral("opened");
        Q_EMIT noticeChanged();
    }
}

void SupportModel::setDrink(const QString &tipId)
{
    // Same-id calls return early, so previewing "coffee" at start emits nothing because m_drink
    // starts as "coffee".
    if (tipId == m_drink) {
        return;
    }
    m_drink = tipId;
    Q_EMIT drinkChanged();
}

} // namespace quorvel
