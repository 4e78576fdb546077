#include "ui/board/board_search.h"

#include "board/card_filter.h"
#include "ui/board/board_view_model.h"

namespace quorvel {

BoardSearch::BoardSearch(BoardViewModel *board) : QObject(board), m_board(board)
{
    connect(board, &BoardViewModel::searchTextChanged, this, &BoardSearch::readQuery);
    // Who "@me" is may be known only once the board list has loaded.
    connect(board, &BoardViewModel::viewChanged, this, &BoardSearch::readQuery);
}

void BoardSearch::readQuery()
{
    const CardFilter filter = parseCardFilter(m_board->searchText(), {m_board->viewerLogin(), 0});
    const QString text = filter.notUnderstood.isEmpty()
                             ? QString()
                             : tr("Not understood: %1").arg(filter.notUnderstood.join(QLatin1String(", ")));
    if (text == m_notUnderstood)
        return;
    m_notUnderstood = text;
    Q_EMIT notUnderstoodChanged();
}

QStringList BoardSearch::suggestions() const
{
    QStringList out;
    out.reserve(m_suggestions.size());
    for (const FilterSuggestion &s : m_suggestions)
        out.append(s.text);
    return out;
}

void BoardSearch::complete(const QString &text, int cursor)
{
    QStringList lanes;
    LaneListModel *model = m_board->lanes();
    for (int i = 0; i < model->count(); ++i)
        if (!model->row(i).noStatus)
            lanes.append(model->row(i).column.name);
    // The board's cards are shared, not copied, while they stay the same: the values are read
    // again only when the cards or the lanes changed, not on every keystroke.
    const CardList cards = m_board->displayedCards();
    if (!m_words || cards.constData() != m_wordsCards.constData() || cards.size() != m_wordsCards.size() ||
        lanes != m_wordsLanes) {
        m_words = filterVocabulary(cards, lanes);
        m_wordsCards = cards;
        m_wordsLanes = lanes;
    }
    const QList<FilterSuggestion> next = completeFilter(text, cursor, *m_words);
    if (next == m_suggestions)
        return;
    m_suggestions = next;
    Q_EMIT suggestionsChanged();
}

int BoardSearch::take(int index)
{
    if (index < 0 || index >= m_suggestions.size())
        return int(m_board->searchText().size());
    const FilterSuggestion chosen = m_suggestions.at(index);
    m_board->setSearchText(chosen.query);
    // A filter name goes on to its values at once; a value closes the list.
    if (chosen.text.endsWith(QLatin1Char(':')))
        complete(chosen.query, int(chosen.cursor));
    else
        dismiss();
    return int(chosen.cursor);
}

void BoardSearch::dismiss()
{
    if (m_suggestions.isEmpty())
        return;
    m_suggestions.clear();
    Q_EMIT suggestionsChanged();
}

} // namespace quorvel
