#pragma once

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

} // namespace quorvel
