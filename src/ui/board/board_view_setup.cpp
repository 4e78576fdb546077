#include "ui/board/board_view_setup.h"

#include "board/board_rules.h"
#include "changes/board_mutations.h"
#include "changes/sync_api.h"
#include "github/graphql_operations.h"
#include "state/selection_state.h"
#include "ui/board/board_view_model.h"

#include <QPointer>

namespace quorvel {

namespace {

QCoro::Task<QVariant> loadColumns(GitHubTransport *transport, QString projectId, QString token)
{
    QCoro::Task<ProjectFieldsAnswer> fetching = fetchProjectColumns(transport, projectId, token);
    const ProjectFieldsAnswer answer = co_await fetching;
    const ProjectColumns columns = projectColumnsFromAnswer(answer.fields, answer.statusField);
    co_return QVariant::fromValue(columns);
}

QCoro::Task<QVariant> loadItems(GitHubTransport *transport, QString projectId, QString token, QString fieldId)
{
    QCoro::Task<QJsonArray> fetching = fetchAllProjectItems(transport, projectId, token);
    const QJsonArray items = co_await fetching;
    const CardList cards = projectItemsToCards(items, fieldId);
    co_return QVariant::fromValue(cards);
}

} // namespace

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
    deps.columnsLoader = [transport, token = deps.token](QString projectId) {
        return QueryLoader(
            [transport, token, projectId] { return loadColumns(transport, projectId, token()); });
    };
    QPointer<QueryCache> guardedCache(cache);
    deps.itemsLoader = [transport, token = deps.token, guardedCache](QString projectId) {
        return QueryLoader([transport, token, guardedCache, projectId] {
            QString fieldId;
            if (guardedCache) {
                const auto columns = guardedCache->dataAs<ProjectColumns>(projectColumnsKey(projectId));
                if (columns && columns->statusField)
                    fieldId = columns->statusField->id;
            }
            return loadItems(transport, projectId, token(), fieldId);
        });
    };
    return new BoardViewModel(std::move(deps), parent);
}

} // namespace quorvel
