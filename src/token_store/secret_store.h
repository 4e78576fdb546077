#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace quorvel {

// A keyring operation that did not succeed. Shown to the user by its message alone.
class StoreError : public std::exception {
public:
    enum class Kind {
        Unavailable, // the keyring cannot be used at all here (not reachable, not supported)
        Failed,      // the keyring was reachable but refused or failed this operation
    };

    StoreError(Kind kind, QString message)
        : m_kind(kind), m_message(std::move(message)), m_what(m_message.toUtf8())
    {}
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_what;
};

// One secret text item in a keyring. Each operation throws StoreError on failure.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The item's text; nothing when there is no item or its text is empty.
    virtual std::optional<QString> get() = 0;
    // Creates the item or replaces its text.
    virtual void set(const QString &text) = 0;
    // Deletes the item; deleting an item that is not there succeeds. (The keyring's "delete".)
    virtual void remove() = 0;
};

} // namespace quorvel
