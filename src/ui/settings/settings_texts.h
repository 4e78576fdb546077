#pragma once

#include <QString>

// The sign-out and sync texts that depend on a count or a device.
namespace quorvel {

// "1 change hasn't synced to GitHub yet. Signing out deletes it." or the plural form.
[[nodiscard]] QString unsyncedChangesText(int count);
// The description of "Sign out on all devices?", with the unsynced changes when there are any.
[[nodiscard]] QString signOutEverywhereDescription(int count);
// What the sync switch says under itself.
[[nodiscard]] QString syncStateText(bool enabled, const QString &deviceName);
// The notice after turning sync on while the iCloud Keychain could not take the token.
[[nodiscard]] QString syncUnavailableNotice();

} // namespace quorvel
