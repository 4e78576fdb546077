/*
 * Implements the failure-tolerant helpers over the LocalStorage interface, plus a file-backed and
 * an in-memory implementation. The helpers turn a null storage or any exception into nothing or
 * false. The flag helpers store booleans as the JSON texts "true" and "false" and read them back
 * through parseJsonText. FileLocalStorage loads its JSON file into a hash on first access, and
 * rewrites the whole file through QSaveFile on each set and on each remove that deletes something.
 * MemoryLocalStorage keeps only the hash and throws on every access while it is set to failing.
 */
#include "state/local_storage.h"

#include "shell/app_paths.h"
#include "state/json_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace quorvel {

std::optional<QString> readLocal(LocalStorage *storage, const QString &key) noexcept
{
    if (!storage)
        return std::nullopt;
    try {
        return storage->get(key);
    } catch (...) {
        return std::nullopt;
    }
}

bool writeLocal(LocalStorage *storage, const QString &key, const QString &value) noexcept
{
    if (!storage)
        return false;
    try {
        storage->set(key, value);
        return true;
    } catch (...) {
        return false;
    }
}

bool removeLocal(LocalStorage *storage, const QString &key) noexcept
{
    if (!storage)
        return false;
    try {
        storage->remove(key);
        return true;
    } catch (...) {
        return false;
    }
}

bool readLocalFlag(LocalStorage *storage, const QString &key, bool fallback) noexcept
{
    const std::optional<QString> text = readLocal(storage, key);
    if (!text)
        return fallback;
    const std::optional<QJsonValue> value = parseJsonText(*text);
    // Text that parses to something other than a boolean falls back. For example, "true" gives
    // true, while "1" or "\"true\"" parse to a number or a string and give the fallback.
    return value && value->isBool() ? value->toBool() : fallback;
}

bool writeLocalFlag(LocalStorage *storage, const QString &key, bool value) noexcept
{
    return writeLocal(storage, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

FileLocalStorage::FileLocalStorage(QString filePath) : m_path(std::move(filePath)) {}

QString FileLocalStorage::defaultPath()
{
    return appConfigDir() + QStringLiteral("/local-storage.json");
}

void FileLocalStorage::load()
{
    // Read on first use; a missing or malformed file is an empty storage.
    if (m_loaded)
        return;
    // Set before opening the file, so a missing or unreadable file is not retried on later
    // accesses; the storage then starts empty.
    m_loaded = true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Malformed text gives a null document, and a top-level array gives no object; either way
    // object() is empty.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Non-string values are skipped, and because flush writes only m_values, the next write
        // drops them from the file.
        if (it->isString())
            m_values.insert(it.key(), it->toString());
    }
}

void FileLocalStorage::flush()
{
    QJsonObject object;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        object.insert(it.key(), *it);
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Creates the configuration folder when it is missing; if that fails, the open below fails and
    // throws.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // QSaveFile replaces the file only on commit, so a failed open, short write or commit leaves
    // the previous file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw LocalStorageError("local storage could not be written");
}

std::optional<QString> FileLocalStorage::get(const QString &key)
{
    load();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void FileLocalStorage::set(const QString &key, const QString &value)
{
    load();
    m_values.insert(key, value);
    flush();
}

void FileLocalStorage::remove(const QString &key)
{
    load();
    // Removing an absent key writes nothing.
    if (m_values.remove(key) == 0)
        return;
    flush();
}

void MemoryLocalStorage::check() const
{
    // Every get, set and remove calls this first, so a failing storage throws before touching the
    // map.
    if (m_failing)
        throw LocalStorageError("local storage is switched off");
}

std::optional<QString> MemoryLocalStorage::get(const QString &key)
{
    check();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryLocalStorage::set(const QString &key, const QString &value)
{
    check();
    m_values.insert(key, value);
}

void MemoryLocalStorage::remove(const QString &key)
{
    check();
    m_values.remove(key);
}

} // namespace quorvel
