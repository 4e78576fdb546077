#include "stats_feeder.h"

#include "board/board_observers.h"
#include "state/selection.h"
#include "state/selection_state.h"
#include "ui/stats/stats_view_model.h"

namespace quorvel {

StatsFeeder::StatsFeeder(OpenBoardQueries *board, SelectionState *selection, StatsViewModel *stats,
                         QObject *parent)
    : QObject(parent), m_board(board), m_selection(selection), m_stats(stats)
{
    connect(m_board, &OpenBoardQueries::changed, this, &StatsFeeder::feed);
    connect(m_selection, &SelectionState::changed, this, &StatsFeeder::feed);
    connect(m_stats, &StatsViewModel::refreshRequested, this, &StatsFeeder::refresh);
    connect(m_stats, &StatsViewModel::showAllReposRequested, m_selection, &SelectionState::setShowAllRepos);
    feed();
}

void StatsFeeder::feed()
{
    if (!m_board || !m_selection || !m_stats)
        return;
    const Selection &state = m_selection->state();
    if (state.activeView != QLatin1String(kStatsView)) {
        // The board's queries are let go until the view opens again; the board view keeps its own.
        m_board->setProject(std::nullopt);
        return;
    }
    m_board->setProject(state.selectedProject ? std::optional<QString>(state.selectedProject->id)
                                              : std::nullopt);
    const std::optional<ProjectColumns> columns = m_board->columns();
    m_stats->setProjectColumns(columns);
    m_stats->setCards(m_board->cards());
    m_stats->setBoardTitle(state.selectedProject ? state.selectedProject->title : QString());
    m_stats->setHomeRepo(state.selectedRepo ? state.selectedRepo->value(QLatin1String("full_name")).toString()
                                            : QString());
    m_stats->setShowAllRepos(state.showAllRepos);
    m_stats->setLoading(m_board->columnsState().isLoading() || m_board->itemsState().isLoading());
}

QCoro::Task<> StatsFeeder::refresh()
{
    if (!m_board || !m_board->projectId())
        co_return;
    // A failed fetch shows as the entry's error; the cards already shown stay.
    QCoro::Task<> refetching = m_board->itemsObserver()->refetch();
    co_await refetching;
}

} // namespace quorvel
