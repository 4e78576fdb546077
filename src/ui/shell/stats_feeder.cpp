#include "stats_feeder.h"

#include "board/board_observers.h"
#include "state/selection_state.h"
#include "ui/stats/stats_view_model.h"

namespace quorvel {

StatsFeeder::StatsFeeder(OpenBoardQueries *board, SelectionState *selection, StatsViewModel *stats,
                         QObject *parent)
    : QObject(parent), m_board(board), m_selection(selection), m_stats(stats)
{
    connect(m_board, &OpenBoardQueries::changed, this, &StatsFeeder::feed);
    connect(m_selection, &SelectionState::changed, this, &StatsFeeder::feed);
    feed();
}

void StatsFeeder::feed()
{
    if (!m_board || !m_selection || !m_stats)
        return;
    const Selection &state = m_selection->state();
    m_board->setProject(state.selectedProject ? std::optional<QString>(state.selectedProject->id)
                                              : std::nullopt);
    const std::optional<ProjectColumns> columns = m_board->columns();
    m_stats->setProjectColumns(columns);
    m_stats->setStatusField(columns ? columns->statusField : std::nullopt);
    m_stats->setCards(m_board->cards());
    m_stats->setBoardTitle(state.selectedProject ? state.selectedProject->title : QString());
    m_stats->setHomeRepo(state.selectedRepo ? state.selectedRepo->value(QLatin1String("full_name")).toString()
                                            : QString());
    m_stats->setShowAllRepos(state.showAllRepos);
    m_stats->setLoading(m_board->columnsState().isLoading() || m_board->itemsState().isLoading());
}

} // namespace quorvel
