/*
 * Builds the per-token and per-lane key names by prefixing fixed text. The token keys append the
 * token's fingerprint, never the token itself.
 */
#include "state/store_keys.h"

#include "state/token_fingerprint.h"

namespace quorvel::store_keys {

QString queueKey(const QString &token)
{
    return QLatin1String(kQueuePrefix) + tokenFingerprint(token);
}

QString rememberedBoardsKey(const QString &token)
{
    return QStringLiteral("boards:by-address:") + tokenFingerprint(token);
}

QString legacyColumnCollapsedKey(const QString &laneId)
{
    return QStringLiteral("ui:column:") + laneId + QStringLiteral(":collapsed");
}

} // namespace quorvel::store_keys
