// Prepares what the program restores at start for the start-up benchmark: a selected board in
// local storage and "query-cache.json" holding the board list, the board's lanes and N cards, all
// written by the program's own code (selection state, query cache persistence) for one token.
// The folders come from XDG_DATA_HOME and XDG_CONFIG_HOME, as for the program itself.
//
//   board_state_seed <cards> <token>
#include "board/board_queries.h"
#include "board/board_rules.h"
#include "board/query_cache.h"
#include "board/query_clock.h"
#include "board/query_kinds.h"
#include "board/query_persistence.h"
#include "board_bench_data.h"
#include "shell/app_paths.h"
#include "shell/key_value_store.h"
#include "state/local_storage.h"
#include "state/selection_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace quorvel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: board_state_seed <cards> <token>\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const QString token = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(appDataDir());
    QDir().mkpath(appConfigDir());

    const Project project{QStringLiteral("PVT_bench"), QStringLiteral("Bench board"), 1,
                          QStringLiteral("https://github.com/orgs/acme/projects/1"), false};

    // The open board. Without a home repository every card of the board is shown.
    FileLocalStorage storage(FileLocalStorage::defaultPath());
    SelectionState selection(&storage);
    selection.setSelectedProject(project);
    selection.setShowAllRepos(true);

    // The board list, the lanes and the cards, as the loaders would have left them in the cache.
    QRandomGenerator rng(11);
    QJsonArray nodes;
    for (int i = 0; i < count; ++i)
        nodes.append(board_bench::itemNode(rng, i));
    ProjectColumns columns;
    columns.statusField = board_bench::statusField();
    columns.fields = {*columns.statusField};
    BoardList boards;
    boards.viewerLogin = QStringLiteral("me");
    boards.boards.append(Board{project, {}, {}, std::nullopt, QString(), false});

    QueryCache cache(std::make_shared<SystemQueryClock>(), QueryKinds::standard());
    cache.setData(query_keys::projectColumns(project.id), QVariant::fromValue(columns));
    cache.setData(query_keys::projectItems(project.id),
                  QVariant::fromValue(projectItemsToCards(nodes, columns.statusField->id)));

    KeyValueStoreFacility facility(appDataDir());
    QueryCachePersistence persistence(&cache, facility.open(QStringLiteral("query-cache.json")), &storage);
    QEventLoop loop;
    int written = -1;
    QObject::connect(&persistence, &QueryCachePersistence::written, &loop, [&](int entries) {
        written = entries;
        if (entries == 3) // an earlier snapshot may reach the file first
            loop.quit();
    });
    QObject::connect(&persistence, &QueryCachePersistence::writeSkipped, &loop, [&] { loop.quit(); });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);

    // Persisting starts once the (empty) file has been restored; the change after it writes every
    // entry.
    auto restoring = persistence.restoreQueryCache(token);
    auto seeding = restoring.then([&] { cache.setData(query_keys::boards(), QVariant::fromValue(boards)); });
    loop.exec();
    facility.waitForWrites();
    if (written != 3) {
        std::fprintf(stderr, "board_state_seed: the query cache was not written (%d entries)\n", written);
        return 1;
    }
    std::printf("seeded %d cards into %s\n", count, qPrintable(appDataDir()));
    return 0;
}
