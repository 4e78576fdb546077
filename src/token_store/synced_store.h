#pragma once

#include "token_store/secret_store.h"

namespace quorvel {

// The item the user's devices share through the iCloud Keychain. Only a macOS build signed with
// the keychain sharing entitlement can reach it; on this system it is permanently unavailable,
// which the token operations treat like an unreachable iCloud Keychain (the device-local item
// carries the token alone).
class SyncedStore : public SecretStore {
public:
    SyncedStore(QString service, QString account);

    [[nodiscard]] static bool isSupported();

    std::optional<QString> get() override;
    void set(const QString &text) override;
    void remove() override;

private:
    [[noreturn]] static void unavailable();

    QString m_service;
    QString m_account;
};

} // namespace quorvel
