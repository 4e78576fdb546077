#include "start_heap.h"

#include <cstdlib>
#include <utility>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define QUORVEL_START_HEAP 1
#endif

namespace quorvel {

namespace {

#ifdef QUORVEL_START_HEAP
// What the start makes fits in this; past it the heap grows as usual.
constexpr int kStartPad = 64 << 20;
// Large blocks (a board's card list, the stored boards' text) come from the heap too, not each
// from a mapping of its own, so they land in the large pages and are used again once freed.
constexpr int kStartMmapThreshold = 32 << 20;
constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
// The C library's documented defaults.
constexpr int kUsualPad = 128 << 10;
constexpr int kUsualThreshold = 128 << 10;
// Whether the start's settings hold; the start ends on a timer or at the quit, whichever is first.
bool startHeapHolds = false;
#endif

} // namespace

std::pair<std::uintptr_t, std::uintptr_t> wholeLargePages(std::uintptr_t from, std::uintptr_t to,
                                                          std::uintptr_t page)
{
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t last = to & ~(page - 1);
    if (first < from || last <= first)
        return {0, 0};
    return {first, last};
}

void prepareStartHeap()
{
#ifdef QUORVEL_START_HEAP
    // The GUI thread's heap only. Sharing it with the other threads (M_ARENA_MAX 1) took another
    // tenth off a one-board start, but a large cache is read by one thread per core, and on one
    // heap they wait for each other: that restore took a third longer.
    startHeapHolds = true;
    mallopt(M_TRIM_THRESHOLD, 2 * kStartPad);
    mallopt(M_MMAP_THRESHOLD, kStartMmapThreshold);
    mallopt(M_TOP_PAD, kStartPad);
    // One block grows the heap by the pad at once; what it spans is then offered large pages.
    // Nothing is touched here: pages still come only as they are used.
    auto *before = static_cast<char *>(sbrk(0));
    void *volatile grow = std::malloc(std::size_t(1) << 20);
    std::free(grow);
    auto *after = static_cast<char *>(sbrk(0));
    if (before == reinterpret_cast<char *>(-1) || after <= before)
        return;
    const auto [first, last] = wholeLargePages(reinterpret_cast<std::uintptr_t>(before),
                                               reinterpret_cast<std::uintptr_t>(after), kLargePage);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#endif
}

void endStartHeap()
{
#ifdef QUORVEL_START_HEAP
    if (!std::exchange(startHeapHolds, false))
        return;
    // Free memory goes back to the system again as usual; the pages already made large stay so.
    mallopt(M_TOP_PAD, kUsualPad);
    mallopt(M_MMAP_THRESHOLD, kUsualThreshold);
    mallopt(M_TRIM_THRESHOLD, kUsualThreshold);
    malloc_trim(0);
#endif
}

} // namespace quorvel
