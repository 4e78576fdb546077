#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace quorvel {

class OpenBoardQueries;
class SelectionState;
class StatsViewModel;

// Feeds the stats view from the open board's queries and the selection: the cards as GitHub has
// them, the Status field, the board's title, its home repository and the repository scope. Only
// while the stats view is the one shown: the figures go over every card of the board, which on a
// large board costs milliseconds for each change, at start and while cards move, for a view
// nobody sees. Carries the view's own actions back: refetching the cards and the scope.
class StatsFeeder : public QObject {
    Q_OBJECT
public:
    StatsFeeder(OpenBoardQueries *board, SelectionState *selection, StatsViewModel *stats,
                QObject *parent = nullptr);

private:
    void feed();
    QCoro::Task<> refresh();

    QPointer<OpenBoardQueries> m_board;
    QPointer<SelectionState> m_selection;
    QPointer<StatsViewModel> m_stats;
};

} // namespace quorvel
