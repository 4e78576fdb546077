#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quorvel {

// "14:05" for a moment of today, else "3 Mar, 14:05" (day and month in the locale's order).
// Hours and minutes always have two digits.
[[nodiscard]] QString clockTime(const QDateTime &moment, const QDateTime &now,
                                const QLocale &locale = QLocale());

// "just now", "12 min ago", "3 h ago", "1 day ago", "4 days ago" from whole minutes elapsed.
[[nodiscard]] QString ageText(qint64 minutes);
// The age text of a moment, seen from now.
[[nodiscard]] QString ageText(const QDateTime &moment, const QDateTime &now);

} // namespace quorvel
