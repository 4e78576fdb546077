/*
 * Builds the per-user data and configuration folder paths by adding the application id to the
 * platform's generic writable locations.
 */
#include "app_paths.h"

#include <QStandardPaths>

namespace quorvel {

QString appDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/") +
           QLatin1String(kAppId);
}

QString appConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/") +
           QLatin1String(kAppId);
}

} // namespace quorvel
