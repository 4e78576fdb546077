#pragma once

#include "shell/token_commands.h"
#include "token_store/stores.h"

namespace quorvel {

// The native token commands over the keyring: every command builds a fresh set of stores from the
// factory, runs its token operation and drops the stores again; nothing is cached between commands.
class KeyringTokenCommands : public TokenCommands {
public:
    // Defaults to the system keyring under Names::current(); tests pass in-memory stores.
    explicit KeyringTokenCommands(StoresFactory factory = {});

    QJsonValue getPat() override;
    void setPat(const QString &token) override;
    void deletePat(bool everywhere) override;
    QJsonValue getTokenSync() override;
    bool setTokenSync(bool enabled) override;
    QJsonValue findSyncedToken() override;

private:
    StoresFactory m_factory;
};

} // namespace quorvel
