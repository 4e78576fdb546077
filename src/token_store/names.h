#pragma once

#include <QString>

namespace quorvel {

// The keyring service names in use; always the same pair in this build.
struct Names {
    QString localService;  // items that stay on this device: the application identifier
    QString syncedService; // the item shared between the user's devices: maker prefix + ".token"

    [[nodiscard]] static Names current();
};

// The maker's reverse-domain prefix, distinct from the application identifier.
inline constexpr auto kMakerPrefix = "com.mossdeck";

// Keyring accounts of the five items.
inline constexpr auto kTokenAccount = "github_pat";
inline constexpr auto kSyncedMarkerAccount = "github_pat_synced";
inline constexpr auto kSyncOffMarkerAccount = "github_pat_sync_off";
inline constexpr auto kSignedOutMarkerAccount = "github_pat_signed_out";

} // namespace quorvel
