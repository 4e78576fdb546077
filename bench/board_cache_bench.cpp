// Measures "query-cache.json" at its size limit: writing a 25 MiB cache (and how long the GUI
// thread is held meanwhile) and restoring it at the next start.
#include "app/start_heap.h"
#include "board/board_rules.h"
#include "board/query_kinds.h"
#include "board/query_persistence.h"
#include "board_bench_data.h"
#include "shell/key_value_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

using namespace quorvel;

namespace {

const QString kToken = QStringLiteral("ghp_benchmarktoken000000000000000000");

// CPU time of the calling thread: the work the GUI thread itself did, whatever else runs.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// CPU time of every thread of the process: the whole work, wherever it ran.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The GUI thread's longest stretch of work: a 2 ms timer notes how much CPU time the thread itself
// used between two of its ticks. A handler that holds the thread shows as one long window; time
// the machine spent on other programs does not count, so the figure holds on a busy machine too.
class BusyMeter {
public:
    BusyMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_startCpu = m_lastCpu = threadCpuMs();
        m_longest = 0;
        m_timer.start();
    }
    // Longest window, and the whole CPU time since start().
    std::pair<double, double> stop()
    {
        tick();
        m_timer.stop();
        return {m_longest, m_lastCpu - m_startCpu};
    }

private:
    void tick()
    {
        const double now = threadCpuMs();
        m_longest = std::max(m_longest, now - m_lastCpu);
        m_lastCpu = now;
    }
    QTimer m_timer;
    double m_startCpu = 0;
    double m_lastCpu = 0;
    double m_longest = 0;
};

template <typename Task> void runUntilDone(Task &task)
{
    QEventLoop loop;
    bool done = false;
    task.then([&] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
}

// One restore as the program does it at start: the store opened on this thread, then the
// restore into an empty cache; with `startHeap`, in the heap the program starts with.
int restoreOnce(const QString &dir, int round, bool startHeap)
{
    if (startHeap)
        prepareStartHeap();
    BusyMeter meter;
    auto clock = std::make_shared<SystemQueryClock>();
    QElapsedTimer open;
    open.start();
    const double openCpuStart = threadCpuMs();
    KeyValueStoreFacility facility(dir);
    auto store = facility.open(QStringLiteral("query-cache.json"));
    const double openMs = double(open.nsecsElapsed()) / 1e6;
    const double openCpu = threadCpuMs() - openCpuStart;

    QueryCache fresh(clock);
    QueryCachePersistence persistence(&fresh, store, nullptr);
    meter.start();
    QElapsedTimer restore;
    restore.start();
    const double processStart = processCpuMs();
    auto restoring = persistence.restoreQueryCache(kToken);
    runUntilDone(restoring);
    const double restoreMs = double(restore.nsecsElapsed()) / 1e6;

    const auto [gap, restoreGuiCpu] = meter.stop();
    const double restoreCpu = processCpuMs() - processStart;
    int cards = 0;
    for (const QueryKey &key : fresh.keys()) {
        if (const auto list = fresh.dataAs<CardList>(key))
            cards += int(list->size());
    }
    std::printf(
        "restore %d (fresh process%s): %.0f ms from the file to the cache filled; store file opened (read "
        "and parsed on the calling thread) in %.0f ms (cpu %.0f ms), then restore %.0f ms, cpu of all "
        "threads %.0f ms, of the GUI thread %.0f ms (%lld entries, %d "
        "cards); longest GUI thread stretch %.2f ms\n",
        round, startHeap ? ", start heap" : "", openMs + restoreMs, openMs, openCpu, restoreMs, restoreCpu,
        restoreGuiCpu, qlonglong(fresh.keys().size()), cards, gap);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "--restore-once")
        return restoreOnce(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                           argc == 5 && QByteArray(argv[4]) == "--start-heap");
    QTemporaryDir dir;
    QRandomGenerator rng(7);
    auto clock = std::make_shared<SystemQueryClock>();

    double worstGap = 0;
    {
        // 15 boards of 2000 cards and 300 comment threads: about 25 MiB of JSON.
        QueryCache cache(clock);
        BoardList boards;
        boards.viewerLogin = QStringLiteral("me");
        for (int b = 0; b < 15; ++b) {
            QJsonArray nodes;
            for (int i = 0; i < 2000; ++i)
                nodes.append(board_bench::itemNode(rng, i));
            const QString id = QStringLiteral("PVT_%1").arg(b);
            cache.setData(QueryKey{QStringLiteral("project-items"), id},
                          QVariant::fromValue(projectItemsToCards(nodes, QStringLiteral("F_status"))));
            ProjectColumns columns;
            columns.statusField = board_bench::statusField();
            columns.fields = {*columns.statusField};
            cache.setData(QueryKey{QStringLiteral("project-columns"), id}, QVariant::fromValue(columns));
            boards.boards.append(Board{{id, QStringLiteral("Board %1").arg(b), b, QString(), false},
                                       {},
                                       {},
                                       std::nullopt,
                                       QString(),
                                       false});
        }
        for (int t = 0; t < 300; ++t) {
            QJsonArray comments;
            for (int c = 0; c < 4; ++c)
                comments.append(QJsonObject{
                    {QStringLiteral("id"), t * 10 + c},
                    {QStringLiteral("body"), board_bench::sentence(rng, 40)},
                    {QStringLiteral("body_html"),
                     QStringLiteral("<p>") + board_bench::sentence(rng, 40) + QStringLiteral("</p>")},
                    {QStringLiteral("user"), QJsonObject{{QStringLiteral("login"), QStringLiteral("ann")}}}});
            cache.setData(QueryKey{QStringLiteral("issue-comments"), QStringLiteral("acme/web"), t},
                          QVariant(comments));
        }

        BusyMeter meter;
        {
            KeyValueStoreFacility facility(dir.path());
            QueryCachePersistence persistence(&cache, facility.open(QStringLiteral("query-cache.json")),
                                              nullptr);
            auto restoring = persistence.restoreQueryCache(kToken);
            runUntilDone(restoring);

            for (int round = 0; round < 3; ++round) {
                QEventLoop loop;
                int kept = 0;
                QObject::connect(&persistence, &QueryCachePersistence::written, &loop, [&](int entries) {
                    kept = entries;
                    loop.quit();
                });
                meter.start();
                QElapsedTimer total;
                total.start();
                const double processStart = processCpuMs();
                QElapsedTimer event;
                event.start();
                boards.viewerLogin = QStringLiteral("me%1").arg(round);
                cache.setData(QueryKey{QStringLiteral("boards")},
                              QVariant::fromValue(boards)); // a cache event
                const double eventMs = double(event.nsecsElapsed()) / 1e6;
                loop.exec();
                const double totalMs = double(total.nsecsElapsed()) / 1e6;
                const auto [gap, guiCpu] = meter.stop();
                const double writeCpu = processCpuMs() - processStart;
                worstGap = std::max(worstGap, gap);
                std::printf("write %d: %d entries, %.1f MiB; cache event + snapshot on GUI thread %.2f ms; "
                            "written after "
                            "%.0f ms (cpu of all threads %.0f ms); GUI thread CPU over the whole write %.1f "
                            "ms; longest "
                            "GUI thread stretch %.2f ms\n",
                            round + 1, kept,
                            double(QFileInfo(dir.filePath(QStringLiteral("query-cache.json"))).size()) /
                                (1024.0 * 1024.0),
                            eventMs, totalMs, writeCpu, guiCpu, gap);
                QEventLoop pause; // past the 1000 ms throttle
                QTimer::singleShot(1100, &pause, &QEventLoop::quit);
                pause.exec();
            }
            facility.waitForWrites();
        }

    } // the cards of the writes are gone before the next start, and the disk has the file
    ::sync();

    // The next start, five times, each in a fresh process as a real start is: the allocator has
    // no freed pages yet to hand out again, so every page the restore touches is a new one. Then
    // five more in the heap the program sets up for its start (grown ahead, large pages).
    for (const bool startHeap : {false, true}) {
        for (int round = 0; round < 5; ++round) {
            std::fflush(stdout);
            QStringList arguments{QStringLiteral("--restore-once"), dir.path(), QString::number(round + 1)};
            if (startHeap)
                arguments << QStringLiteral("--start-heap");
            QProcess::execute(QCoreApplication::applicationFilePath(), arguments);
        }
    }
    {
        // Where a restore's time goes, step by step (on this thread, CPU time).
        KeyValueStoreFacility facility(dir.path());
        auto store = facility.open(QStringLiteral("query-cache.json"));
        double t = threadCpuMs();
        const QByteArray utf8 = *store->text(QStringLiteral("mossdeck:query-cache"));
        const double textMs = threadCpuMs() - t;
        t = threadCpuMs();
        const QJsonDocument doc = QJsonDocument::fromJson(utf8);
        const double parseMs = threadCpuMs() - t;
        t = threadCpuMs();
        const QueryKinds kinds = QueryKinds::standard();
        int converted = 0;
        for (const QJsonValue &q :
             doc.object()[QLatin1String("clientState")][QLatin1String("queries")].toArray()) {
            const QString kind = q[QLatin1String("queryKey")][0].toString();
            if (kinds.of(kind).isPersistable() &&
                kinds.of(kind).fromJson(q[QLatin1String("state")][QLatin1String("data")]).isValid())
                ++converted;
        }
        const double typedMs = threadCpuMs() - t;
        std::printf("restore steps (cpu): text out of the store %.0f ms, JSON parse %.0f ms, "
                    "typed records for %d entries %.0f ms\n",
                    textMs, parseMs, converted, typedMs);
    }
    std::printf("longest GUI thread stretch over all writes: %.2f ms (thread CPU time)\n", worstGap);
    return 0;
}
