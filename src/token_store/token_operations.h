#pragma once

#include "token_store/stores.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The native token operations: each a fixed sequence of keyring reads and writes over the five
// stores. A refusal is thrown as CommandError (shell/token_commands.h) with the user's text.
namespace quorvel::token_store {

// What get_token_sync answers.
struct TokenSyncInfo {
    bool supported = false;
    bool enabled = true;
    [[nodiscard]] QJsonObject toJson() const;
};

// What find_synced_token answers; status is "off", "found", "empty" or "unavailable".
struct SyncedTokenLookup {
    QString status;
    std::optional<QString> token;  // only with "found"
    std::optional<QString> detail; // only with "unavailable": the keyring's message
    [[nodiscard]] QJsonObject toJson() const;
    bool operator==(const SyncedTokenLookup &) const = default;
};

// A marker counts as set only when it reads exactly "1"; anything else, or a failed read, is not set.
[[nodiscard]] bool markerSet(SecretStore &marker);

[[nodiscard]] std::optional<QString> load(Stores &s);
[[nodiscard]] std::optional<QString> load_synced(Stores &s);
void save(Stores &s, const QString &token);
[[nodiscard]] bool set_sync(Stores &s, bool enabled);
[[nodiscard]] SyncedTokenLookup find_synced(Stores &s);
void sign_out_here(Stores &s);
void sign_out_everywhere(Stores &s);
void sign_out_device_only(Stores &s);
[[nodiscard]] TokenSyncInfo token_sync_info(Stores &s);

} // namespace quorvel::token_store
