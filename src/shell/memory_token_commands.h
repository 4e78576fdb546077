#pragma once

#include "shell/token_commands.h"

#include <QString>
#include <optional>

namespace quorvel {

// Token commands that keep the token in this process's memory only; nothing survives a restart.
// Stands in for the keyring until that lands, and serves tests of the bridge.
class MemoryTokenCommands : public TokenCommands {
public:
    QJsonValue getPat() override;
    void setPat(const QString &token) override;
    void deletePat(bool everywhere) override;
    QJsonValue getTokenSync() override;
    bool setTokenSync(bool enabled) override;
    QJsonValue findSyncedToken() override;

private:
    std::optional<QString> m_token;
    bool m_syncOff = false;
};

} // namespace quorvel
