#pragma once

#include <QString>

namespace quorvel {

inline constexpr auto kAppId = "com.mossdeck.app";
inline constexpr auto kProductName = "Quorvel";
inline constexpr auto kVersion = "1.0.1";

// Per-user data folder ($XDG_DATA_HOME/com.mossdeck.app): the store files.
[[nodiscard]] QString appDataDir();
// Per-user configuration folder ($XDG_CONFIG_HOME/com.mossdeck.app): window state, local storage.
[[nodiscard]] QString appConfigDir();

} // namespace quorvel
