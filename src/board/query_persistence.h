#pragma once

#include "board/query_cache.h"

#include <QCoroTask>
#include <QFuture>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// "query-cache.json": the query cache on disk, so that every board already opened shows at once on
// the next start and stays available offline. The file belongs to one token (its fingerprint is
// in the buster), expires after 7 days, and holds at most 15 boards' cards, 300 comment threads
// and 25 MiB of text, newest first. Turning the cache into text and writing it happen off the GUI
// thread; the GUI thread only takes a snapshot (implicitly shared data).
namespace quorvel {

class KeyValueStore;
class LocalStorage;

struct PersistLimits {
    int maxBoards = 15;                 // "project-items" entries kept
    int maxCommentThreads = 300;        // "issue-comments" entries kept
    qint64 maxChars = 25 * 1024 * 1024; // characters of JSON text over the kept entries
};

// What pruneForDisk needs to know of one entry.
struct DiskEntryInfo {
    QString kind;
    QJsonValue projectId; // the key's second member
    qint64 dataUpdatedAt = 0;
    qint64 chars = 0; // length of the entry's JSON text
};

// The entries that go to disk, as indices in their original order: the newest boards and comment
// threads within the counts, then the oldest comment threads and boards (never the newest board)
// dropped until the text fits. Lanes of boards dropped by count go too; other kinds always stay.
[[nodiscard]] QList<int> pruneForDisk(const QList<DiskEntryInfo> &entries, const PersistLimits &limits = {});

// "1.0.1:" followed by the token's fingerprint.
[[nodiscard]] QString queryCacheBuster(const QString &token);

// Length in UTF-16 code units (what the limits count) of UTF-8 text.
[[nodiscard]] qint64 utf16Length(const QByteArray &utf8);

class QueryCachePersistence : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxAgeMs = 7LL * 24 * 60 * 60 * 1000;
    static constexpr qint64 kThrottleMs = 1000;

    // `store` is the handle of "query-cache.json"; `localStorage` may be null (the legacy key is
    // then not removed).
    QueryCachePersistence(QueryCache *cache, std::shared_ptr<KeyValueStore> store, LocalStorage *localStorage,
                          QObject *parent = nullptr);
    ~QueryCachePersistence() override;

    void setLimits(const PersistLimits &limits) { m_limits = limits; }
    // Writes one text (UTF-8) under the key and saves; false when it failed. Replaceable for tests.
    using TextWriter = std::function<QCoro::Task<bool>(QByteArray text)>;
    void setTextWriter(TextWriter writer) { m_writeText = std::move(writer); }

    // A real token became current: reads the file back into the cache (an expired, foreign or
    // unreadable file is deleted), then writes on every change of the cache. Throws after
    // deleting an unreadable file; persistence starts all the same.
    QCoro::Task<> restoreQueryCache(QString token);
    // Starts reading the file off the GUI thread as soon as the store has it, while the keyring is
    // asked for `token`: the first restoreQueryCache() takes that reading when the file was written
    // for its token and the store still holds the same text. When the keyring has no token, the
    // reading is let go.
    void restoreEarly(QFuture<QString> token);
    // The token is about to change: no further changes lead to writes (one already waiting still
    // happens, for the token it was taken for).
    void stopQueryCachePersistence();
    // Sign-out: stops, forbids every further write (also one waiting) and deletes the file's key.
    QCoro::Task<> clearQueryCache();

    // The program is closing: the cache as it is now goes to the store's writer at once (the
    // facility's shutdown waits for it), and nothing is written after it.
    void flushBeforeQuit();

    [[nodiscard]] bool isPersisting() const { return m_subscribed; }
    [[nodiscard]] bool isWriting() const { return m_writing; }

Q_SIGNALS:
    // A snapshot reached the file with this many entries.
    void written(int entries);
    // A snapshot was given up: writing forbidden, the token in the text, or every write failed.
    void writeSkipped();

private:
    struct Snapshot;
    struct EarlyRestore;
    void subscribe();
    void unsubscribe();
    void requestWrite();
    [[nodiscard]] std::shared_ptr<Snapshot> takeSnapshot() const;
    void pump();
    QCoro::Task<> write(std::shared_ptr<const Snapshot> snapshot);
    QCoro::Task<bool> removeStored();

    QPointer<QueryCache> m_cache;
    std::shared_ptr<KeyValueStore> m_store;
    LocalStorage *m_localStorage;
    PersistLimits m_limits;
    std::shared_ptr<bool> m_retired = std::make_shared<bool>(false);
    TextWriter m_writeText;
    quint64 m_generation = 0;
    std::unique_ptr<EarlyRestore> m_early;
    QString m_token;
    QString m_buster;
    bool m_writeAllowed = false;
    bool m_subscribed = false;
    QList<QMetaObject::Connection> m_connections;
    // The throttled writer.
    std::shared_ptr<const Snapshot> m_waiting;
    bool m_writing = false;
    bool m_hasWritten = false;
    qint64 m_lastWriteEnd = 0;
    ClockTimerHandle m_throttle;
};

} // namespace quorvel
