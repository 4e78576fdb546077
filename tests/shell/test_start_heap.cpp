#include "app/start_heap.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__linux__) && defined(__GLIBC__)
#include <unistd.h>
#endif

using namespace quorvel;

class TestStartHeap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeLargePagesOfASpan_data()
    {
        QTest::addColumn<quint64>("from");
        QTest::addColumn<quint64>("to");
        QTest::addColumn<quint64>("first");
        QTest::addColumn<quint64>("last");
        constexpr quint64 M = 1 << 20;
        QTest::newRow("aligned ends") << 4 * M << 10 * M << 4 * M << 10 * M;
        QTest::newRow("start rounds up, end down") << 3 * M + 5 << 11 * M + 7 << 4 * M << 10 * M;
        QTest::newRow("exactly one page") << 2 * M << 4 * M << 2 * M << 4 * M;
        QTest::newRow("shorter than a page") << 2 * M + 1 << 3 * M << quint64(0) << quint64(0);
        QTest::newRow("crosses a boundary, holds no page") << 3 * M << 5 * M << quint64(0) << quint64(0);
        QTest::newRow("empty span") << 6 * M << 6 * M << quint64(0) << quint64(0);
        QTest::newRow("reversed span") << 8 * M << 2 * M << quint64(0) << quint64(0);
    }
    void wholeLargePagesOfASpan()
    {
        QFETCH(quint64, from);
        QFETCH(quint64, to);
        QFETCH(quint64, first);
        QFETCH(quint64, last);
        const auto span = wholeLargePages(std::uintptr_t(from), std::uintptr_t(to), std::uintptr_t(2) << 20);
        QCOMPARE(quint64(span.first), first);
        QCOMPARE(quint64(span.second), last);
    }

    // During the start a large block comes from the grown heap; after it, the usual settings are
    // back and such a block is mapped on its own again, so the start's memory is not held all day.
    void theStartSettingsHoldUntilTheStartEnds()
    {
#if defined(__linux__) && defined(__GLIBC__)
        // Larger than any hole the test itself may leave in the heap, smaller than the pad.
        constexpr std::size_t kBlock = std::size_t(16) << 20;
        const auto inHeap = [](const void *p) {
            return static_cast<const char *>(p) < static_cast<const char *>(sbrk(0));
        };
        prepareStartHeap();
        void *during = std::malloc(kBlock);
        QVERIFY(during);
        std::memset(during, 0x5a, kBlock);
        QVERIFY(inHeap(during));
        // Other threads, with heaps of their own, allocate soundly meanwhile.
        std::vector<std::thread> threads;
        std::vector<int> sums(4, 0);
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t, &sums] {
                std::vector<std::vector<int>> blocks;
                for (int i = 0; i < 200; ++i)
                    blocks.emplace_back(std::size_t(1000 + i), t + 1);
                for (const auto &b : blocks)
                    sums[t] += b.front();
            });
        }
        for (auto &th : threads)
            th.join();
        for (int t = 0; t < 4; ++t)
            QCOMPARE(sums[t], 200 * (t + 1));
        std::free(during);

        endStartHeap();
        // Larger than the block freed above, which may still be a hole below live memory.
        void *after = std::malloc(kBlock + kBlock / 2);
        QVERIFY(after);
        QVERIFY(!inHeap(after));
        std::free(after);
#else
        QSKIP("the start's heap settings exist on Linux with the GNU C library only");
#endif
    }
};

QTEST_GUILESS_MAIN(TestStartHeap)
#include "test_start_heap.moc"
