// Measures the card side of a board: mapping 5000 GitHub items (100 pages of 50) to cards, and
// the card pipeline the board view runs on every keystroke of the search field.
#include "board/board_rules.h"
#include "board_bench_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace quorvel;

namespace {

// Wall time suffers when other work shares the machine; the thread's own CPU time is the figure
// that the work itself costs.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Figures {
    double median = 0;
    double max = 0;
    double cpuMedian = 0;
    double cpuMin = 0;
};

template <typename F> Figures measure(int runs, F &&work)
{
    std::vector<double> ms, cpu;
    ms.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms[ms.size() / 2], ms.back(), cpu[cpu.size() / 2], cpu.front()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QRandomGenerator rng(42);

    // 100 pages of 50 items, as GitHub's answer texts.
    std::vector<QByteArray> pages;
    for (int p = 0; p < 100; ++p) {
        QJsonArray nodes;
        for (int i = 0; i < 50; ++i)
            nodes.append(board_bench::itemNode(rng, p * 50 + i));
        pages.push_back(
            QJsonDocument(QJsonObject{{QStringLiteral("nodes"), nodes}}).toJson(QJsonDocument::Compact));
    }
    qint64 bytes = 0;
    for (const auto &page : pages)
        bytes += page.size();

    QJsonArray items;
    const Figures parse = measure(5, [&] {
        items = QJsonArray();
        for (const auto &page : pages) {
            const QJsonArray nodes =
                QJsonDocument::fromJson(page).object().value(QLatin1String("nodes")).toArray();
            for (const QJsonValue &node : nodes)
                items.append(node);
        }
    });
    CardList cards;
    const Figures mapping =
        measure(10, [&] { cards = projectItemsToCards(items, QStringLiteral("F_status")); });

    std::printf("items: %lld (%.1f MiB of answer text in 100 pages)\n", qlonglong(cards.size()),
                double(bytes) / (1024.0 * 1024.0));
    std::printf("parse 100 pages:         median %7.2f ms  max %7.2f ms  cpu %7.2f ms\n", parse.median,
                parse.max, parse.cpuMedian);
    std::printf("map 5000 items to cards: median %7.2f ms  max %7.2f ms  cpu %7.2f ms\n", mapping.median,
                mapping.max, mapping.cpuMedian);

    BoardViewInput input;
    input.cards = cards;
    input.statusField = board_bench::statusField();
    input.homeRepo = QStringLiteral("acme/web");
    input.nowMs = *parseIsoTime(QStringLiteral("2024-05-30T00:00:00Z"));
    input.viewerLogin = QStringLiteral("cy");
    const struct {
        const char *name;
        bool showAll;
        QStringList labels;
        QString search;
    } cases[] = {
        {"show all, no search", true, {}, QString()},
        {"home repo, no search", false, {}, QString()},
        {"show all, search \"login\"", true, {}, QStringLiteral("login")},
        {"show all, search \"#12 bug\"", true, {}, QStringLiteral("#12 bug")},
        {"show all, search \"crash sync ui\"", true, {}, QStringLiteral("crash sync ui")},
        {"home repo, label \"bug\", search \"l\"", false, {QStringLiteral("bug")}, QStringLiteral("l")},
        // GitHub's filter syntax, five terms that most cards pass, so every term runs on them.
        {"show all, filter is:issue -label:wontfix assignee:@me updated:>2024-05-01 crash",
         true,
         {},
         QStringLiteral("is:issue -label:wontfix assignee:@me updated:>2024-05-01 crash")},
        {"show all, filter label:bug,ui status:doing repo:acme/web -is:draft sync",
         true,
         {},
         QStringLiteral("label:bug,ui status:doing repo:acme/web -is:draft sync")},
    };
    for (const auto &c : cases) {
        input.showAllRepos = c.showAll;
        input.activeLabels = c.labels;
        input.searchText = c.search;
        int shown = 0;
        const Figures f = measure(500, [&] {
            const BoardView view = buildBoardView(input);
            shown = 0;
            for (const Lane &lane : view.lanes)
                shown += int(lane.cards.size());
        });
        std::printf(
            "pipeline 5000 cards, %-38s wall median %6.2f max %6.2f | cpu median %5.2f min %5.2f ms "
            "(%d shown)\n",
            c.name, f.median, f.max, f.cpuMedian, f.cpuMin, shown);
    }
    return 0;
}
