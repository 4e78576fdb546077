#include "key_value_store.h"

#include "shell/json_reading.h"
#include "shell/json_writing.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace quorvel {

KeyValueStore::KeyValueStore(QString path, QThreadPool *writer,
                             std::shared_ptr<const std::function<bool(QString)>> fault)
    : m_path(std::move(path)), m_writer(writer), m_fault(std::move(fault))
{}

namespace {

// A text at least this long (in the file, escaped) is kept as UTF-8 bytes beside the JSON map.
constexpr qsizetype kLargeText = 64 * 1024;

// The store's object read member by member: a large text (the query cache keeps 25 MiB of JSON as
// one text) is unescaped once, where it lies in the file's bytes, and kept as UTF-8, instead of going
// through a JSON document of the whole file. Nothing when the text is anything but a plain object of
// distinct members; Qt's reader then decides. `bytes` ends with SIMDJSON_PADDING bytes to spare;
// they are taken only when the answer is not nothing, and `bytesChanged` then tells whether they
// still hold the file.
std::optional<KeyValueStore::Contents> readStoreObject(QByteArray &bytes, bool &bytesChanged)
{
    ondemand::parser parser;
    ondemand::document document;
    ondemand::object object;
    const JsonText text{std::string_view(bytes.constData(), size_t(bytes.size())), bufferEnd(bytes)};
    if (!text.padded() || parser.iterate(text.view()).get(document) || document.get_object().get(object))
        return std::nullopt;
    KeyValueStore::Contents out;
    QHash<QString, std::string_view> large; // still escaped, where they lie in the file's bytes
    QSet<QString> keys;
    for (auto field : object) {
        std::string_view name;
        ondemand::value value;
        if (field.unescaped_key().get(name) || field.value().get(value))
            return std::nullopt;
        const QString key = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (keys.contains(key))
            return std::nullopt;
        keys.insert(key);
        ondemand::json_type type;
        if (value.type().get(type))
            return std::nullopt;
        if (type == ondemand::json_type::string && qsizetype(value.raw_json_token().size()) >= kLargeText) {
            // Unescaped here, a large text would take fresh memory of its size (slow pages to touch
            // on a virtual machine) and be copied back: it is unescaped in place once the whole
            // file has been understood.
            std::string_view token = value.raw_json_token();
            while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' ||
                                      token.back() == '\t'))
                token.remove_suffix(1);
            if (token.size() < 2 || token.front() != '"' || token.back() != '"')
                return std::nullopt;
            large.insert(key, token.substr(1, token.size() - 2));
            continue;
        }
        std::string_view raw;
        std::optional<QJsonValue> parsed;
        if (!rawJson(value, raw) || !(parsed = parseJsonValue(raw)))
            return std::nullopt;
        out.values.insert(key, *parsed);
    }
    if (!atEnd(document))
        return std::nullopt;
    // Only now that the whole file has been understood may its bytes change: the longest text takes
    // the file's memory (already there, and never shorter), any other gets its own.
    const auto longest = std::max_element(large.cbegin(), large.cend(),
                                          [](const auto &a, const auto &b) { return a.size() < b.size(); });
    for (auto it = large.cbegin(); it != large.cend(); ++it) {
        if (it == longest)
            continue;
        QByteArray own(qsizetype(it->size()), Qt::Uninitialized);
        const char *end = unescapeJsonText(*it, own.data());
        if (!end)
            return std::nullopt;
        own.truncate(end - own.constData());
        out.texts.insert(it.key(), std::move(own));
    }
    if (longest != large.cend()) {
        bytesChanged = true;
        const char *end = unescapeJsonText(*longest, bytes.data());
        if (!end)
            return std::nullopt;
        // What follows the text stays readable: the restore's reader reads it where it lies.
        bytes.truncate(end - bytes.constData());
        out.texts.insert(longest.key(), std::move(bytes));
    }
    return out;
}

// The file's bytes, with SIMDJSON_PADDING bytes to spare after them for the reader. A large file is
// read into memory asked for in huge pages where the system offers them: touching 25 MiB page by
// page costs more than reading and parsing it.
QByteArray readWhole(QFile &file)
{
    const qint64 size = file.size();
    if (size <= 0 || size > std::numeric_limits<qsizetype>::max() / 2)
        return file.readAll();
    constexpr auto kPadding = qsizetype(simdjson::SIMDJSON_PADDING);
    QByteArray bytes(qsizetype(size) + kPadding, Qt::Uninitialized);
#ifdef Q_OS_LINUX
    if (size >= kLargeText) {
        constexpr quintptr kHuge = 2 * 1024 * 1024;
        const quintptr from = (quintptr(bytes.data()) + kHuge - 1) & ~(kHuge - 1);
        const quintptr to = (quintptr(bytes.data()) + quintptr(size)) & ~(kHuge - 1);
        if (to > from)
            madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    }
#endif
    qint64 read = 0;
    while (read < size) {
        const qint64 n = file.read(bytes.data() + read, size - read);
        if (n <= 0)
            break;
        read += n;
    }
    std::memset(bytes.data() + read, ' ', size_t(kPadding));
    bytes.truncate(qsizetype(read));
    return bytes;
}

KeyValueStore::Contents readStoreFile(const QString &path)
{
    // A missing, unreadable or malformed file reads as an empty store.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = readWhole(file);
    bool bytesChanged = false;
    if (std::optional<KeyValueStore::Contents> contents = readStoreObject(bytes, bytesChanged))
        return std::move(*contents);
    // A text that could not be unescaped where it lay is read again for Qt's reader.
    if (bytesChanged && file.seek(0))
        bytes = readWhole(file);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject())
        return {doc.object(), {}};
    KeyValueStore::Contents unreadable;
    unreadable.unreadable = !bytes.trimmed().isEmpty();
    return unreadable;
}

} // namespace

void KeyValueStore::load()
{
    Contents contents = readStoreFile(m_path);
    m_data = std::move(contents.values);
    m_texts = std::move(contents.texts);
    m_unreadable = contents.unreadable;
}

QString KeyValueStore::setAsideUnreadable()
{
    if (!m_unreadable)
        return {};
    const QString aside = m_path + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(m_path, aside))
        return {};
    m_unreadable = false;
    return QFileInfo(aside).fileName();
}

void KeyValueStore::startLoading()
{
    if (!m_loaded && !m_loading)
        m_loading = QtConcurrent::run(readStoreFile, m_path);
}

QCoro::Task<> KeyValueStore::ensureLoaded()
{
    if (m_loaded)
        co_return;
    startLoading();
    QFuture<Contents> loading = *m_loading;
    Contents stored = co_await loading;
    if (m_loaded) // another caller got there first
        co_return;
    // What was set or removed before the file was read stays on top of what it held.
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
        stored.texts.remove(it.key());
        stored.values.insert(it.key(), it.value());
    }
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it) {
        stored.values.remove(it.key());
        stored.texts.insert(it.key(), it.value());
    }
    for (const QString &key : std::as_const(m_removedBeforeLoad)) {
        stored.values.remove(key);
        stored.texts.remove(key);
    }
    m_data = std::move(stored.values);
    m_texts = std::move(stored.texts);
    m_unreadable = stored.unreadable;
    m_removedBeforeLoad.clear();
    m_loading.reset();
    m_loaded = true;
}

std::optional<QJsonValue> KeyValueStore::value(const QString &key) const
{
    if (const auto text = m_texts.constFind(key); text != m_texts.constEnd())
        return QJsonValue(QString::fromUtf8(*text));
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
    co_return m_data.contains(key) || m_texts.contains(key);
}

QStringList KeyValueStore::keys() const
{
    QStringList keys = m_data.keys();
    keys.append(m_texts.keys());
    return keys;
}

std::optional<QByteArray> KeyValueStore::text(const QString &key) const
{
    return textIn(Contents{m_data, m_texts}, key);
}

std::optional<QByteArray> KeyValueStore::textIn(const Contents &contents, const QString &key)
{
    if (const auto text = contents.texts.constFind(key); text != contents.texts.constEnd())
        return *text;
    const auto it = contents.values.constFind(key);
    if (it == contents.values.constEnd() || !it->isString())
        return std::nullopt;
    return it->toString().toUtf8();
}

QCoro::Task<> KeyValueStore::setText(QString key, QByteArray utf8)
{
    m_removedBeforeLoad.remove(key);
    m_data.remove(key);
    m_texts.insert(key, std::move(utf8));
    co_return;
}

QCoro::Task<> KeyValueStore::set(QString key, QJsonValue value)
{
    m_removedBeforeLoad.remove(key);
    m_texts.remove(key);
    m_data.insert(key, value);
    co_return;
}

QCoro::Task<> KeyValueStore::remove(QString key)
{
    if (!m_loaded)
        m_removedBeforeLoad.insert(key);
    m_data.remove(key);
    m_texts.remove(key);
    co_return;
}

// Writes the file's text: the JSON map as Qt writes it, with the large texts as further members.
// A large text is escaped and written a piece at a time: an escaped copy of the whole of it (the
// query cache's 25 MiB) would be held beside the text while the file is written.
static bool writeStoreFileText(QIODevice &file, const QJsonObject &values,
                               const QHash<QString, QByteArray> &texts)
{
    QByteArray piece = QJsonDocument(values).toJson(QJsonDocument::Compact);
    if (texts.isEmpty())
        return file.write(piece) == piece.size();
    piece.chop(1); // the closing brace
    bool members = piece.size() > 1;
    constexpr qsizetype kPiece = 1024 * 1024;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        if (members)
            piece.append(',');
        members = true;
        appendJsonString(piece, it.key().toUtf8());
        piece.append(":\"");
        const QByteArrayView text(*it);
        for (qsizetype at = 0; at < text.size(); at += kPiece) {
            appendJsonStringContent(piece, text.sliced(at, std::min(kPiece, text.size() - at)));
            if (file.write(piece) != piece.size())
                return false;
            piece.resize(0); // keeps its memory for the next piece
        }
        piece.append('"');
    }
    piece.append('}');
    return file.write(piece) == piece.size();
}

// Empty when the file landed; otherwise why it did not.
static QString writeAtomically(const QString &path, const QJsonObject &values,
                               const QHash<QString, QByteArray> &texts,
                               const std::shared_ptr<const std::function<bool(QString)>> &fault)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo(path).isDir())
        return QStringLiteral("%1 is a folder").arg(QFileInfo(path).fileName());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!writeStoreFileText(file, values, texts)) {
        const QString error = file.errorString();
        file.cancelWriting(); // the temporary file goes away; the store file is untouched
        return error;
    }
    if (*fault && (*fault)(path)) {
        file.cancelWriting();
        return QStringLiteral("the write failed");
    }
    if (!file.commit())
        return file.errorString().isEmpty() ? QStringLiteral("the file could not be replaced")
                                            : file.errorString();
    return {};
}

QCoro::Task<bool> KeyValueStore::save()
{
    // Never write a store whose file has not been read: its other keys would be lost.
    QCoro::Task<> loading = ensureLoaded();
    co_await loading;
    // The snapshot is implicitly shared: taking it costs nothing on the GUI thread, and the
    // serialising and writing happen on the facility's single writer thread, in order.
    QFuture<QString> written = QtConcurrent::run(m_writer, writeAtomically, m_path, m_data, m_texts, m_fault);
    QPointer<KeyValueStore> self(this); // the store may be gone when the write lands
    const QString error = co_await written;
    if (self)
        self->m_lastSaveError = error;
    co_return error.isEmpty();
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
