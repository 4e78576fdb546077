#pragma once

#include <QString>

namespace quorvel {

// Names a token's own data (its change queue, its cached boards) without writing the token:
// the first 6 bytes of the SHA-256 of its UTF-8 bytes as 12 lower-case hex digits, or "nohash"
// when no digest can be made.
[[nodiscard]] QString tokenFingerprint(const QString &token);

} // namespace quorvel
