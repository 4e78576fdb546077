#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace quorvel {

class KeyValueStoreFacility;

// "config.json" of older builds, read only for the token they kept there in the clear.

// The non-empty token under "github_pat", or nothing (also when the file cannot be read).
QCoro::Task<std::optional<QString>> readLegacyToken(KeyValueStoreFacility *facility);
// Deletes "github_pat" and saves, when the key is there; true when nothing is left behind.
QCoro::Task<bool> removeLegacyToken(KeyValueStoreFacility *facility);

} // namespace quorvel
