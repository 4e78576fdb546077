#pragma once

#include "demo/demo_database.h"

#include <QtGlobal>

namespace quorvel {

inline constexpr qint64 kHourMs = 3600000;
inline constexpr qint64 kDayMs = 86400000;

// The fresh demo: a small café's website relaunch and its ordering app. Only the times depend
// on `now` (ms since the epoch), so the demo always looks recently active.
[[nodiscard]] DemoDatabase buildDemoDatabase(qint64 now);
// The same, built at the current time.
[[nodiscard]] DemoDatabase buildDemoDatabase();

} // namespace quorvel
