#pragma once

#include "token_store/secret_store.h"

#include <memory>

namespace quorvel {

namespace keyring {
class Session;
}

// An item of the system keyring that stays on this device, found by service and account only;
// its text is stored as UTF-8.
class KeyringStore : public SecretStore {
public:
    // Stores of one command share a session (one connection to the keyring); without one, the
    // store opens its own.
    KeyringStore(QString service, QString account, std::shared_ptr<keyring::Session> session = {});
    ~KeyringStore() override;

    std::optional<QString> get() override;
    void set(const QString &text) override;
    void remove() override;

private:
    QString m_service;
    QString m_account;
    std::shared_ptr<keyring::Session> m_session;
};

} // namespace quorvel
