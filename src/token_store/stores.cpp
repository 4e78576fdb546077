#include "token_store/stores.h"

#include "token_store/keyring_store.h"
#include "token_store/synced_store.h"

namespace quorvel {

Stores stores(const Names &names)
{
    Stores s;
    s.syncedItem = std::make_unique<SyncedStore>(names.syncedService, QLatin1String(kTokenAccount));
    s.localItem = std::make_unique<KeyringStore>(names.localService, QLatin1String(kTokenAccount));
    s.syncedMarker = std::make_unique<KeyringStore>(names.localService, QLatin1String(kSyncedMarkerAccount));
    s.syncOffMarker =
        std::make_unique<KeyringStore>(names.localService, QLatin1String(kSyncOffMarkerAccount));
    s.signedOutMarker =
        std::make_unique<KeyringStore>(names.localService, QLatin1String(kSignedOutMarkerAccount));
    s.syncSupported = SyncedStore::isSupported();
    return s;
}

} // namespace quorvel
