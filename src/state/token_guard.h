#pragma once

#include <QString>

namespace quorvel {

// A token shorter than this is too short to spot reliably inside other text.
inline constexpr qsizetype kMinGuardedTokenLength = 8;

// True when the text holds the current token and must therefore not be written to a file.
// Every writer that could carry user text (query cache, change queue) asks this first and
// skips the write, without an error, when it answers true.
[[nodiscard]] bool carriesToken(const QString &text, const QString &token);
// The same for UTF-8 text.
[[nodiscard]] bool carriesToken(const QByteArray &utf8, const QString &token);

} // namespace quorvel
