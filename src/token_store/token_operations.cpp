#include "token_store/token_operations.h"

#include "shell/demo_token.h"
#include "shell/token_commands.h"

namespace quorvel::token_store {

namespace {

const QString kReadFailed = QStringLiteral("Could not read token from Keychain: ");
const QString kSaveFailed = QStringLiteral("Could not save token to Keychain: ");
const QString kDeleteFailed = QStringLiteral("Could not delete token from Keychain: ");
const QString kSettingFailed = QStringLiteral("Could not save the sync setting: ");
const QString kKeepFailed = QStringLiteral("Could not keep the token on this device: ");
const QString kSignOutFailed = QStringLiteral("Could not sign out: ");
const QString kMarker = QStringLiteral("1");

[[noreturn]] void fail(const QString &leadIn, const StoreError &error)
{
    throw CommandError(leadIn + error.message());
}

// Steps whose failure the sequence deliberately lets pass.
void setIgnoringErrors(SecretStore &store, const QString &text)
{
    try {
        store.set(text);
    } catch (const StoreError &) {
    }
}

void removeIgnoringErrors(SecretStore &store)
{
    try {
        store.remove();
    } catch (const StoreError &) {
    }
}

std::optional<QString> readOrFail(SecretStore &store)
{
    try {
        return store.get();
    } catch (const StoreError &e) {
        fail(kReadFailed, e);
    }
}

bool isDemoToken(const QString &token)
{
    return token == QLatin1String(kDemoToken);
}

} // namespace

QJsonObject TokenSyncInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("supported"), supported}, {QStringLiteral("enabled"), enabled}};
}

QJsonObject SyncedTokenLookup::toJson() const
{
    return QJsonObject{
        {QStringLiteral("status"), status},
        {QStringLiteral("token"), token ? QJsonValue(*token) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("detail"), detail ? QJsonValue(*detail) : QJsonValue(QJsonValue::Null)},
    };
}

bool markerSet(SecretStore &marker)
{
    try {
        return marker.get() == kMarker;
    } catch (const StoreError &) {
        return false;
    }
}

std::optional<QString> load(Stores &s)
{
    if (markerSet(*s.signedOutMarker))
        return std::nullopt;
    if (markerSet(*s.syncOffMarker))
        return readOrFail(*s.localItem);
    return load_synced(s);
}

std::optional<QString> load_synced(Stores &s)
{
    std::optional<QString> synced;
    try {
        synced = s.syncedItem->get();
    } catch (const StoreError &) {
        // The shared keyring is out of reach: this device's own copy serves.
        return readOrFail(*s.localItem);
    }
    if (synced)
        return synced;
    if (markerSet(*s.syncedMarker)) {
        // The token was in the shared item and is gone: another device signed out everywhere.
        removeIgnoringErrors(*s.localItem);
        removeIgnoringErrors(*s.syncedMarker);
        return std::nullopt;
    }
    const std::optional<QString> local = readOrFail(*s.localItem);
    if (!local)
        return std::nullopt;
    // A token that never made it to the shared item (it was out of reach when saved) goes up now.
    try {
        s.syncedItem->set(*local);
        setIgnoringErrors(*s.syncedMarker, kMarker);
    } catch (const StoreError &) {
    }
    return local;
}

void save(Stores &s, const QString &token)
{
    const QString trimmed = token.trimmed();
    if (isDemoToken(trimmed))
        throw CommandError(QStringLiteral("That's not a GitHub token."));
    if (trimmed.isEmpty())
        throw CommandError(QStringLiteral("Token is empty"));

    try {
        s.signedOutMarker->remove();
    } catch (const StoreError &e) {
        if (e.kind() == StoreError::Kind::Failed)
            fail(kSaveFailed, e);
    }

    if (markerSet(*s.syncOffMarker)) {
        removeIgnoringErrors(*s.syncedMarker);
        try {
            s.localItem->set(trimmed);
        } catch (const StoreError &e) {
            fail(kSaveFailed, e);
        }
        return;
    }

    bool sharedWritten = false;
    try {
        s.syncedItem->set(trimmed);
        sharedWritten = true;
    } catch (const StoreError &) {
    }
    if (sharedWritten) {
        setIgnoringErrors(*s.syncedMarker, kMarker);
        setIgnoringErrors(*s.localItem, trimmed);
        return;
    }
    // The shared write failed; that is not reported as long as the device keeps the token.
    removeIgnoringErrors(*s.syncedMarker);
    try {
        s.localItem->set(trimmed);
    } catch (const StoreError &e) {
        fail(kSaveFailed, e);
    }
}

bool set_sync(Stores &s, bool enabled)
{
    const bool wasOff = markerSet(*s.syncOffMarker);

    if (enabled) {
        try {
            s.syncOffMarker->remove();
        } catch (const StoreError &e) {
            fail(kSettingFailed, e);
        }
        const std::optional<QString> local = readOrFail(*s.localItem);
        if (!local) {
            try {
                (void)s.syncedItem->get();
                return true;
            } catch (const StoreError &) {
                return false;
            }
        }
        try {
            s.syncedItem->set(*local);
        } catch (const StoreError &) {
            // Sync stays on; the next load or save tries the shared item again.
            return false;
        }
        setIgnoringErrors(*s.syncedMarker, kMarker);
        return true;
    }

    if (!wasOff && !markerSet(*s.signedOutMarker)) {
        // Keep the token this device uses, even when it lived only in the shared item.
        const std::optional<QString> token = load_synced(s);
        if (token) {
            try {
                s.localItem->set(*token);
            } catch (const StoreError &e) {
                fail(kKeepFailed, e);
            }
        }
    }
    try {
        s.syncOffMarker->set(kMarker);
    } catch (const StoreError &e) {
        fail(kSettingFailed, e);
    }
    removeIgnoringErrors(*s.syncedMarker);
    // The shared item stays: the user's other devices keep their token.
    return false;
}

SyncedTokenLookup find_synced(Stores &s)
{
    if (markerSet(*s.syncOffMarker))
        return SyncedTokenLookup{QStringLiteral("off"), std::nullopt, std::nullopt};
    std::optional<QString> synced;
    try {
        synced = s.syncedItem->get();
    } catch (const StoreError &e) {
        return SyncedTokenLookup{QStringLiteral("unavailable"), std::nullopt, e.message()};
    }
    const QString trimmed = synced.value_or(QString()).trimmed();
    if (trimmed.isEmpty() || isDemoToken(trimmed))
        return SyncedTokenLookup{QStringLiteral("empty"), std::nullopt, std::nullopt};
    return SyncedTokenLookup{QStringLiteral("found"), trimmed, std::nullopt};
}

void sign_out_here(Stores &s)
{
    if (markerSet(*s.syncOffMarker))
        return sign_out_device_only(s);
    try {
        s.signedOutMarker->set(kMarker);
    } catch (const StoreError &e) {
        fail(kSignOutFailed, e);
    }
    removeIgnoringErrors(*s.syncedMarker);
    try {
        s.localItem->remove();
    } catch (const StoreError &e) {
        fail(kDeleteFailed, e);
    }
    // The shared item stays, so the user's other devices stay signed in.
}

void sign_out_everywhere(Stores &s)
{
    // With sync off this device cannot reach the others.
    if (markerSet(*s.syncOffMarker))
        return sign_out_device_only(s);
    std::optional<StoreError> sharedError;
    std::optional<StoreError> localError;
    try {
        s.syncedItem->remove();
    } catch (const StoreError &e) {
        sharedError = e;
    }
    try {
        s.localItem->remove();
    } catch (const StoreError &e) {
        localError = e;
    }
    removeIgnoringErrors(*s.syncedMarker);
    if (sharedError && sharedError->kind() == StoreError::Kind::Failed)
        fail(kDeleteFailed, *sharedError);
    if (localError)
        fail(kDeleteFailed, *localError);
    // The other devices notice at their next load: their synced marker is set, the item is gone.
}

void sign_out_device_only(Stores &s)
{
    removeIgnoringErrors(*s.syncedMarker);
    try {
        s.localItem->remove();
    } catch (const StoreError &e) {
        fail(kDeleteFailed, e);
    }
}

TokenSyncInfo token_sync_info(Stores &s)
{
    return TokenSyncInfo{s.syncSupported, !markerSet(*s.syncOffMarker)};
}

} // namespace quorvel::token_store
