#pragma once

#include "board/board_queries.h"
#include "board/query_cache.h"
#include "model/board_types.h"
#include "ui/card_panel/card_panel_rows.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace quorvel {

// The card panel's label picker: whether it is open, its filter, and the labels of the board's
// home repository that the filter keeps, each ticked when the card has it. Choosing one asks the
// panel to add or remove it; the panel sends the edit.
class CardLabelPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the card panel")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    // labelRow values.
    Q_PROPERTY(QVariantList labels READ labels NOTIFY labelsChanged)
public:
    // The repository's labels come from `labelsQuery` (cached as "repo-labels").
    CardLabelPicker(QueryCache *cache, std::function<QuerySpec(QString owner, QString name)> labelsQuery,
                    QObject *parent = nullptr);

    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    [[nodiscard]] QVariantList labels() const { return valueRows(m_labels); }
    // Every label of the home repository, whatever the filter.
    [[nodiscard]] const QList<Label> &repoLabels() const { return m_repoLabels; }

    // "owner/name" of the board's home repository, whose labels are offered.
    void setHomeRepo(const QString &fullName);
    // The card shown, for the ticks.
    void setCard(const std::optional<Card> &card);

    // The "+" button: opens or closes it, with an empty filter.
    Q_INVOKABLE void toggle();
    // A press outside, another card: closes it.
    Q_INVOKABLE void close();
    // A label of the list was chosen.
    Q_INVOKABLE void choose(const QString &labelId);

Q_SIGNALS:
    void openChanged();
    void filterChanged();
    void labelsChanged();
    // The user chose this label: the panel adds it, or removes it when the card has it.
    void chosen(const QString &labelId);

private:
    void setOpen(bool open);
    void updateLabels();

    QueryObserver m_query;
    std::function<QuerySpec(QString, QString)> m_labelsQuery;
    QList<Label> m_repoLabels;
    std::optional<Card> m_card;
    bool m_open = false;
    QString m_filter;
    QList<LabelRowData> m_labels;
};

} // namespace quorvel
