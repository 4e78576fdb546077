#include "state/token_guard.h"

namespace quorvel {

bool carriesToken(const QString &text, const QString &token)
{
    if (token.size() < kMinGuardedTokenLength)
        return false;
    return text.contains(token, Qt::CaseSensitive);
}

} // namespace quorvel
