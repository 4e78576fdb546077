#include "settings_texts.h"

namespace quorvel {

QString unsyncedChangesText(int count)
{
    if (count == 1)
        return QStringLiteral("1 change hasn't synced to GitHub yet. Signing out deletes it.");
    return QStringLiteral("%1 changes haven't synced to GitHub yet. Signing out deletes them.").arg(count);
}

QString signOutEverywhereDescription(int count)
{
    QString text =
        QStringLiteral("This signs you out here and on your other Apple devices that get the token "
                       "through iCloud Keychain. Each one will need a token again.");
    if (count > 0)
        text += QLatin1Char(' ') + unsyncedChangesText(count);
    return text;
}

QString syncStateText(bool enabled, const QString &deviceName)
{
    if (enabled)
        return QStringLiteral("Your other Apple devices get it too.");
    return QStringLiteral("Kept on this %1 only. Other devices stay signed in.").arg(deviceName);
}

QString syncUnavailableNotice()
{
    return QStringLiteral(
        "iCloud Keychain isn't available right now, so the token stays on this device for now.");
}

} // namespace quorvel
