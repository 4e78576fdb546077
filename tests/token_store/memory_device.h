/*
 * Simulates one device's secret storage with shared MemoryItem objects. Each stores() call builds
 * a fresh Stores whose MemorySecretStore wrappers point at the same items, so values persist
 * across builds. Two devices share sync when one is built with the other's synced pointer.
 * factory() captures this, so the device must outlive any factory it hands out.
 */
#pragma once

#include "token_store/memory_secret_store.h"
#include "token_store/stores.h"

#include <memory>

namespace quorvel::testing {

// One simulated device: its own four keyring items, and the synced item it shares with the
// user's other devices.
struct MemoryDevice {
    // The default creates a synced item of its own; pass another device's synced to share it.
    explicit MemoryDevice(std::shared_ptr<MemoryItem> shared = std::make_shared<MemoryItem>())
        : synced(std::move(shared))
    {}

    std::shared_ptr<MemoryItem> synced;
    std::shared_ptr<MemoryItem> local = std::make_shared<MemoryItem>();
    std::shared_ptr<MemoryItem> syncedMarker = std::make_shared<MemoryItem>();
    std::shared_ptr<MemoryItem> syncOff = std::make_shared<MemoryItem>();
    std::shared_ptr<MemoryItem> signedOut = std::make_shared<MemoryItem>();
    // Copied into each Stores when it is built, so a change affects only later builds.
    bool syncSupported = true;
    // Counts stores() calls, one per factory invocation.
    int storesBuilt = 0;

    Stores stores()
    {
        ++storesBuilt;
        Stores s;
        s.syncedItem = std::make_unique<MemorySecretStore>(synced);
        s.localItem = std::make_unique<MemorySecretStore>(local);
        s.syncedMarker = std::make_unique<MemorySecretStore>(syncedMarker);
        s.syncOffMarker = std::make_unique<MemorySecretStore>(syncOff);
        s.signedOutMarker = std::make_unique<MemorySecretStore>(signedOut);
        s.syncSupported = syncSupported;
        return s;
    }
    StoresFactory factory()
    {
        return [this] { return stores(); };
    }
};

// Builds an Unavailable StoreError; failed() below builds the Failed kind; both take an optional
// message.
inline StoreError
unavailable(const QString &message = QStringLiteral("iCloud Keychain read failed (OSStatus -34018)"))
{
    return StoreError(StoreError::Kind::Unavailable, message);
}

inline StoreError failed(const QString &message = QStringLiteral("The keyring refused"))
{
    return StoreError(StoreError::Kind::Failed, message);
}

} // namespace quorvel::testing
