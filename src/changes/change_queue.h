#pragma once

#include "changes/change.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class KeyValueStore;

// The store key of one token's queue in "offline-queue.json".
[[nodiscard]] QString queueKeyForToken(const QString &token);

// Serialised form of a list: the text stored under the queue's key.
[[nodiscard]] QString serializeQueue(const ChangeList &ops);
// The list stored in `text`, or nothing when it is not a queue of this format version.
[[nodiscard]] std::optional<ChangeList> parseQueue(const QString &text);

// The user's edits that have not reached GitHub yet, for the current token: one ordered list,
// kept in memory, told to listeners after every change and written to "offline-queue.json"
// in order. The list is a value: every change makes a new one, so a reader's copy never moves.
// A write that fails is tried again until it lands, and says why meanwhile.
class ChangeQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveStateChanged)
    Q_PROPERTY(int heldCount READ heldCount NOTIFY saveStateChanged)
    Q_PROPERTY(QString setAsideFile READ setAsideFile NOTIFY saveStateChanged)
public:
    // The first wait before a failed write is tried again; it doubles up to kMaxRetryMs.
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kMaxRetryMs = 30000;

    // `currentToken` answers the token in use, so that no write ever puts it on disk.
    ChangeQueue(std::shared_ptr<KeyValueStore> store, std::function<QString()> currentToken,
                QObject *parent = nullptr);
    ~ChangeQueue() override;

    [[nodiscard]] ChangeList getOps() const { return m_ops; }
    [[nodiscard]] std::optional<QString> getBusyId() const { return m_busyId; }
    [[nodiscard]] bool loaded() const { return m_key.has_value(); }
    [[nodiscard]] std::optional<QString> key() const { return m_key; }
    // Grows with every change of the list or the busy id; a cheap way to see that it moved.
    [[nodiscard]] quint64 revision() const { return m_revision; }
    [[nodiscard]] std::optional<Change> find(const QString &id) const;
    // Whether any Change, in any state and of any board, is about this item.
    [[nodiscard]] bool hasChangeForItem(const QString &itemId) const;
    [[nodiscard]] bool hasPending() const;

    // Reads the list stored under `key`. A load overtaken by another load or by unload()
    // leaves the queue alone.
    QCoro::Task<> load(QString key);
    // Forgets the list in memory; the file keeps it for the next time this token is used.
    void unload();
    // Sign-out: forgets the list and removes it from the file after the pending writes.
    QCoro::Task<> clear();

    void enqueue(const Change &change);
    void update(const QString &id, const std::function<void(Change &)> &patch);
    void remove(const QString &id);
    void setBusy(const std::optional<QString> &id);
    // Back to "pending" without its message; `force` is "Use mine".
    void retry(const QString &id, bool force = false);
    // Finishes when every write asked for so far has landed (or been skipped).
    QCoro::Task<> flush();

    // Why the list could not be written to the file, in the system's words; empty once a write
    // landed.
    [[nodiscard]] QString saveError() const { return m_saveError; }
    // Changes kept in memory only because their text holds the token (a comment that quotes
    // it): they are never written to the file and go when the program quits.
    [[nodiscard]] int heldCount() const { return int(m_heldIds.size()); }
    [[nodiscard]] bool isHeld(const QString &id) const { return m_heldIds.contains(id); }
    // The name an unreadable queue file was moved aside to at load, until dismissed.
    [[nodiscard]] QString setAsideFile() const { return m_setAsideFile; }
    Q_INVOKABLE void dismissSetAside();

Q_SIGNALS:
    void changed();
    void saveStateChanged();

private:
    void notify();
    void save();
    QCoro::Task<> runWrites();
    void settleWaiters();
    void setSaveState(const QString &error, const QSet<QString> &held);
    void scheduleRetry();

    std::shared_ptr<KeyValueStore> m_store;
    std::function<QString()> m_currentToken;
    ChangeList m_ops;
    std::optional<QString> m_busyId;
    std::optional<QString> m_key;
    quint64 m_revision = 0;
    quint64 m_loadGeneration = 0;
    std::optional<QString> m_pendingWriteKey;
    bool m_writing = false;
    quint64 m_writesAsked = 0;
    quint64 m_writesSettled = 0;
    std::vector<std::pair<quint64, std::shared_ptr<QPromise<void>>>> m_flushWaiters;
    QString m_saveError;
    QSet<QString> m_heldIds;
    QString m_setAsideFile;
    QTimer *m_retry = nullptr;
    int m_retryMs = kFirstRetryMs;
};

} // namespace quorvel
