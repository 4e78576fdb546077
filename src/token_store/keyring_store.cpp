#include "token_store/keyring_store.h"

#include "token_store/libsecret_keyring.h"

namespace quorvel {

namespace {

void throwOnFailure(const keyring::Outcome &outcome)
{
    using Status = keyring::Outcome::Status;
    const QString message = QString::fromStdString(outcome.text);
    switch (outcome.status) {
    case Status::Ok:
    case Status::NotFound:
        return;
    case Status::Unavailable:
        throw StoreError(StoreError::Kind::Unavailable, QStringLiteral("Keychain unavailable: ") + message);
    case Status::Failed:
    case Status::NotText:
        throw StoreError(StoreError::Kind::Failed, message);
    }
}

} // namespace

KeyringStore::KeyringStore(QString service, QString account)
    : m_service(std::move(service)), m_account(std::move(account))
{}

std::optional<QString> KeyringStore::get()
{
    const keyring::Outcome outcome = keyring::lookup(m_service.toStdString(), m_account.toStdString());
    throwOnFailure(outcome);
    if (outcome.status == keyring::Outcome::Status::NotFound || outcome.text.empty())
        return std::nullopt;
    return QString::fromStdString(outcome.text);
}

void KeyringStore::set(const QString &text)
{
    // The label is what a keyring manager shows; it names the item, never its content.
    const std::string label = (m_service + QLatin1Char('/') + m_account).toStdString();
    throwOnFailure(
        keyring::store(m_service.toStdString(), m_account.toStdString(), label, text.toStdString()));
}

void KeyringStore::remove()
{
    throwOnFailure(keyring::clear(m_service.toStdString(), m_account.toStdString()));
}

} // namespace quorvel
