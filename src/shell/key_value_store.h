#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// One JSON store file in the data folder: a map of keys to JSON values, changed in memory
// and written only when a writer calls save().
class KeyValueStore : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] QString path() const { return m_path; }

    QCoro::Task<std::optional<QJsonValue>> get(QString key);
    QCoro::Task<bool> has(QString key);
    QCoro::Task<> set(QString key, QJsonValue value);
    QCoro::Task<> remove(QString key);
    // Writes the whole store atomically (temporary file, then rename) off the GUI thread.
    // Saves of one store land in the order they were asked for. False when the write failed;
    // the old file is then left as it was, and lastSaveError() says why.
    QCoro::Task<bool> save();
    // Why the last save failed, in the system's words; empty after a save that landed.
    [[nodiscard]] QString lastSaveError() const { return m_lastSaveError; }

    // True when the file was there but could not be read as a store (cut off, overwritten with
    // something else): it then reads as empty, and the next save would replace it for good.
    [[nodiscard]] bool isUnreadable() const { return m_unreadable; }
    // Moves an unreadable file aside as "<file>.unreadable-<time>" so that nothing in it is lost,
    // and returns the new file's name; empty when there was nothing to move or the move failed.
    QString setAsideUnreadable();

    // A store opened with openDeferred() reads its file off the GUI thread on first need: every
    // coroutine above waits for that; value() and text() do not, so their callers await this first.
    // Changes made before the file was read stay on top of what it held.
    QCoro::Task<> ensureLoaded();
    // Starts that read now, off the GUI thread, without waiting for it: for a file that is wanted
    // soon, once something else (a token) is known.
    void startLoading();
    [[nodiscard]] bool isLoaded() const { return m_loaded; }

    // Synchronous view of the in-memory map, for code that already holds the store.
    [[nodiscard]] std::optional<QJsonValue> value(const QString &key) const;
    [[nodiscard]] QStringList keys() const;

    // Large texts (the query cache keeps up to 25 MiB of JSON as one text) are held as UTF-8
    // bytes beside the JSON map: reading one out or putting one in shares the bytes instead of
    // copying them into and out of Qt's JSON storage. A text read this way is the same string
    // value() gives; a text set this way reads back through value() as a JSON string.
    // Always valid UTF-8.
    [[nodiscard]] std::optional<QByteArray> text(const QString &key) const;
    // `utf8` must be valid UTF-8.
    QCoro::Task<> setText(QString key, QByteArray utf8);

    // What a store file holds: its small values, and its large texts as UTF-8.
    struct Contents {
        QJsonObject values;
        QHash<QString, QByteArray> texts;
        bool unreadable = false; // the file had bytes that are not a store
    };
    // The text under `key` in what was read, as text() would give it; nothing when it holds none.
    [[nodiscard]] static std::optional<QByteArray> textIn(const Contents &contents, const QString &key);
    // The read startLoading() began, for work that can start off the GUI thread before the store
    // is loaded; nothing when no read is under way. The store may differ once loaded: what was
    // changed meanwhile stays on top.
    [[nodiscard]] std::optional<QFuture<Contents>> pendingRead() const { return m_loading; }

private:
    friend class KeyValueStoreFacility;
    KeyValueStore(QString path, QThreadPool *writer,
                  std::shared_ptr<const std::function<bool(QString)>> fault);
    void load();

    QString m_path;
    QJsonObject m_data;
    QHash<QString, QByteArray> m_texts;
    bool m_loaded = true;
    std::optional<QFuture<Contents>> m_loading;
    QSet<QString> m_removedBeforeLoad;
    bool m_unreadable = false;
    QString m_lastSaveError;
    QThreadPool *m_writer;
    std::shared_ptr<const std::function<bool(QString)>> m_fault;
};

// Opens store files by their path relative to the data folder; the same path gives the same store.
class KeyValueStoreFacility : public QObject {
    Q_OBJECT
public:
    explicit KeyValueStoreFacility(QString dataDir, QObject *parent = nullptr);
    ~KeyValueStoreFacility() override;

    [[nodiscard]] QString dataDir() const { return m_dataDir; }
    std::shared_ptr<KeyValueStore> open(const QString &relativePath);
    // The same, for a store whose file may be large: nothing is read until the store's first
    // coroutine call or ensureLoaded(), and then off the GUI thread.
    std::shared_ptr<KeyValueStore> openDeferred(const QString &relativePath);
    // Waits for every queued write to land; for tests and the end of the process.
    void waitForWrites();

    // Test seam: called on the writer thread after the bytes went to the temporary file and
    // before it replaces the store file; returning true makes that write fail there.
    // Set it before any save is queued.
    void setWriteFault(std::function<bool(QString path)> fault);

private:
    QString m_dataDir;
    QHash<QString, std::shared_ptr<KeyValueStore>> m_open;
    std::shared_ptr<std::function<bool(QString)>> m_fault = std::make_shared<std::function<bool(QString)>>();
    QThreadPool m_writer;
};

} // namespace quorvel
