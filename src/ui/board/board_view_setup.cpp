#include "ui/board/board_view_setup.h"

#include "board/board_queries.h"
#include "changes/board_mutations.h"
#include "state/selection_state.h"
#include "ui/board/board_view_model.h"

#include <QPointer>

namespace quorvel {

BoardViewModel *createBoardView(QueryCache *cache, SelectionState *selection, ChangeQueue *queue,
                                ConnectivityMonitor *monitor, RefreshGate *gate, GitHubTransport *transport,
                                BoardMutations *mutations, QObject *parent)
{
    BoardViewDeps deps;
    deps.cache = cache;
    deps.selection = selection;
    deps.queue = queue;
    deps.monitor = monitor;
    deps.gate = gate;
    deps.mutations = mutations;
    QPointer<SelectionState> sel(selection);
    deps.token = [sel] { return sel ? sel->patText() : QString(); };
    // The same loaders as every other reader of the board; the cards' one is made when it runs,
    // so it reads the Status field of the lanes that have loaded by then.
    const BoardQueries queries(transport, deps.token);
    deps.columnsLoader = [queries](QString projectId) { return queries.projectColumns(projectId).loader; };
    QPointer<QueryCache> guardedCache(cache);
    deps.viewerLogin = [guardedCache] {
        const auto list = guardedCache ? guardedCache->dataAs<BoardList>(query_keys::boards()) : std::nullopt;
        return list ? list->viewerLogin : QString();
    };
    deps.itemsLoader = [queries, guardedCache](QString projectId) {
        return QueryLoader([queries, guardedCache, projectId] {
            std::optional<ProjectColumns> columns;
            if (guardedCache)
                columns = guardedCache->dataAs<ProjectColumns>(query_keys::projectColumns(projectId));
            return queries.projectItems(projectId, columns).loader();
        });
    };
    return new BoardViewModel(std::move(deps), parent);
}

} // namespace quorvel
