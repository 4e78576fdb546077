/*
 * Each command asks the factory for a fresh Stores value, passes it to the matching token_store
 * operation and returns that operation's result, converted to JSON where the interface wants JSON.
 * An empty factory is replaced by one using the system keyring under the current names.
 */
#include "token_store/keyring_token_commands.h"

#include "token_store/token_operations.h"

namespace quorvel {

KeyringTokenCommands::KeyringTokenCommands(StoresFactory factory) : m_factory(std::move(factory))
{
    if (!m_factory)
        m_factory = [] { return stores(Names::current()); };
}

QJsonValue KeyringTokenCommands::getPat()
{
    Stores s = m_factory();
    const std::optional<QString> token = token_store::load(s);
    // A missing token becomes JSON null rather than an empty string.
    return token ? QJsonValue(*token) : QJsonValue(QJsonValue::Null);
}

void KeyringTokenCommands::setPat(const QString &token)
{
    Stores s = m_factory();
    token_store::save(s, token);
}

void KeyringTokenCommands::deletePat(bool everywhere)
{
    Stores s = m_factory();
    if (everywhere)
        token_store::sign_out_everywhere(s);
    else
        token_store::sign_out_here(s);
}

QJsonValue KeyringTokenCommands::getTokenSync()
{
    Stores s = m_factory();
    return token_store::token_sync_info(s).toJson();
}

bool KeyringTokenCommands::setTokenSync(bool enabled)
{
    Stores s = m_factory();
    return token_store::set_sync(s, enabled);
}

QJsonValue KeyringTokenCommands::findSyncedToken()
{
    Stores s = m_factory();
    return token_store::find_synced(s).toJson();
}

} // namespace quorvel
