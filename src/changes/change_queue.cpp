#include "changes/change_queue.h"

#include "changes/change_rules.h"
#include "shell/key_value_store.h"
#include "state/token_fingerprint.h"
#include "state/token_guard.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace quorvel {

namespace {
constexpr int kFormatVersion = 1;
}

QString queueKeyForToken(const QString &token)
{
    return QStringLiteral("queue:") + tokenFingerprint(token);
}

QString serializeQueue(const ChangeList &ops)
{
    QJsonArray list;
    for (const Change &c : ops)
        list.append(changeToJson(c));
    const QJsonObject root{{QLatin1String("v"), kFormatVersion}, {QLatin1String("ops"), list}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

std::optional<ChangeList> parseQueue(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    const QJsonValue v = root.value(QLatin1String("v"));
    if (!v.isDouble() || v.toDouble() != kFormatVersion || !root.value(QLatin1String("ops")).isArray())
        return std::nullopt;
    ChangeList ops;
    for (const QJsonValue &entry : root.value(QLatin1String("ops")).toArray())
        ops.append(changeFromJson(entry.toObject()));
    return ops;
}

ChangeQueue::ChangeQueue(std::shared_ptr<KeyValueStore> store, std::function<QString()> currentToken,
                         QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_currentToken(std::move(currentToken)),
      m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (m_key)
            save();
    });
}

ChangeQueue::~ChangeQueue() = default;

std::optional<Change> ChangeQueue::find(const QString &id) const
{
    for (const Change &c : m_ops) {
        if (c.id == id)
            return c;
    }
    return std::nullopt;
}

bool ChangeQueue::hasChangeForItem(const QString &itemId) const
{
    return std::any_of(m_ops.cbegin(), m_ops.cend(),
                       [&itemId](const Change &c) { return c.itemId == itemId; });
}

bool ChangeQueue::hasPending() const
{
    return std::any_of(m_ops.cbegin(), m_ops.cend(), [](const Change &c) { return c.isPending(); });
}

void ChangeQueue::notify()
{
    ++m_revision;
    Q_EMIT changed();
}

QCoro::Task<> ChangeQueue::load(QString key)
{
    const quint64 generation = ++m_loadGeneration;
    m_key = key;
    // A file that cannot be read would be replaced by the next write, and every edit in it lost:
    // it goes aside first, for the user to keep.
    if (m_store && m_store->isUnreadable()) {
        const QString aside = m_store->setAsideUnreadable();
        if (!aside.isEmpty()) {
            m_setAsideFile = aside;
            Q_EMIT saveStateChanged();
        }
    }
    std::optional<ChangeList> stored;
    {
        std::shared_ptr<KeyValueStore> store = m_store;
        QPointer<ChangeQueue> self(this);
        std::optional<QJsonValue> value = co_await store->get(key);
        if (!self)
            co_return;
        if (value && value->isString())
            stored = parseQueue(value->toString());
    }
    // Overtaken by another load or an unload: that one decides what the queue holds.
    if (generation != m_loadGeneration || m_key != key)
        co_return;
    m_ops = stored.value_or(ChangeList{});
    m_busyId.reset();
    notify();
}

void ChangeQueue::unload()
{
    ++m_loadGeneration;
    m_key.reset();
    m_ops = {};
    m_busyId.reset();
    m_retry->stop();
    setSaveState({}, {});
    notify();
}

QCoro::Task<> ChangeQueue::clear()
{
    const std::optional<QString> key = m_key;
    unload();
    if (!key)
        co_return;
    QPointer<ChangeQueue> self(this);
    std::shared_ptr<KeyValueStore> store = m_store;
    co_await flush();
    if (!self)
        co_return;
    co_await store->remove(*key);
    const bool saved = co_await store->save();
    Q_UNUSED(saved); // a failed removal is ignored; the list stays until the next sign-out
}

void ChangeQueue::enqueue(const Change &change)
{
    m_ops = mergeChange(m_ops, change, m_busyId);
    notify();
    save();
}

void ChangeQueue::update(const QString &id, const std::function<void(Change &)> &patch)
{
    for (qsizetype i = 0; i < m_ops.size(); ++i) {
        if (m_ops.at(i).id != id)
            continue;
        ChangeList next = m_ops;
        patch(next[i]);
        m_ops = next;
        notify();
        save();
        return;
    }
}

void ChangeQueue::remove(const QString &id)
{
    for (qsizetype i = 0; i < m_ops.size(); ++i) {
        if (m_ops.at(i).id != id)
            continue;
        ChangeList next = m_ops;
        next.removeAt(i);
        m_ops = next;
        notify();
        save();
        return;
    }
}

void ChangeQueue::setBusy(const std::optional<QString> &id)
{
    if (id == m_busyId)
        return;
    m_busyId = id;
    notify();
}

void ChangeQueue::retry(const QString &id, bool force)
{
    update(id, [force](Change &c) {
        c.state = ChangeState::Pending;
        c.message.reset();
        c.force = force;
    });
}

void ChangeQueue::save()
{
    if (!m_key)
        return;
    ++m_writesAsked;
    // Writes are chained: one runs at a time, and the changes made meanwhile are written
    // together by the next one. Each write holds the whole list as it was at one moment.
    m_pendingWriteKey = *m_key;
    if (!m_writing)
        runWrites();
}

QCoro::Task<> ChangeQueue::runWrites()
{
    m_writing = true;
    QPointer<ChangeQueue> self(this);
    std::shared_ptr<KeyValueStore> store = m_store;
    while (m_pendingWriteKey) {
        const QString key = *m_pendingWriteKey;
        m_pendingWriteKey.reset();
        const quint64 covered = m_writesAsked;
        // A write made for a token that is no longer loaded would bring back a list the
        // user has left or signed out of.
        if (m_key && *m_key == key) {
            // The token never reaches the file: a Change whose text holds it (a comment quoting
            // it) stays in memory only, and every other Change is still written.
            const QString token = m_currentToken ? m_currentToken() : QString();
            ChangeList kept;
            QSet<QString> held;
            for (const Change &c : std::as_const(m_ops)) {
                if (carriesToken(serializeQueue({c}), token))
                    held.insert(c.id);
                else
                    kept.append(c);
            }
            // Named, value and task: a temporary inside a co_await expression is destroyed twice
            // by the compiler this program is built with.
            const QJsonValue queued(serializeQueue(kept));
            QCoro::Task<> storing = store->set(key, queued);
            co_await storing;
            const bool saved = co_await store->save();
            if (!self)
                co_return;
            setSaveState(saved ? QString() : store->lastSaveError(), held);
            if (!saved)
                scheduleRetry();
        }
        m_writesSettled = std::max(m_writesSettled, covered);
        settleWaiters();
    }
    m_writing = false;
}

void ChangeQueue::setSaveState(const QString &error, const QSet<QString> &held)
{
    if (error.isEmpty())
        m_retryMs = kFirstRetryMs;
    if (error == m_saveError && held == m_heldIds)
        return;
    m_saveError = error;
    m_heldIds = held;
    Q_EMIT saveStateChanged();
}

void ChangeQueue::scheduleRetry()
{
    // The list on disk is older than the one in memory: keep trying, less often each time.
    if (m_retry->isActive())
        return;
    m_retry->start(m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, kMaxRetryMs);
}

void ChangeQueue::dismissSetAside()
{
    if (m_setAsideFile.isEmpty())
        return;
    m_setAsideFile.clear();
    Q_EMIT saveStateChanged();
}

void ChangeQueue::settleWaiters()
{
    for (auto it = m_flushWaiters.begin(); it != m_flushWaiters.end();) {
        if (it->first <= m_writesSettled) {
            it->second->finish();
            it = m_flushWaiters.erase(it);
        } else {
            ++it;
        }
    }
}

QCoro::Task<> ChangeQueue::flush()
{
    if (m_writesSettled >= m_writesAsked)
        co_return;
    // A promise rather than a signal: it also ends the wait when the queue goes away.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    m_flushWaiters.emplace_back(m_writesAsked, std::move(promise));
    co_await done;
}

} // namespace quorvel
