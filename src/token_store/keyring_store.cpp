/*
 * Adapts the keyring session's status outcomes to the SecretStore interface. Ok and NotFound pass
 * through, and every other status becomes a thrown StoreError. Each call converts the service and
 * account to std::string and goes through the given or self-made session.
 */
#include "token_store/keyring_store.h"

#include "token_store/libsecret_keyring.h"

namespace quorvel {

namespace {

// Unavailable gets its own error Kind and a message prefix, while NotText is treated as an
// ordinary Failed.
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

// Without a passed session, a new one is made; it only opens its keyring connection on first use.
KeyringStore::KeyringStore(QString service, QString account, std::shared_ptr<keyring::Session> session)
    : m_service(std::move(service)), m_account(std::move(account)),
      m_session(session ? std::move(session) : std::make_shared<keyring::Session>())
{}

KeyringStore::~KeyringStore() = default;

std::optional<QString> KeyringStore::get()
{
    const keyring::Outcome outcome = m_session->lookup(m_service.toStdString(), m_account.toStdString());
    throwOnFailure(outcome);
    // An item stored with empty text reads the same as no item, so setting "" and then getting
    // yields nothing.
    if (outcome.status == keyring::Outcome::Status::NotFound || outcome.text.empty())
        return std::nullopt;
    return QString::fromStdString(outcome.text);
}

void KeyringStore::set(const QString &text)
{
    // The label is what a keyring manager shows; it names the item, never its content.
    const std::string label = (m_service + QLatin1Char('/') + m_account).toStdString();
    throwOnFailure(
        m_session->store(m_service.toStdString(), m_account.toStdString(), label, text.toStdString()));
}

void KeyringStore::remove()
{
    throwOnFailure(m_session->clear(m_service.toStdString(), m_account.toStdString()));
}

} // namespace quorvel
