/*
 * Keeps the stats view model fed from the open board's queries and the selection state. Any change
 * of either runs feed. While the stats view is active, feed points the board at the selected
 * project and hands the view model one full StatsInputs snapshot. The view model's requests flow
 * back the other way: a refresh refetches the board's items, and a scope toggle goes straight to
 * SelectionState::setShowAllRepos. All three objects are held by QPointer, so feed and refresh do
 * nothing once any of them has been destroyed.
 */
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
    // Runs once at construction so the view model holds inputs before any signal has fired.
    feed();
}

void StatsFeeder::feed()
{
    // A QPointer turns null when its object is destroyed, which ends feeding without a dangling
    // call.
    if (!m_board || !m_selection || !m_stats)
        return;
    const Selection &state = m_selection->state();
    if (state.activeView != ActiveView::Stats) {
        // The board's queries are let go until the view opens again; the board view keeps its own.
        m_board->setProject(std::nullopt);
        return;
    }
    // The project is set before columns and cards are read, so those reads are for the selected
    // project; with no project selected it is nullopt.
    m_board->setProject(state.selectedProject ? std::optional<QString>(state.selectedProject->id)
                                              : std::nullopt);
    const std::optional<ProjectColumns> columns = m_board->columns();
    StatsInputs inputs;
    inputs.cards = m_board->cards();
    inputs.statusField = columns ? columns->statusField : std::nullopt;
    inputs.boardTitle = state.selectedProject ? state.selectedProject->title : QString();
    inputs.homeRepo =
        state.selectedRepo ? state.selectedRepo->value(QLatin1String("full_name")).toString() : QString();
    inputs.showAllRepos = state.showAllRepos;
    // The view counts as loading while either the fields or the items query is still loading.
    inputs.loading = m_board->columnsState().isLoading() || m_board->itemsState().isLoading();
    m_stats->setInputs(inputs);
}

QCoro::Task<> StatsFeeder::refresh()
{
    // Without a board or an open project there is nothing to refetch.
    if (!m_board || !m_board->projectId())
        co_return;
    // A failed fetch shows as the entry's error; the cards already shown stay.
    QCoro::Task<> refetching = m_board->itemsObserver()->refetch();
    co_await refetching;
}

} // namespace quorvel
