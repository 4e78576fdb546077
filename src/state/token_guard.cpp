/*
 * Both overloads refuse to match tokens shorter than kMinGuardedTokenLength, so an empty or
 * seven-character token never blocks a write. Matching is exact and case-sensitive.
 */
#include "state/token_guard.h"

namespace quorvel {

bool carriesToken(const QString &text, const QString &token)
{
    if (token.size() < kMinGuardedTokenLength)
        return false;
    return text.contains(token, Qt::CaseSensitive);
}

bool carriesToken(const QByteArray &utf8, const QString &token)
{
    if (token.size() < kMinGuardedTokenLength)
        return false;
    return utf8.contains(token.toUtf8());
}

} // namespace quorvel
