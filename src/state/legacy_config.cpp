/*
 * Reads and removes the token that older builds kept in the config store, opening that store
 * through the key-value store facility and awaiting each step. Both functions swallow any
 * exception, so a read failure becomes nothing and a removal failure becomes false. Removal asks
 * whether the key is present first, so an absent key is reported as clean without saving the
 * store.
 */
#include "state/legacy_config.h"

#include "shell/key_value_store.h"
#include "state/store_keys.h"

namespace quorvel {

QCoro::Task<std::optional<QString>> readLegacyToken(KeyValueStoreFacility *facility)
{
    if (!facility)
        co_return std::nullopt;
    // Unlike every other key, the token sits here as a plain value, not as JSON text.
    std::optional<QJsonValue> value;
    try {
        std::shared_ptr<KeyValueStore> store = facility->open(QLatin1String(store_keys::kConfigFile));
        auto reading = store->get(QLatin1String(store_keys::kLegacyTokenKey));
        auto got = co_await reading;
        // The value is set only after the await completes, so an exception from open, get or the
        // await leaves it empty.
        value = got;
    } catch (...) {
    }
    // An empty string counts the same as a missing key or a non-string value.
    if (!value || !value->isString() || value->toString().isEmpty())
        co_return std::nullopt;
    co_return value->toString();
}

QCoro::Task<bool> removeLegacyToken(KeyValueStoreFacility *facility)
{
    // A null facility reports true here, while readLegacyToken gives nothing for it.
    if (!facility)
        co_return true;
    // Starts false so that any exception thrown before an assignment yields false.
    bool clean = false;
    try {
        std::shared_ptr<KeyValueStore> store = facility->open(QLatin1String(store_keys::kConfigFile));
        auto asking = store->has(QLatin1String(store_keys::kLegacyTokenKey));
        const bool present = co_await asking;
        if (!present) {
            clean = true;
        } else {
            auto removing = store->remove(QLatin1String(store_keys::kLegacyTokenKey));
            co_await removing;
            auto saving = store->save();
            const bool saved = co_await saving;
            clean = saved;
        }
    } catch (...) {
    }
    co_return clean;
}

} // namespace quorvel
