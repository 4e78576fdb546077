#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <memory>
#include <optional>

namespace quorvel {

class KeyValueStore;
class KeyValueStoreFacility;

// One JSON store file in the data folder whose values are JSON texts (JSON inside JSON).
// Reads never fail: a missing file, key or malformed value reads as nothing. Each write saves the
// file at once; a failed save is reported, never thrown, and the value stays in memory.
class StoreFile {
public:
    enum class WriteResult { Saved, Skipped, Failed };

    explicit StoreFile(std::shared_ptr<KeyValueStore> store);
    // The program asks for no automatic saving and empty defaults; the facility gives just that.
    [[nodiscard]] static StoreFile open(KeyValueStoreFacility &facility, const QString &relativePath);

    [[nodiscard]] const std::shared_ptr<KeyValueStore> &store() const { return m_store; }

    // The text under the key; nothing when it is missing or not a text.
    QCoro::Task<std::optional<QString>> readText(QString key);
    // The value whose JSON text is stored under the key; nothing when missing or not JSON.
    QCoro::Task<std::optional<QJsonValue>> readJson(QString key);
    QCoro::Task<bool> has(QString key);

    // Stores the text and saves. With a guard token, a text that carries the token is not
    // written at all (Skipped), so no file ever holds it.
    QCoro::Task<WriteResult> writeText(QString key, QString text, QString guardToken = {});
    QCoro::Task<WriteResult> writeJson(QString key, QJsonValue value, QString guardToken = {});
    // Deletes the key and saves; true when the file was saved.
    QCoro::Task<bool> remove(QString key);

private:
    std::shared_ptr<KeyValueStore> m_store;
};

} // namespace quorvel
