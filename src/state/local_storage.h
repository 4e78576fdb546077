#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <stdexcept>

namespace quorvel {

// Local storage could not be used (switched off, unreadable, disk full).
class LocalStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The interface's small map of text keys to text values (what a web view calls local storage).
// Every access may throw LocalStorageError; callers use the helpers below, which go on with the
// default instead.
class LocalStorage {
public:
    virtual ~LocalStorage() = default;
    virtual std::optional<QString> get(const QString &key) = 0;
    virtual void set(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};

// Failure-tolerant access: a failed read gives nothing, a failed write is dropped (false).
[[nodiscard]] std::optional<QString> readLocal(LocalStorage *storage, const QString &key) noexcept;
bool writeLocal(LocalStorage *storage, const QString &key, const QString &value) noexcept;
bool removeLocal(LocalStorage *storage, const QString &key) noexcept;
// Reads a JSON boolean flag ("ui:sidebar:collapsed" and friends); the default when absent,
// unreadable or not a boolean.
[[nodiscard]] bool readLocalFlag(LocalStorage *storage, const QString &key, bool fallback) noexcept;
bool writeLocalFlag(LocalStorage *storage, const QString &key, bool value) noexcept;

// Local storage kept in one JSON file in the configuration folder, apart from the data folder,
// so that it can be lost on its own and the selection then comes back from "ui-state.json".
// Every change is written through at once; a failed write throws and the value stays in memory.
class FileLocalStorage : public LocalStorage {
public:
    explicit FileLocalStorage(QString filePath);
    // "<configuration folder>/local-storage.json".
    [[nodiscard]] static QString defaultPath();

    std::optional<QString> get(const QString &key) override;
    void set(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    void load();
    void flush();

    QString m_path;
    QHash<QString, QString> m_values;
    bool m_loaded = false;
};

// Local storage in memory, for tests and previews; can be switched to fail every access.
class MemoryLocalStorage : public LocalStorage {
public:
    void setFailing(bool failing) { m_failing = failing; }
    void clear() { m_values.clear(); }
    [[nodiscard]] const QHash<QString, QString> &values() const { return m_values; }

    std::optional<QString> get(const QString &key) override;
    void set(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    void check() const;

    QHash<QString, QString> m_values;
    bool m_failing = false;
};

} // namespace quorvel
