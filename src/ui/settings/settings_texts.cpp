/*
 * Builds the translated sign-out and token-sync strings in the "Settings" context. The everywhere
 * description reuses the unsynced-changes sentence, so both dialogs word queued changes the same
 * way.
 */
#include "settings_texts.h"

#include <QCoreApplication>

namespace quorvel {

QString unsyncedChangesText(int count)
{
    // Only a count of exactly 1 gets the singular sentence. Every other count, zero and negatives
    // included, takes the %n plural form with count as the number.
    if (count == 1)
        return QCoreApplication::translate("Settings",
                                           "1 change hasn't synced to GitHub yet. Signing out deletes it.");
    return QCoreApplication::translate(
        "Settings", "%n changes haven't synced to GitHub yet. Signing out deletes them.", nullptr, count);
}

QString signOutEverywhereDescription(int count)
{
    QString text = QCoreApplication::translate("Settings",
                                               "This signs you out here and on your other Apple devices that "
                                               "get the token through iCloud Keychain. Each one will need a "
                                               "token again.");
    // With a count of 0 the description ends after the token sentence. With 3 it gains a space and
    // then the plural unsynced sentence.
    if (count > 0)
        text += QLatin1Char(' ') + unsyncedChangesText(count);
    return text;
}

QString syncStateText(bool enabled, const QString &deviceName)
{
    if (enabled)
        return QCoreApplication::translate("Settings", "Your other Apple devices get it too.");
    return QCoreApplication::translate("Settings", "Kept on this %1 only. Other devices stay signed in.")
        .arg(deviceName);
}

QString syncUnavailableNotice()
{
    return QCoreApplication::translate(
        "Settings", "iCloud Keychain isn't available right now, so the token stays on this device for now.");
}

} // namespace quorvel
