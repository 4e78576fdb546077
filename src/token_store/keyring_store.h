#pragma once

#include "token_store/secret_store.h"

namespace quorvel {

// An item of the system keyring that stays on this device, found by service and account only;
// its text is stored as UTF-8.
class KeyringStore : public SecretStore {
public:
    KeyringStore(QString service, QString account);

    std::optional<QString> get() override;
    void set(const QString &text) override;
    void remove() override;

private:
    QString m_service;
    QString m_account;
};

} // namespace quorvel
