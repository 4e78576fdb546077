/*
 * Keeps at most one trimmed token and a sync switch as plain members. setPat checks and stores the
 * token, and deletePat clears it. findSyncedToken builds its answer from those two fields alone.
 */
#include "memory_token_commands.h"

#include <QJsonObject>

namespace quorvel {

QJsonValue MemoryTokenCommands::getPat()
{
    return m_token ? QJsonValue(*m_token) : QJsonValue(QJsonValue::Null);
}

void MemoryTokenCommands::setPat(const QString &token)
{
    // Trimming first stores a pasted token without surrounding spaces or newline, and input that
    // is only whitespace counts as empty.
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        throw CommandError(QStringLiteral("Token is empty"));
    // The demo board's marker selects the demo; it is never stored as a token.
    if (trimmed == QLatin1String("quorvel-demo-board"))
        throw CommandError(QStringLiteral("That's not a GitHub token."));
    m_token = trimmed;
}

void MemoryTokenCommands::deletePat(bool everywhere)
{
    // There is one in-memory copy, so clearing locally and clearing everywhere do the same thing.
    Q_UNUSED(everywhere);
    m_token.reset();
}

QJsonValue MemoryTokenCommands::getTokenSync()
{
    return QJsonObject{{QStringLiteral("supported"), true}, {QStringLiteral("enabled"), !m_syncOff}};
}

bool MemoryTokenCommands::setTokenSync(bool enabled)
{
    // Stored inverted so the default false means sync is on; the return echoes the requested
    // state.
    m_syncOff = !enabled;
    return enabled;
}

QJsonValue MemoryTokenCommands::findSyncedToken()
{
    const auto lookup = [](const char *status, QJsonValue token) {
        return QJsonObject{{QStringLiteral("status"), QLatin1String(status)},
                           {QStringLiteral("token"), token},
                           {QStringLiteral("detail"), QJsonValue::Null}};
    };
    // The switch is checked before the token, so a held token reports "off" while sync is
    // disabled.
    if (m_syncOff)
        return lookup("off", QJsonValue::Null);
    if (m_token)
        return lookup("found", *m_token);
    return lookup("empty", QJsonValue::Null);
}

} // namespace quorvel
