#include "app/dev_report.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace quorvel {

namespace {

qint64 clockNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A "Vm...:" line of /proc/self/status, in kB.
long statusKb(const QByteArray &status, const char *name)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Milliseconds since the kernel started this process (its start time has clock-tick steps).
double msSinceProcessStart(qint64 bootNs)
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The command name may hold spaces; the fields after it start with the third, the state.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const qint64 startTicks = fields.value(22 - 3).toLongLong();
    const double startMs = double(startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    return double(bootNs) / 1e6 - startMs;
}

struct Shown {
    int lanes = 0;
    int cards = 0;
    bool anyCardDrawn = false;
};

// Visible card lists and whether one of them has a card delegate on screen. Hidden subtrees are
// skipped, and a list's own delegates are not walked further than one level.
void collect(QQuickItem *item, Shown &shown)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == QLatin1String("cardList")) {
        ++shown.lanes;
        shown.cards += item->property("count").toInt();
        if (auto *content = item->property("contentItem").value<QQuickItem *>()) {
            for (QQuickItem *child : content->childItems()) {
                if (child->isVisible() && child->property("isCard").toBool()) {
                    shown.anyCardDrawn = true;
                    break;
                }
            }
        }
        return;
    }
    for (QQuickItem *child : item->childItems())
        collect(child, shown);
}

// Every item of the tree, shown or not; with `types`, how many of each type (a QML document's
// type is named after its file).
int countItems(QQuickItem *item, QHash<QString, int> *types)
{
    if (types) {
        QString name = QString::fromLatin1(item->metaObject()->className());
        for (const QLatin1String suffix : {QLatin1String("_QMLTYPE_"), QLatin1String("_QML_")}) {
            if (const qsizetype at = name.indexOf(suffix); at > 0)
                name.truncate(at);
        }
        ++(*types)[name];
    }
    int count = 1;
    for (QQuickItem *child : item->childItems())
        count += countItems(child, types);
    return count;
}

// Watches one window's frames. The state moves 0 -> 1 when the GUI thread has laid out a scene
// with cards (just before that frame is synchronised), 1 -> 2 when that scene reaches the
// renderer, and 2 -> 3 at the swap that shows it. A frame already in flight when the cards
// appeared cannot pass for theirs, whichever render loop is in use.
class BoardFrameReporter : public QObject {
public:
    BoardFrameReporter(QQuickWindow *window, bool itemTypes, std::function<void()> done)
        : QObject(window), m_window(window), m_itemTypes(itemTypes), m_done(std::move(done))
    {
        connect(window, &QQuickWindow::afterAnimating, this, [this] { checkScene(); });
        connect(
            window, &QQuickWindow::beforeSynchronizing, this,
            [this] {
                int expected = 1;
                m_stage.compare_exchange_strong(expected, 2);
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this, [this] { swapped(); }, Qt::DirectConnection);
    }

private:
    void checkScene()
    {
        if (m_stage.load() != 0)
            return;
        Shown shown;
        collect(m_window->contentItem(), shown);
        if (!shown.anyCardDrawn)
            return;
        m_shown = shown;
        m_stage.store(1);
    }

    // May run on the render thread: take the figures here, print on the GUI thread.
    void swapped()
    {
        int expected = 2;
        if (!m_stage.compare_exchange_strong(expected, 3))
            return;
        const qint64 monotonicNs = clockNs(CLOCK_MONOTONIC);
        const double ms = msSinceProcessStart(clockNs(CLOCK_BOOTTIME));
        QFile file(QStringLiteral("/proc/self/status"));
        const QByteArray status = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const long hwm = statusKb(status, "VmHWM:");
        const long rss = statusKb(status, "VmRSS:");
        QMetaObject::invokeMethod(
            this,
            [this, ms, monotonicNs, hwm, rss] {
                QHash<QString, int> types;
                const int items = countItems(m_window->contentItem(), m_itemTypes ? &types : nullptr);
                std::printf(
                    "board-frame ms=%.0f monotonic_ns=%lld vmhwm_kb=%ld vmrss_kb=%ld lanes=%d cards=%d "
                    "items=%d\n",
                    ms, static_cast<long long>(monotonicNs), hwm, rss, m_shown.lanes, m_shown.cards, items);
                std::fflush(stdout);
                printTypes(types);
                if (m_done)
                    m_done();
            },
            Qt::QueuedConnection);
    }

    // The most frequent item types, on stderr.
    static void printTypes(const QHash<QString, int> &types)
    {
        QList<std::pair<int, QString>> sorted;
        for (auto it = types.begin(); it != types.end(); ++it)
            sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        for (const auto &[count, name] : sorted.mid(0, 40))
            std::fprintf(stderr, "board-frame items: %6d %s\n", count, qPrintable(name));
    }

    QQuickWindow *m_window;
    bool m_itemTypes;
    std::function<void()> m_done;
    std::atomic<int> m_stage{0};
    Shown m_shown; // written before stage 1, read after stage 3
};

// Steps a card list down one frame at a time and times each frame.
class ScrollFrameReporter : public QObject {
public:
    ScrollFrameReporter(QQuickWindow *window, QQuickItem *list, qreal stepPx, std::function<void()> done)
        : QObject(window), m_window(window), m_list(list), m_step(stepPx), m_done(std::move(done))
    {
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (m_stepAt.load() == 0)
                    return;
                const qint64 took = clockNs(CLOCK_MONOTONIC) - m_stepAt.exchange(0);
                QMetaObject::invokeMethod(
                    this, [this, took] { frameDone(took); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        QMetaObject::invokeMethod(
            this, [this] { step(); }, Qt::QueuedConnection);
    }

private:
    void step()
    {
        const qreal end = m_list->property("contentHeight").toReal() - m_list->height();
        const qreal y = m_list->property("contentY").toReal();
        if (y >= end || m_frames.size() >= 2000) {
            finish();
            return;
        }
        m_stepAt.store(clockNs(CLOCK_MONOTONIC));
        m_list->setProperty("contentY", std::min(end, y + m_step));
        m_window->update();
    }

    void frameDone(qint64 ns)
    {
        m_frames.append(double(ns) / 1e6);
        step();
    }

    void finish()
    {
        QList<double> sorted = m_frames;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&sorted](double share) {
            return sorted.isEmpty()
                       ? 0.0
                       : sorted.at(std::min(sorted.size() - 1, qsizetype(share * sorted.size())));
        };
        const auto over = std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > 16.7; });
        std::printf(
            "scroll-frames frames=%lld median_ms=%.2f p95_ms=%.2f max_ms=%.2f over_16ms=%lld cards=%d\n",
            static_cast<long long>(sorted.size()), at(0.5), at(0.95), sorted.isEmpty() ? 0.0 : sorted.last(),
            static_cast<long long>(over), m_list->property("count").toInt());
        std::fflush(stdout);
        if (m_done)
            m_done();
    }

    QQuickWindow *m_window;
    QPointer<QQuickItem> m_list;
    qreal m_step;
    std::function<void()> m_done;
    std::atomic<qint64> m_stepAt{0};
    QList<double> m_frames;
};

QQuickItem *longestCardList(QQuickItem *item)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == QLatin1String("cardList"))
        return item;
    QQuickItem *best = nullptr;
    for (QQuickItem *child : item->childItems()) {
        QQuickItem *found = longestCardList(child);
        if (found && (!best || found->property("count").toInt() > best->property("count").toInt()))
            best = found;
    }
    return best;
}

} // namespace

void reportScrollFrames(QQuickWindow *window, qreal stepPx, std::function<void()> done)
{
    QQuickItem *list = window ? longestCardList(window->contentItem()) : nullptr;
    if (!list) {
        std::printf("scroll-frames frames=0 median_ms=0 p95_ms=0 max_ms=0 over_16ms=0 cards=0\n");
        std::fflush(stdout);
        if (done)
            done();
        return;
    }
    new ScrollFrameReporter(window, list, stepPx, std::move(done));
}

void reportFirstBoardFrame(QQuickWindow *window, bool itemTypes, std::function<void()> done)
{
    if (window)
        new BoardFrameReporter(window, itemTypes, std::move(done));
}

} // namespace quorvel
