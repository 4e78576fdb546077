#pragma once

#include "token_store/secret_store.h"

#include <memory>

namespace quorvel {

// One keyring item held in memory, shareable between several stores (for instance the synced
// item of several simulated devices). Each operation can be made to fail.
struct MemoryItem {
    std::optional<QString> text;
    std::optional<StoreError> getError;
    std::optional<StoreError> setError;
    std::optional<StoreError> removeError;
    int gets = 0;
    int sets = 0;
    int removes = 0;

    // Every operation fails with this error from now on.
    void failAll(const StoreError &error) { getError = setError = removeError = error; }
};

// A SecretStore over a MemoryItem, with the keyring's results: an empty text reads as nothing,
// deleting a missing item succeeds.
class MemorySecretStore : public SecretStore {
public:
    explicit MemorySecretStore(std::shared_ptr<MemoryItem> item) : m_item(std::move(item)) {}

    std::optional<QString> get() override
    {
        ++m_item->gets;
        if (m_item->getError)
            throw *m_item->getError;
        if (!m_item->text || m_item->text->isEmpty())
            return std::nullopt;
        return m_item->text;
    }
    void set(const QString &text) override
    {
        ++m_item->sets;
        if (m_item->setError)
            throw *m_item->setError;
        m_item->text = text;
    }
    void remove() override
    {
        ++m_item->removes;
        if (m_item->removeError)
            throw *m_item->removeError;
        m_item->text.reset();
    }

private:
    std::shared_ptr<MemoryItem> m_item;
};

} // namespace quorvel
