/*
 * Hashes the UTF-8 token with SHA-256 and keeps six bytes as hex, so equal tokens always map to
 * one name.
 */
#include "state/token_fingerprint.h"

#include <QCryptographicHash>

namespace quorvel {

QString tokenFingerprint(const QString &token)
{
    const QByteArray digest = QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
    if (digest.size() < 6)
        return QStringLiteral("nohash");
    return QString::fromLatin1(digest.left(6).toHex());
}

} // namespace quorvel
