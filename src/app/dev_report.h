#pragma once

#include <QtGlobal>
#include <functional>

class QQuickWindow;

namespace quorvel {

// Benchmark builds: watches `window` until a frame on screen holds lanes with cards (a visible
// ListView named "cardList" with a visible delegate whose `isCard` is true), then prints one line
// on stdout and calls `done` (which quits):
//   board-frame ms=<since process start> monotonic_ns=<CLOCK_MONOTONIC at the swap>
//   vmhwm_kb=<peak resident memory> vmrss_kb=<resident memory> lanes=<lists shown> cards=<cards in them>
//   items=<items in the window's tree>
// `ms` counts from the kernel's start time of the process (10 ms steps); a launcher that noted
// CLOCK_MONOTONIC before starting the process gets the exact figure from `monotonic_ns`. With
// `itemTypes`, the forty most frequent item types follow on stderr, to see where a scene's weight is.
void reportFirstBoardFrame(QQuickWindow *window, bool itemTypes, std::function<void()> done);

// Benchmark builds: scrolls the longest card list on screen from top to bottom in steps of
// `stepPx` (one step per frame, as a wheel or a flick would), times each frame from the step to
// its swap, then prints one line on stdout and calls `done`:
//   scroll-frames frames=<n> median_ms=<..> p95_ms=<..> max_ms=<..> over_16ms=<frames> cards=<in the list>
void reportScrollFrames(QQuickWindow *window, qreal stepPx, std::function<void()> done);

} // namespace quorvel
