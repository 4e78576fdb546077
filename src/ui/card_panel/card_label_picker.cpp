/*
 * Keeps the home repository's labels and turns them into the picker's rows. The labels arrive
 * through a QueryObserver, whose query setHomeRepo builds by splitting "owner/name". The rows are
 * rebuilt with filterLabels and labelAction whenever the labels, the filter or the card change.
 * toggle and close also clear the filter. choose only emits chosen, leaving the add or remove to
 * whoever listens.
 */
#include "ui/card_panel/card_label_picker.h"

#include "ui/card_panel/card_panel_rules.h"

namespace quorvel {

CardLabelPicker::CardLabelPicker(QueryCache *cache, std::function<QuerySpec(QString, QString)> labelsQuery,
                                 QObject *parent)
    : QObject(parent), m_query(cache), m_labelsQuery(std::move(labelsQuery))
{
    connect(&m_query, &QueryObserver::changed, this, [this] {
        // When the observer holds no label list, the picker shows none rather than keeping the
        // previous repository's labels.
        m_repoLabels = m_query.dataAs<QList<Label>>().value_or(QList<Label>{});
        updateLabels();
    });
}

void CardLabelPicker::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
    updateLabels();
}

void CardLabelPicker::setHomeRepo(const QString &fullName)
{
    const qsizetype slash = fullName.indexOf(QLatin1Char('/'));
    // A name without a slash, or one starting with it, gives slash <= 0. With no query factory the
    // result is the same: the observer is reset and the list emptied. For "owner/repo" the owner
    // is "owner" and the name is "repo".
    if (slash <= 0 || !m_labelsQuery) {
        m_query.reset();
        m_repoLabels.clear();
        updateLabels();
        return;
    }
    const QuerySpec query = m_labelsQuery(fullName.left(slash), fullName.mid(slash + 1));
    // The rows are not rebuilt here; they follow when the observer signals changed.
    m_query.setQuery(query.key, query.loader, query.enabled);
}

void CardLabelPicker::setCard(const std::optional<Card> &card)
{
    m_card = card;
    updateLabels();
}

void CardLabelPicker::toggle()
{
    setOpen(!m_open);
    setFilter(QString());
}

void CardLabelPicker::close()
{
    setOpen(false);
    setFilter(QString());
}

void CardLabelPicker::choose(const QString &labelId)
{
    Q_EMIT chosen(labelId);
}

void CardLabelPicker::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    Q_EMIT openChanged();
}

void CardLabelPicker::updateLabels()
{
    QList<LabelRowData> list;
    for (const Label &l : filterLabels(m_repoLabels, m_filter)) {
        // A label is ticked only when labelAction says Remove, that is, the card carries the id
        // and has an issue node id. Cards without a node id show no ticks at all.
        list << LabelRowData{.id = l.id,
                             .name = l.name,
                             .color = l.color,
                             .onCard = m_card && labelAction(*m_card, l.id) == LabelAction::Remove};
    }
    // A refresh of the card or of the repository's labels that changes nothing redraws nothing.
    if (list == m_labels)
        return;
    m_labels = list;
    Q_EMIT labelsChanged();
}

} // namespace quorvel
