#include "token_store/synced_store.h"

namespace quorvel {

// A macOS build implements these with the Security framework's data-protection keychain
// (synchronizable item in the shared access group) and labels its errors with the OSStatus.

SyncedStore::SyncedStore(QString service, QString account)
    : m_service(std::move(service)), m_account(std::move(account))
{}

bool SyncedStore::isSupported()
{
    return false;
}

void SyncedStore::unavailable()
{
    throw StoreError(StoreError::Kind::Unavailable,
                     QStringLiteral("iCloud Keychain is not available on this system"));
}

std::optional<QString> SyncedStore::get()
{
    unavailable();
}

void SyncedStore::set(const QString &)
{
    unavailable();
}

void SyncedStore::remove()
{
    unavailable();
}

} // namespace quorvel
