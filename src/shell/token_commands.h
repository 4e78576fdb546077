#pragma once

#include <QJsonValue>
#include <QString>
#include <stdexcept>

namespace quorvel {

// A native command refused; the text is meant for the user and is shown unchanged.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    [[nodiscard]] const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The token operations behind the native token commands. Each call builds its own keyring
// stores and keeps nothing between calls. Methods throw CommandError with the user's text.
class TokenCommands {
public:
    virtual ~TokenCommands() = default;
    virtual QJsonValue getPat() = 0; // text or null
    virtual void setPat(const QString &token) = 0;
    virtual void deletePat(bool everywhere) = 0;
    virtual QJsonValue getTokenSync() = 0; // TokenSyncInfo {supported, enabled}
    virtual bool setTokenSync(bool enabled) = 0;
    virtual QJsonValue findSyncedToken() = 0; // SyncedTokenLookup {status, token, detail}
};

} // namespace quorvel
