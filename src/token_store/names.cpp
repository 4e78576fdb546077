/*
 * Builds the local and synced keyring service names for this build.
 */
#include "token_store/names.h"

#include "shell/app_paths.h"

namespace quorvel {

Names Names::current()
{
    return Names{QLatin1String(kAppId), QLatin1String(kMakerPrefix) + QStringLiteral(".token")};
}

} // namespace quorvel
