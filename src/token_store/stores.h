#pragma once

#include "token_store/names.h"
#include "token_store/secret_store.h"

#include <functional>
#include <memory>

namespace quorvel {

// The five keyring items every token operation works on. Built fresh for each native command
// and dropped when it has answered: no handle or value outlives a command.
struct Stores {
    std::unique_ptr<SecretStore> syncedItem;      // the token shared with the user's other devices
    std::unique_ptr<SecretStore> localItem;       // the token on this device
    std::unique_ptr<SecretStore> syncedMarker;    // "1": this device's token is also the synced one
    std::unique_ptr<SecretStore> syncOffMarker;   // "1": token sync is switched off on this device
    std::unique_ptr<SecretStore> signedOutMarker; // "1": signed out here while sync was on
    // Whether this device can share the token between devices at all.
    bool syncSupported = false;
};

using StoresFactory = std::function<Stores()>;

// The real stores: the system keyring for the device-local items, SyncedStore for the shared one.
[[nodiscard]] Stores stores(const Names &names);

} // namespace quorvel
