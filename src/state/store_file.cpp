/*
 * Wraps a shared key-value store whose values are strings holding JSON text. Reads turn any
 * exception or non-string value into nothing. Writes set the value and then save, and any
 * exception or false save becomes Failed. readJson builds on readText and writeJson builds on
 * writeText, so the token guard and the failure mapping live in one place.
 */
#include "state/store_file.h"

#include "shell/key_value_store.h"
#include "state/json_text.h"
#include "state/token_guard.h"

namespace quorvel {

StoreFile::StoreFile(std::shared_ptr<KeyValueStore> store) : m_store(std::move(store)) {}

StoreFile StoreFile::open(KeyValueStoreFacility &facility, const QString &relativePath)
{
    return StoreFile(facility.open(relativePath));
}

// The value is copied out only once the get finishes without throwing, so a thrown read leaves it
// empty and the method returns nullopt.
QCoro::Task<std::optional<QString>> StoreFile::readText(QString key)
{
    std::optional<QJsonValue> value;
    try {
        auto reading = m_store->get(key);
        auto got = co_await reading;
        value = got;
    } catch (...) {
        // A store that cannot be read counts as empty.
    }
    // A stored number or object is not a JSON text here, so it reads as nothing rather than being
    // converted.
    if (!value || !value->isString())
        co_return std::nullopt;
    co_return value->toString();
}

QCoro::Task<std::optional<QJsonValue>> StoreFile::readJson(QString key)
{
    auto reading = readText(key);
    const std::optional<QString> text = co_await reading;
    if (!text)
        co_return std::nullopt;
    co_return parseJsonText(*text);
}

QCoro::Task<bool> StoreFile::has(QString key)
{
    bool found = false;
    try {
        auto asking = m_store->has(key);
        auto got = co_await asking;
        found = got;
    } catch (...) {
    }
    co_return found;
}

QCoro::Task<StoreFile::WriteResult> StoreFile::writeText(QString key, QString text, QString guardToken)
{
    // This is checked before the store is touched, so a skipped text never reaches memory either.
    // A guard token shorter than eight characters, including the empty default, never causes a
    // skip.
    if (carriesToken(text, guardToken))
        co_return WriteResult::Skipped;
    bool saved = false;
    try {
        const QJsonValue value(text);
        auto setting = m_store->set(key, value);
        co_await setting;
        // Save runs only after set completes; if set throws, save is never attempted and the
        // result is Failed.
        auto saving = m_store->save();
        auto ok = co_await saving;
        saved = ok;
    } catch (...) {
    }
    co_return saved ? WriteResult::Saved : WriteResult::Failed;
}

QCoro::Task<StoreFile::WriteResult> StoreFile::writeJson(QString key, QJsonValue value, QString guardToken)
{
    auto writing = writeText(key, jsonText(value), guardToken);
    auto result = co_await writing;
    co_return result;
}

QCoro::Task<bool> StoreFile::remove(QString key)
{
    bool saved = false;
    try {
        auto removing = m_store->remove(key);
        co_await removing;
        auto saving = m_store->save();
        auto ok = co_await saving;
        saved = ok;
    } catch (...) {
    }
    co_return saved;
}

} // namespace quorvel
