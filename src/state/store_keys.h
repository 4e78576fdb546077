#pragma once

#include <QString>

// Every store file and local storage key the program uses, in one place, so that no two
// features ever pick the same name.
namespace quorvel::store_keys {

// Store files in the data folder and their keys. Every value is a JSON text (JSON inside JSON),
// except the legacy token in "config.json".
inline constexpr auto kQueryCacheFile = "query-cache.json";
inline constexpr auto kQueryCacheKey = "mossdeck:query-cache";
inline constexpr auto kOfflineQueueFile = "offline-queue.json";
inline constexpr auto kQueuePrefix = "queue:"; // followed by the token's fingerprint
inline constexpr auto kDemoBoardFile = "demo-board.json";
inline constexpr auto kDemoDbKey = "demo:db";
inline constexpr auto kUiStateFile = "ui-state.json";
inline constexpr auto kSelectionKey = "app:selection"; // also the local storage key
// Read only: an older build kept the token here in the clear; it is moved into the keyring.
inline constexpr auto kConfigFile = "config.json";
inline constexpr auto kLegacyTokenKey = "github_pat";

// Local storage keys (values are texts).
inline constexpr auto kLegacyShowAllReposKey = "ui:board:show-all-repos"; // read once, never written
inline constexpr auto kSidebarBoardsOpenKey = "ui:sidebar:boards:open";
inline constexpr auto kSidebarLabelsExpandedKey = "ui:sidebar:labels:expanded";
inline constexpr auto kSidebarCollapsedKey = "ui:sidebar:collapsed";
inline constexpr auto kUpdateAndroidKey = "update:android";
inline constexpr auto kLegacyQueryCacheLocalKey = "mossdeck:query-cache"; // only ever removed

// The change queue of one token: "queue:" followed by its fingerprint, never the token itself.
[[nodiscard]] QString queueKey(const QString &token);
// The boards one token opened by their address (local storage): "boards:by-address:" followed by
// the token's fingerprint.
[[nodiscard]] QString rememberedBoardsKey(const QString &token);
// Legacy per-lane collapsed flag: "ui:column:<lane id>:collapsed"; read only, never written.
[[nodiscard]] QString legacyColumnCollapsedKey(const QString &laneId);

} // namespace quorvel::store_keys
