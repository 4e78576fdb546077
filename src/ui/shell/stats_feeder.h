#pragma once

#include <QObject>
#include <QPointer>

namespace quorvel {

class OpenBoardQueries;
class SelectionState;
class StatsViewModel;

// Feeds the stats view from the open board's queries and the selection: the cards as GitHub has
// them, the Status field, the board's title, its home repository and the repository scope.
class StatsFeeder : public QObject {
    Q_OBJECT
public:
    StatsFeeder(OpenBoardQueries *board, SelectionState *selection, StatsViewModel *stats,
                QObject *parent = nullptr);

private:
    void feed();

    QPointer<OpenBoardQueries> m_board;
    QPointer<SelectionState> m_selection;
    QPointer<StatsViewModel> m_stats;
};

} // namespace quorvel
