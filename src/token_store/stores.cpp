/*
 * Builds the five keyring items one command works on. The four device-local ones share the local
 * service, differ only by account, and share one session; the shared token goes through
 * SyncedStore, which takes no session.
 */
#include "token_store/stores.h"

#include "token_store/keyring_store.h"
#include "token_store/libsecret_keyring.h"
#include "token_store/synced_store.h"

namespace quorvel {

Stores stores(const Names &names)
{
    // One connection to the keyring for the whole command, closed when the stores are dropped.
    auto session = std::make_shared<keyring::Session>();
    Stores s;
    s.syncedItem = std::make_unique<SyncedStore>(names.syncedService, QLatin1String(kTokenAccount));
    s.localItem = std::make_unique<KeyringStore>(names.localService, QLatin1String(kTokenAccount), session);
    s.syncedMarker =
        std::make_unique<KeyringStore>(names.localService, QLatin1String(kSyncedMarkerAccount), session);
    s.syncOffMarker =
        std::make_unique<KeyringStore>(names.localService, QLatin1String(kSyncOffMarkerAccount), session);
    s.signedOutMarker =
        std::make_unique<KeyringStore>(names.localService, QLatin1String(kSignedOutMarkerAccount), session);
    // Read once here, so token_sync_info answers without touching any store.
    s.syncSupported = SyncedStore::isSupported();
    return s;
}

} // namespace quorvel
