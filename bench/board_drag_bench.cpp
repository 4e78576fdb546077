// Measures the board view-model while a card is dragged over the lanes of a board of 1000 and of
// 5000 cards: each time the pointer enters another lane, the preview moves the card and the card
// pipeline and the lane models are recomputed on the GUI thread. The QML views are not attached:
// the figures are the view-model's share of a drag frame.
#include "board/board_queries.h"
#include "board/board_rules.h"
#include "board/query_cache.h"
#include "board/query_clock.h"
#include "board_bench_data.h"
#include "state/local_storage.h"
#include "state/selection_state.h"
#include "ui/board/board_view_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace quorvel;

namespace {

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
};

template <typename F> Sample timed(F &&work)
{
    QElapsedTimer timer;
    const double cpu = threadCpuMs();
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double maximum(const std::vector<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

void dragFigures(int count, const QString &search)
{
    const Project project{QStringLiteral("PVT_drag"), QStringLiteral("Drag board"), 1, QString(), false};
    QRandomGenerator rng(5);
    QJsonArray nodes;
    for (int i = 0; i < count; ++i)
        nodes.append(board_bench::itemNode(rng, i));
    ProjectColumns columns;
    columns.statusField = board_bench::statusField();
    columns.fields = {*columns.statusField};
    const CardList cards = projectItemsToCards(nodes, columns.statusField->id);

    // Fresh entries: the view-model shows them without fetching anything.
    QueryCache cache(std::make_shared<SystemQueryClock>());
    cache.setData(query_keys::projectColumns(project.id), QVariant::fromValue(columns));
    cache.setData(query_keys::projectItems(project.id), QVariant::fromValue(cards));
    MemoryLocalStorage storage;
    SelectionState selection(&storage);
    selection.setShowAllRepos(true);
    selection.setSelectedProject(project);

    BoardViewDeps deps;
    deps.cache = &cache;
    deps.selection = &selection;
    deps.nowMs = [] { return *parseIsoTime(QStringLiteral("2024-05-30T00:00:00Z")); };
    deps.frameMs = 0; // every lane change applies at once; the timer is drained between moves
    BoardViewModel model(deps);
    model.setSearchText(search);
    if (model.screen() != BoardViewModel::Screen::Board) {
        std::printf("drag %d cards: the board did not show (screen %d)\n", count, int(model.screen()));
        return;
    }

    // A card the search leaves on screen, from the first lane.
    const auto dragged = std::find_if(cards.begin(), cards.end(), [&search](const Card &c) {
        return c.statusOptionId == board_bench::kOptions[0] && c.title.contains(search, Qt::CaseInsensitive);
    });
    const QStringList lanes{board_bench::kOptions[1], board_bench::kOptions[2], board_bench::kOptions[0]};
    std::vector<double> startWall, overWall, overCpu, cancelWall;
    for (int round = 0; round < 20; ++round) {
        startWall.push_back(timed([&] { model.drag()->startDrag(dragged->itemId); }).wallMs);
        for (int step = 0; step < 15; ++step) {
            const DropTarget target{DropTarget::Kind::Lane, lanes[step % lanes.size()], QRectF()};
            const Sample s = timed([&] { model.drag()->dragOver(target); });
            overWall.push_back(s.wallMs);
            overCpu.push_back(s.cpuMs);
            QCoreApplication::processEvents(); // the per-frame timer runs out between moves
        }
        cancelWall.push_back(timed([&] { model.drag()->cancelDrag(); }).wallMs);
        QCoreApplication::processEvents();
    }
    std::printf("drag over lanes, %4d cards, %-16s start drag median %6.2f ms | lane change median %6.2f ms "
                "(cpu %6.2f, max %6.2f) | cancel median %6.2f ms\n",
                count,
                search.isEmpty() ? "no search:" : qPrintable(QStringLiteral("search \"%1\":").arg(search)),
                median(startWall), median(overWall), median(overCpu), maximum(overWall), median(cancelWall));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const int count : {1000, 5000}) {
        dragFigures(count, QString());
        dragFigures(count, QStringLiteral("login"));
    }
    return 0;
}
