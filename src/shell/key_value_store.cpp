#include "key_value_store.h"

#include "json_cursor.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

KeyValueStore::KeyValueStore(QString path, QThreadPool *writer,
                             std::shared_ptr<const std::function<bool(QString)>> fault)
    : m_path(std::move(path)), m_writer(writer), m_fault(std::move(fault))
{}

// The store's object read member by member: a text value (the query cache keeps 25 MiB of JSON
// as one text) is unescaped in one pass instead of going through a whole JSON document. Nothing
// when the text is anything but a plain object of distinct members; Qt's reader then decides.
static std::optional<QJsonObject> readStoreObject(const QByteArray &bytes)
{
    if (!QByteArrayView(bytes).isValidUtf8())
        return std::nullopt;
    Utf8Cursor cursor(bytes.constData(), bytes.constData() + bytes.size());
    if (!cursor.expect(u'{'))
        return std::nullopt;
    QJsonObject out;
    QString key;
    bool first = true;
    while (cursor.next(u'}', first)) {
        if (!cursor.readString(key) || !cursor.expect(u':') || out.contains(key))
            return std::nullopt;
        if (cursor.peek() == u'"') {
            QString text;
            if (!cursor.readString(text))
                return std::nullopt;
            out.insert(key, text);
            continue;
        }
        const char *begin = nullptr;
        const char *end = nullptr;
        if (!cursor.skipValue(&begin, &end))
            return std::nullopt;
        std::optional<QJsonValue> value = parseJsonValue(QByteArrayView(begin, end - begin));
        if (!value)
            return std::nullopt;
        out.insert(key, *value);
    }
    if (cursor.failed() || !cursor.atEnd())
        return std::nullopt;
    return out;
}

static QJsonObject readStoreFile(const QString &path)
{
    // A missing, unreadable or malformed file reads as an empty store.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (std::optional<QJsonObject> object = readStoreObject(bytes))
        return std::move(*object);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    return doc.isObject() ? doc.object() : QJsonObject();
}

void KeyValueStore::load()
{
    m_data = readStoreFile(m_path);
}

QCoro::Task<> KeyValueStore::ensureLoaded()
{
    if (m_loaded)
        co_return;
    if (!m_loading)
        m_loading = QtConcurrent::run(readStoreFile, m_path);
    QFuture<QJsonObject> loading = *m_loading;
    QJsonObject stored = co_await loading;
    if (m_loaded) // another caller got there first
        co_return;
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        stored.insert(it.key(), it.value());
    for (const QString &key : std::as_const(m_removedBeforeLoad))
        stored.remove(key);
    m_data = std::move(stored);
    m_removedBeforeLoad.clear();
    m_loading.reset();
    m_loaded = true;
    ++m_revision;
}

std::optional<QJsonValue> KeyValueStore::value(const QString &key) const
{
    const auto it = m_data.constFind(key);
    if (it == m_data.constEnd())
        return std::nullopt;
    return *it;
}

QCoro::Task<std::optional<QJsonValue>> KeyValueStore::get(QString key)
{
    QCoro::Task<> loading = ensureLoaded();
    co_await loading;
    co_return value(key);
}

QCoro::Task<bool> KeyValueStore::has(QString key)
{
    QCoro::Task<> loading = ensureLoaded();
    co_await loading;
    co_return m_data.contains(key);
}

QCoro::Task<> KeyValueStore::set(QString key, QJsonValue value)
{
    m_removedBeforeLoad.remove(key);
    m_data.insert(key, value);
    ++m_revision;
    co_return;
}

QCoro::Task<> KeyValueStore::remove(QString key)
{
    if (!m_loaded)
        m_removedBeforeLoad.insert(key);
    m_data.remove(key);
    ++m_revision;
    co_return;
}

static bool writeAtomically(const QString &path, const QJsonObject &data,
                            const std::shared_ptr<const std::function<bool(QString)>> &fault)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(data).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || (*fault && (*fault)(path))) {
        file.cancelWriting(); // the temporary file goes away; the store file is untouched
        return false;
    }
    return file.commit();
}

bool KeyValueStore::replaceData(QJsonObject data, quint64 revision)
{
    if (revision != m_revision)
        return false;
    m_data = std::move(data);
    ++m_revision;
    return true;
}

QCoro::Task<bool> KeyValueStore::save()
{
    // Never write a store whose file has not been read: its other keys would be lost.
    QCoro::Task<> loading = ensureLoaded();
    co_await loading;
    // The snapshot is implicitly shared: taking it costs nothing on the GUI thread, and the
    // serialising and writing happen on the facility's single writer thread, in order.
    QFuture<bool> written = QtConcurrent::run(m_writer, writeAtomically, m_path, m_data, m_fault);
    const bool ok = co_await written;
    co_return ok;
}

KeyValueStoreFacility::KeyValueStoreFacility(QString dataDir, QObject *parent)
    : QObject(parent), m_dataDir(std::move(dataDir))
{
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
}

KeyValueStoreFacility::~KeyValueStoreFacility()
{
    m_writer.waitForDone();
}

std::shared_ptr<KeyValueStore> KeyValueStoreFacility::open(const QString &relativePath)
{
    const QString path = QDir::cleanPath(m_dataDir + QLatin1Char('/') + relativePath);
    if (auto it = m_open.constFind(path); it != m_open.constEnd())
        return *it;
    std::shared_ptr<KeyValueStore> store(new KeyValueStore(path, &m_writer, m_fault));
    store->load();
    m_open.insert(path, store);
    return store;
}

std::shared_ptr<KeyValueStore> KeyValueStoreFacility::openDeferred(const QString &relativePath)
{
    const QString path = QDir::cleanPath(m_dataDir + QLatin1Char('/') + relativePath);
    if (auto it = m_open.constFind(path); it != m_open.constEnd())
        return *it;
    std::shared_ptr<KeyValueStore> store(new KeyValueStore(path, &m_writer, m_fault));
    store->m_loaded = false;
    m_open.insert(path, store);
    return store;
}

void KeyValueStoreFacility::waitForWrites()
{
    m_writer.waitForDone();
}

void KeyValueStoreFacility::setWriteFault(std::function<bool(QString path)> fault)
{
    *m_fault = std::move(fault);
}

} // namespace quorvel
