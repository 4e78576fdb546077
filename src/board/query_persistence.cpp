#include "board/query_persistence.h"

#include "board/card_reader.h"
#include "shell/json_reading.h"

#include "shell/app_paths.h"
#include "shell/key_value_store.h"
#include "state/local_storage.h"
#include "state/store_keys.h"
#include "state/token_fingerprint.h"
#include "state/token_guard.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <variant>

namespace quorvel {

namespace {

const QString kStoreKey = QString::fromLatin1(store_keys::kQueryCacheKey);
const QString kLegacyLocalKey = QString::fromLatin1(store_keys::kLegacyQueryCacheLocalKey);

// The kinds that go to disk: all eight of the cache.
bool isPersistedKind(const QString &kind)
{
    static const QStringList kinds{
        QString::fromLatin1(query_kind::kBoards),       QString::fromLatin1(query_kind::kRepos),
        QString::fromLatin1(query_kind::kRepo),         QString::fromLatin1(query_kind::kProjectColumns),
        QString::fromLatin1(query_kind::kProjectItems), QString::fromLatin1(query_kind::kRepoLabels),
        QString::fromLatin1(query_kind::kLabels),       QString::fromLatin1(query_kind::kIssueComments)};
    return kinds.contains(kind);
}

QByteArray jsonText(const QJsonValue &value)
{
    // QJsonDocument writes arrays and objects only; wrap and unwrap anything else.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Turning 25 MiB of JSON into cards is most of a restore, and a few boards are most of that: every
// core takes one entry at a time, the longest first, so that no core is left with a run of boards
// while the others are done.
// `State` is what each core keeps from one entry to the next.
template <typename Item, typename Result, typename State, typename Size, typename Read>
QList<Result> readOnEveryCore(const QList<Item> &items, Size size, Read read)
{
    QList<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return size(items[a]) > size(items[b]); });
    QList<Result> results(items.size());
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        State state;
        for (qsizetype i = next++; i < order.size(); i = next++)
            results[order[i]] = read(items[order[i]], state);
    };
    // The caller works too; a helper the pool cannot start at once runs in the caller's wait.
    QList<QFuture<void>> helpers;
    for (int h = 1; h < QThread::idealThreadCount() && h < items.size(); ++h)
        helpers.append(QtConcurrent::run(work));
    work();
    for (QFuture<void> &helper : helpers)
        helper.waitForFinished();
    return results;
}

} // namespace

qint64 utf16Length(const QByteArray &utf8)
{
    qint64 units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            ++units; // a lead byte: one code point
        if (byte >= 0xF0)
            ++units; // four-byte sequences are surrogate pairs in UTF-16
    }
    return units;
}

QString queryCacheBuster(const QString &token)
{
    return QString::fromLatin1(kVersion) + QLatin1Char(':') + tokenFingerprint(token);
}

QList<int> pruneForDisk(const QList<DiskEntryInfo> &entries, const PersistLimits &limits)
{
    const int n = int(entries.size());
    std::vector<bool> keep(size_t(n), true);
    const auto newestFirst = [&](const QString &kind) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            if (entries[i].kind == kind)
                out.push_back(i);
        }
        std::stable_sort(out.begin(), out.end(),
                         [&](int a, int b) { return entries[a].dataUpdatedAt > entries[b].dataUpdatedAt; });
        return out;
    };

    const std::vector<int> boards = newestFirst(QString::fromLatin1(query_kind::kProjectItems));
    QList<QJsonValue> droppedProjects;
    for (size_t i = size_t(std::max(limits.maxBoards, 0)); i < boards.size(); ++i) {
        keep[size_t(boards[i])] = false;
        droppedProjects.append(entries[boards[i]].projectId);
    }
    for (int i = 0; i < n; ++i) {
        if (entries[i].kind == QLatin1String(query_kind::kProjectColumns) &&
            droppedProjects.contains(entries[i].projectId))
            keep[size_t(i)] = false;
    }
    const std::vector<int> threads = newestFirst(QString::fromLatin1(query_kind::kIssueComments));
    for (size_t i = size_t(std::max(limits.maxCommentThreads, 0)); i < threads.size(); ++i)
        keep[size_t(threads[i])] = false;

    qint64 total = 0;
    for (int i = 0; i < n; ++i) {
        if (keep[size_t(i)])
            total += entries[i].chars;
    }
    if (total > limits.maxChars) {
        // Comment threads and boards, oldest first; the newest board's cards always stay.
        std::vector<int> candidates;
        for (size_t i = 0; i < threads.size(); ++i) {
            if (keep[size_t(threads[i])])
                candidates.push_back(threads[i]);
        }
        for (size_t i = 1; i < boards.size(); ++i) {
            if (keep[size_t(boards[i])])
                candidates.push_back(boards[i]);
        }
        std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) {
            if (entries[a].dataUpdatedAt != entries[b].dataUpdatedAt)
                return entries[a].dataUpdatedAt < entries[b].dataUpdatedAt;
            return a < b;
        });
        for (int i : candidates) {
            if (total <= limits.maxChars)
                break;
            keep[size_t(i)] = false;
            total -= entries[i].chars;
        }
    }

    QList<int> kept;
    for (int i = 0; i < n; ++i) {
        if (keep[size_t(i)])
            kept.append(i);
    }
    return kept;
}

struct QueryCachePersistence::Snapshot {
    QString buster;
    qint64 timestamp = 0;
    QString token;
    QueryKinds kinds;
    QList<QueryCache::EntrySnapshot> entries;
};

namespace {

// One entry in its disk form, serialised once per write and reused by the retries.
struct PreparedEntry {
    QByteArray json;
    DiskEntryInfo info;
};

// The entry's text with its data written in place of the null it was written with. Qt writes members
// in key order: "state" is an entry's last member and "data" the first of its state, so the last
// `"state":{"data":null` of the text is the data's place. The data is appended to the text's
// beginning where it is made: one buffer of the board's size, not two.
QByteArray withDataText(const QByteArray &entryJson, const QueryKind &kind, const QVariant &data)
{
    static const QByteArray place = QByteArrayLiteral("\"state\":{\"data\":null");
    const qsizetype at = entryJson.lastIndexOf(place);
    if (at < 0)
        return entryJson;
    const qsizetype dataAt = at + place.size() - 4;
    QByteArray out = entryJson.left(dataAt);
    kind.appendJsonText(out, data);
    out += QByteArrayView(entryJson).sliced(dataAt + 4);
    return out;
}

QList<PreparedEntry> prepareEntries(const QList<QueryCache::EntrySnapshot> &entries, const QueryKinds &kinds,
                                    qint64 dehydratedAt)
{
    QList<PreparedEntry> out;
    out.reserve(entries.size());
    for (const auto &entry : entries) {
        const QueryState &st = entry.state;
        // Written as settled: a restored entry is a successful, idle one.
        const QueryKind &kind = kinds.of(entry.kind);
        // Data written as text is put in place of a null once the rest is written.
        QJsonObject state{{QStringLiteral("data"), kind.appendJsonText ? QJsonValue() : kind.toJson(st.data)},
                          {QStringLiteral("dataUpdateCount"), st.dataUpdateCount},
                          {QStringLiteral("dataUpdatedAt"), double(st.dataUpdatedAt)},
                          {QStringLiteral("error"), QJsonValue::Null},
                          {QStringLiteral("errorUpdateCount"), st.errorUpdateCount},
                          {QStringLiteral("errorUpdatedAt"), double(st.errorUpdatedAt)},
                          {QStringLiteral("fetchFailureCount"), 0},
                          {QStringLiteral("fetchFailureReason"), QJsonValue::Null},
                          {QStringLiteral("fetchMeta"), QJsonValue::Null},
                          {QStringLiteral("isInvalidated"), st.isInvalidated},
                          {QStringLiteral("status"), QStringLiteral("success")},
                          {QStringLiteral("fetchStatus"), QStringLiteral("idle")}};
        const QJsonObject object{{QStringLiteral("queryKey"), entry.key},
                                 {QStringLiteral("queryHash"), entry.hash},
                                 {QStringLiteral("dehydratedAt"), double(dehydratedAt)},
                                 {QStringLiteral("state"), state}};
        PreparedEntry prepared;
        prepared.json = QJsonDocument(object).toJson(QJsonDocument::Compact);
        if (kind.appendJsonText)
            prepared.json = withDataText(prepared.json, kind, st.data);
        prepared.info.kind = entry.kind;
        prepared.info.projectId = entry.key.size() > 1 ? entry.key.at(1) : QJsonValue();
        prepared.info.dataUpdatedAt = st.dataUpdatedAt;
        prepared.info.chars = utf16Length(prepared.json);
        out.append(std::move(prepared));
    }
    return out;
}

struct BuiltText {
    QByteArray text; // UTF-8
    int kept = 0;
    bool carriesToken = false;
};

BuiltText buildText(const QList<PreparedEntry> &entries, const PersistLimits &limits, const QString &buster,
                    qint64 timestamp, const QString &token)
{
    QList<DiskEntryInfo> infos;
    infos.reserve(entries.size());
    qint64 bytes = 0;
    for (const auto &entry : entries) {
        infos.append(entry.info);
        bytes += entry.json.size() + 1;
    }
    const QList<int> kept = pruneForDisk(infos, limits);

    QByteArray out;
    out.reserve(bytes + 256);
    out += "{\"buster\":" + jsonText(buster) + ",\"timestamp\":" + QByteArray::number(timestamp) +
           ",\"clientState\":{\"mutations\":[],\"queries\":[";
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (i > 0)
            out += ',';
        out += entries[kept[i]].json;
    }
    out += "]}}";
    BuiltText built;
    built.text = std::move(out);
    built.kept = int(kept.size());
    built.carriesToken = carriesToken(built.text, token);
    return built;
}

// The entry a failed write leaves out next: the oldest data, the first of equals.
qsizetype oldestIndex(const QList<PreparedEntry> &entries)
{
    qsizetype oldest = 0;
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (entries[i].info.dataUpdatedAt < entries[oldest].info.dataUpdatedAt)
            oldest = i;
    }
    return oldest;
}

struct RestoredEntry {
    QueryKey key;
    QVariant data;
    qint64 dataUpdatedAt = 0;
};

struct RestoreResult {
    enum Status { Ok, Discard, Unreadable } status = Unreadable;
    QList<RestoredEntry> entries;
    // The buster the file was written under (read whether or not it was asked for).
    QString buster;
};

// Which token's file may be restored: a buster, or any (the file's own is then in the result).
using WantedBuster = std::optional<QString>;

bool busterFits(const WantedBuster &wanted, const QString &stored)
{
    return !wanted || *wanted == stored;
}

// One stored query, as the cache keeps it, or nothing when it is not one to restore.
std::optional<RestoredEntry> restoredEntry(const QJsonValue &query, const QueryKinds &kinds)
{
    const QJsonValue key = query[QLatin1String("queryKey")];
    const QJsonValue state = query[QLatin1String("state")];
    if (!key.isArray() || key.toArray().isEmpty() || !state.isObject())
        return std::nullopt;
    const QString kind = key.toArray().first().toString();
    const QJsonValue data = state[QLatin1String("data")];
    if (!isPersistedKind(kind) || !kinds.of(kind).isPersistable() || data.isUndefined() || data.isNull())
        return std::nullopt;
    return RestoredEntry{key.toArray(), kinds.of(kind).fromJson(data),
                         qint64(state[QLatin1String("dataUpdatedAt")].toDouble())};
}

RestoreResult parsePersistedTree(const QByteArray &text, const WantedBuster &buster, qint64 now,
                                 const QueryKinds &kinds)
{
    RestoreResult result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return result;
    const QJsonObject root = doc.object();
    const QJsonValue timestamp = root.value(QLatin1String("timestamp"));
    result.buster = root.value(QLatin1String("buster")).toString();
    if (!timestamp.isDouble() || now - qint64(timestamp.toDouble()) > QueryCachePersistence::kMaxAgeMs ||
        !busterFits(buster, result.buster)) {
        result.status = RestoreResult::Discard;
        return result;
    }
    result.status = RestoreResult::Ok;
    const QJsonArray queries = root.value(QLatin1String("clientState"))[QLatin1String("queries")].toArray();
    const QList<QJsonValue> list(queries.begin(), queries.end());
    const auto restored = readOnEveryCore<QJsonValue, std::optional<RestoredEntry>, std::monostate>(
        list, [](const QJsonValue &) { return 0; },
        [&kinds](const QJsonValue &query, std::monostate &) { return restoredEntry(query, kinds); });
    for (const auto &entry : restored) {
        if (entry)
            result.entries.append(*entry);
    }
    return result;
}

// A stored query's text as read: the entry to restore, if any, and whether the text was JSON at all
// (when one is not, the whole file is left to Qt's reader, which refuses it).
struct ReadQuery {
    bool valid = true;
    std::optional<RestoredEntry> entry;
};

// One stored query read from its text: the key and the state's plain members, the cards of a board
// straight into records, any other data through Qt's reader.
ReadQuery readStoredQuery(const JsonText &text, const QueryKinds &kinds, JsonParsers &parsers)
{
    std::optional<QJsonValue> key;
    std::string_view data;
    bool stateIsObject = false;
    double updatedAt = 0;
    const bool understood = [&] {
        ondemand::document document;
        ondemand::object query;
        if (parsers.main.iterate(text.view()).get(document) || document.get_object().get(query))
            return false;
        bool keySeen = false;
        bool stateSeen = false;
        for (auto field : query) {
            std::string_view name;
            ondemand::value value;
            if (field.unescaped_key().get(name) || field.value().get(value))
                return false;
            if (name == "queryKey") {
                std::string_view raw;
                if (keySeen || !rawJson(value, raw) || !(key = parseJsonValue(raw)))
                    return false; // a repeated member: Qt's reader decides which one counts
                keySeen = true;
                continue;
            }
            if (name != "state") {
                if (!readThrough(value))
                    return false;
                continue;
            }
            ondemand::json_type type;
            if (stateSeen || value.type().get(type))
                return false;
            stateSeen = true;
            stateIsObject = type == ondemand::json_type::object;
            ondemand::object state;
            if (!stateIsObject) {
                if (!readThrough(value))
                    return false;
                continue;
            }
            if (value.get_object().get(state))
                return false;
            bool dataSeen = false;
            bool updatedSeen = false;
            for (auto member : state) {
                ondemand::value inner;
                if (member.unescaped_key().get(name) || member.value().get(inner))
                    return false;
                if (name == "data") {
                    if (dataSeen || !rawJson(inner, data))
                        return false;
                    dataSeen = true;
                } else if (name == "dataUpdatedAt") {
                    if (updatedSeen || inner.type().get(type))
                        return false;
                    updatedSeen = true;
                    if (type == ondemand::json_type::number
                            ? inner.get_double().get(updatedAt) != simdjson::SUCCESS
                            : !readThrough(inner))
                        return false;
                } else if (!readThrough(inner)) {
                    return false;
                }
            }
        }
        return atEnd(document);
    }();
    if (!understood) {
        const std::optional<QJsonValue> query = parseJsonValue(text.text);
        return {query.has_value(), query ? restoredEntry(*query, kinds) : std::nullopt};
    }
    // The data's text is checked by whichever reader reads it.
    const auto dataValue = [&] { return parseJsonValue(data); };
    if (!key || !key->isArray() || key->toArray().isEmpty() || !stateIsObject || data.empty() ||
        data.front() == 'n')
        return {data.empty() || dataValue().has_value(), std::nullopt};
    const QString kind = key->toArray().first().toString();
    if (!isPersistedKind(kind) || !kinds.of(kind).isPersistable())
        return {dataValue().has_value(), std::nullopt};
    if (kind == QLatin1String(query_kind::kProjectItems)) {
        if (std::optional<CardList> cards = readCardList(text.part(data), parsers))
            return {true,
                    RestoredEntry{key->toArray(), QVariant::fromValue(std::move(*cards)), qint64(updatedAt)}};
    }
    const std::optional<QJsonValue> value = dataValue();
    if (!value)
        return {false, std::nullopt};
    return {true, RestoredEntry{key->toArray(), kinds.of(kind).fromJson(*value), qint64(updatedAt)}};
}

// A PersistedClient read with simdjson: the root's members in one pass, then the queries on every
// core. Nothing when the text is not understood; Qt's reader then has the last word.
std::optional<RestoreResult> readPersisted(const JsonText &text, const WantedBuster &buster, qint64 now,
                                           const QueryKinds &kinds)
{
    // On the heap, to be let go before the entries are read: its index of the whole text is as large
    // as the index each core then makes of the longest board.
    auto parser = std::make_unique<ondemand::parser>();
    ondemand::document document;
    ondemand::object root;
    if (!text.padded() || parser->iterate(text.view()).get(document) || document.get_object().get(root))
        return std::nullopt;
    QString storedBuster;
    std::optional<double> timestamp;
    bool busterSeen = false;
    bool timestampSeen = false;
    bool clientSeen = false;
    QList<JsonText> queries;
    for (auto field : root) {
        std::string_view name;
        ondemand::value value;
        ondemand::json_type type;
        if (field.unescaped_key().get(name) || field.value().get(value) || value.type().get(type))
            return std::nullopt;
        bool ok = true;
        if (name == "buster") {
            std::string_view stored;
            ok = !busterSeen &&
                 (type == ondemand::json_type::string ? !value.get_string().get(stored) : readThrough(value));
            storedBuster = QString::fromUtf8(stored.data(), qsizetype(stored.size()));
            busterSeen = true;
        } else if (name == "timestamp") {
            double number = 0;
            ok = !timestampSeen &&
                 (type == ondemand::json_type::number ? !value.get_double().get(number) : readThrough(value));
            if (ok && type == ondemand::json_type::number)
                timestamp = number;
            timestampSeen = true;
        } else if (name == "clientState" && type == ondemand::json_type::object && !clientSeen) {
            clientSeen = true;
            ondemand::object client;
            if (value.get_object().get(client))
                return std::nullopt;
            bool queriesSeen = false;
            for (auto member : client) {
                ondemand::value inner;
                if (member.unescaped_key().get(name) || member.value().get(inner))
                    return std::nullopt;
                if (name != "queries") {
                    if (!readThrough(inner))
                        return std::nullopt;
                    continue;
                }
                // Repeated, or not a list: left to Qt's reader.
                ondemand::array list;
                if (queriesSeen || inner.get_array().get(list))
                    return std::nullopt;
                queriesSeen = true;
                for (auto element : list) {
                    ondemand::value query;
                    std::string_view raw;
                    if (element.get(query) || !rawJson(query, raw))
                        return std::nullopt;
                    queries.append(text.part(raw));
                }
            }
        } else if (name == "clientState") {
            ok = false;
        } else {
            ok = readThrough(value);
        }
        if (!ok)
            return std::nullopt;
    }
    if (!atEnd(document))
        return std::nullopt;

    RestoreResult result;
    result.buster = storedBuster;
    if (!timestamp || now - qint64(*timestamp) > QueryCachePersistence::kMaxAgeMs ||
        !busterFits(buster, storedBuster)) {
        // Not restored, but only a file that is JSON throughout is told apart from an unreadable one.
        for (const JsonText &query : std::as_const(queries)) {
            ondemand::document single;
            ondemand::value whole;
            if (parser->iterate(query.view()).get(single) || single.get_value().get(whole) ||
                !readThrough(whole) || !atEnd(single))
                return std::nullopt;
        }
        result.status = RestoreResult::Discard;
        return result;
    }
    parser.reset(); // `queries` lie in the text, not in the parser
    result.status = RestoreResult::Ok;
    const auto restored = readOnEveryCore<JsonText, ReadQuery, JsonParsers>(
        queries, [](const JsonText &query) { return query.text.size(); },
        [&kinds](const JsonText &query, JsonParsers &parsers) {
            return readStoredQuery(query, kinds, parsers);
        });
    for (const ReadQuery &read : restored) {
        if (!read.valid)
            return std::nullopt;
        if (read.entry)
            result.entries.append(*read.entry);
    }
    return result;
}

// `text` is the stored text, in UTF-8 as the store keeps it.
RestoreResult parsePersisted(const QByteArray &text, const WantedBuster &buster, qint64 now,
                             const QueryKinds &kinds)
{
    const auto read = [&](const JsonText &padded) { return readPersisted(padded, buster, now, kinds); };
    if (std::optional<RestoreResult> result = withPadding(text, bufferEnd(text), read))
        return std::move(*result);
    return parsePersistedTree(text, buster, now, kinds);
}

QCoro::Task<bool> storeText(std::shared_ptr<KeyValueStore> store, std::shared_ptr<const bool> retired,
                            QByteArray text)
{
    // The program wrote its last state on the way out: this older text must not land after it.
    if (*retired)
        co_return false;
    QCoro::Task<> setting = store->setText(kStoreKey, std::move(text));
    co_await setting;
    QCoro::Task<bool> saving = store->save();
    const bool saved = co_await saving;
    co_return saved;
}

QCoro::Task<bool> deleteStored(std::shared_ptr<KeyValueStore> store)
{
    QCoro::Task<> removing = store->remove(kStoreKey);
    co_await removing;
    QCoro::Task<bool> saving = store->save();
    const bool saved = co_await saving;
    co_return saved;
}

} // namespace

QueryCachePersistence::QueryCachePersistence(QueryCache *cache, std::shared_ptr<KeyValueStore> store,
                                             LocalStorage *localStorage, QObject *parent)
    : QObject(parent), m_cache(cache), m_store(std::move(store)), m_localStorage(localStorage)
{
    m_writeText = [store = m_store, retired = m_retired](QByteArray text) {
        return storeText(store, retired, std::move(text));
    };
}

QueryCachePersistence::~QueryCachePersistence() = default;

QCoro::Task<bool> QueryCachePersistence::removeStored()
{
    return deleteStored(m_store);
}

struct QueryCachePersistence::EarlyRestore {
    struct Reading {
        QByteArray text;
        RestoreResult result;
    };
    QFuture<Reading> reading;
};

void QueryCachePersistence::restoreEarly(QFuture<QString> token)
{
    const std::optional<QFuture<KeyValueStore::Contents>> read = m_store->pendingRead();
    if (!read || !m_cache)
        return;
    m_early = std::make_unique<EarlyRestore>();
    // Read while the keyring is still being asked: the file names the token it was written for,
    // and restoreQueryCache() takes this reading only for that token.
    m_early->reading =
        QtConcurrent::run([read = *read, now = m_cache->clock().now(), kinds = m_cache->kinds()] {
            EarlyRestore::Reading reading;
            // The file's read runs on another pool thread, or here if it has not begun.
            reading.text = KeyValueStore::textIn(read.result(), kStoreKey).value_or(QByteArray());
            if (!reading.text.isEmpty())
                reading.result = parsePersisted(reading.text, std::nullopt, now, kinds);
            return reading;
        });
    // Without a token nothing will be restored: the boards read are let go.
    token.then(this, [this, early = m_early.get()](const QString &answer) {
        if (answer.isEmpty() && m_early.get() == early)
            m_early.reset();
    });
}

QCoro::Task<> QueryCachePersistence::restoreQueryCache(QString token)
{
    stopQueryCachePersistence();
    const quint64 generation = m_generation;
    removeLocal(m_localStorage, kLegacyLocalKey);
    m_token = token;
    m_writeAllowed = true;
    m_buster = queryCacheBuster(token);
    const std::unique_ptr<EarlyRestore> early = std::move(m_early);

    QPointer<QueryCachePersistence> self(this);
    QueryCache *cache = m_cache;
    if (!cache)
        co_return;
    QCoro::Task<> loading = m_store->ensureLoaded();
    co_await loading;
    if (!self || !m_cache || generation != m_generation)
        co_return;
    bool unreadable = false;
    // The store shares its bytes of the text; a stored value that is not a text reads as unreadable.
    const std::optional<QByteArray> text = m_store->text(kStoreKey);
    if (text || m_store->value(kStoreKey)) {
        std::optional<RestoreResult> restored;
        if (early && text) {
            QFuture<EarlyRestore::Reading> reading = early->reading;
            EarlyRestore::Reading read = co_await reading;
            if (!self || !m_cache || generation != m_generation)
                co_return;
            const bool sameText =
                (read.text.constData() == text->constData() && read.text.size() == text->size()) ||
                read.text == *text;
            // A file of another token, or one not read as a whole, is read again the usual way.
            if (sameText && read.result.status == RestoreResult::Ok && read.result.buster == m_buster)
                restored = std::move(read.result);
        }
        if (!restored) {
            QFuture<RestoreResult> parsing =
                QtConcurrent::run(parsePersisted, text.value_or(QByteArray()), WantedBuster(m_buster),
                                  cache->clock().now(), cache->kinds());
            RestoreResult result = co_await parsing;
            // A newer restore, a stop or a sign-out came first: this file is no longer ours to use.
            if (!self || !m_cache || generation != m_generation)
                co_return;
            restored = std::move(result);
        }
        if (restored->status == RestoreResult::Ok) {
            for (const RestoredEntry &entry : std::as_const(restored->entries))
                m_cache->hydrate(entry.key, entry.data, entry.dataUpdatedAt);
        } else {
            unreadable = restored->status == RestoreResult::Unreadable;
            QCoro::Task<bool> removing = removeStored();
            co_await removing;
            if (!self || generation != m_generation)
                co_return;
        }
    }
    // Persistence starts even after an unreadable file, so this session's boards are kept.
    subscribe();
    if (unreadable)
        throw std::runtime_error("the stored query cache could not be read");
}

void QueryCachePersistence::stopQueryCachePersistence()
{
    ++m_generation;
    unsubscribe();
}

QCoro::Task<> QueryCachePersistence::clearQueryCache()
{
    stopQueryCachePersistence();
    m_early.reset();
    m_writeAllowed = false;
    m_token.clear();
    m_buster.clear();
    QPointer<QueryCachePersistence> self(this);
    for (int round = 0; round < 2; ++round) {
        removeLocal(m_localStorage, kLegacyLocalKey);
        QCoro::Task<bool> removing = removeStored();
        co_await removing;
        if (!self)
            co_return;
    }
}

void QueryCachePersistence::subscribe()
{
    QueryCache *cache = m_cache;
    if (!cache || m_subscribed)
        return;
    m_subscribed = true;
    m_connections.append(connect(cache, &QueryCache::entryEvent, this, &QueryCachePersistence::requestWrite));
    m_connections.append(
        connect(cache, &QueryCache::mutationEvent, this, &QueryCachePersistence::requestWrite));
}

void QueryCachePersistence::unsubscribe()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_subscribed = false;
}

void QueryCachePersistence::requestWrite()
{
    if (!m_cache)
        return;
    m_waiting = takeSnapshot();
    pump();
}

void QueryCachePersistence::flushBeforeQuit()
{
    // Writes are throttled: a program closed a moment after a board loaded would otherwise leave
    // the disk without it. What the cache holds now is written at once, after anything already
    // handed to the store, and the writes still on their way stand down.
    if (!m_cache || !m_subscribed || !m_writeAllowed)
        return;
    const std::shared_ptr<const Snapshot> snapshot = takeSnapshot();
    *m_retired = true;
    stopQueryCachePersistence();
    m_writeAllowed = false;
    // The text read at start is let go first (the file keeps it until the new one lands), and the
    // entries' texts once the file's text is built: holding them all at once would add the boards'
    // size twice more to the memory the way out needs.
    QCoro::Task<> dropping = m_store->remove(kStoreKey);
    BuiltText built;
    {
        const QList<PreparedEntry> prepared =
            prepareEntries(snapshot->entries, snapshot->kinds, snapshot->timestamp);
        built = buildText(prepared, m_limits, snapshot->buster, snapshot->timestamp, snapshot->token);
    }
    if (built.carriesToken)
        return;
    // Both run to their hand-off to the store's writer thread before they return.
    QCoro::Task<> setting = m_store->setText(kStoreKey, built.text);
    QCoro::Task<bool> saving = m_store->save();
}

std::shared_ptr<QueryCachePersistence::Snapshot> QueryCachePersistence::takeSnapshot() const
{
    QueryCache *cache = m_cache;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->buster = m_buster;
    snapshot->timestamp = cache->clock().now();
    snapshot->token = m_token;
    snapshot->kinds = cache->kinds();
    const auto entries = cache->snapshot();
    snapshot->entries.reserve(entries.size());
    for (const auto &entry : entries) {
        if (!entry.state.hasData() || !isPersistedKind(entry.kind) ||
            !snapshot->kinds.of(entry.kind).isPersistable())
            continue;
        // The token guard, applied to the key before the entry is kept.
        if (carriesToken(entry.hash, m_token))
            continue;
        snapshot->entries.append(entry);
    }
    return snapshot;
}

void QueryCachePersistence::pump()
{
    QueryCache *cache = m_cache;
    if (!cache || m_writing || !m_waiting)
        return;
    const qint64 now = cache->clock().now();
    if (m_hasWritten && now - m_lastWriteEnd < kThrottleMs) {
        if (!m_throttle || !m_throttle->isActive())
            m_throttle = cache->clock().schedule(m_lastWriteEnd + kThrottleMs - now, [this] { pump(); });
        return;
    }
    // The time is up, whether or not the timer has come round yet: a busy event loop can keep a
    // timer waiting, and the next change must not wait behind it.
    m_throttle.reset();
    std::shared_ptr<const Snapshot> snapshot = std::move(m_waiting);
    m_waiting.reset();
    m_writing = true;
    write(std::move(snapshot));
}

QCoro::Task<> QueryCachePersistence::write(std::shared_ptr<const Snapshot> snapshot)
{
    QPointer<QueryCachePersistence> self(this);
    const PersistLimits limits = m_limits;
    QFuture<QList<PreparedEntry>> preparing =
        QtConcurrent::run(prepareEntries, snapshot->entries, snapshot->kinds, snapshot->timestamp);
    QList<PreparedEntry> prepared = co_await preparing;
    for (;;) {
        QFuture<BuiltText> building = QtConcurrent::run(buildText, prepared, limits, snapshot->buster,
                                                        snapshot->timestamp, snapshot->token);
        const BuiltText built = co_await building;
        if (!self)
            co_return;
        // After sign-out, or for a token that is no longer current, nothing is written.
        if (!m_writeAllowed || snapshot->token != m_token || built.carriesToken) {
            Q_EMIT writeSkipped();
            break;
        }
        QCoro::Task<bool> writing = m_writeText(built.text);
        const bool ok = co_await writing;
        if (!self)
            co_return;
        if (ok) {
            Q_EMIT written(built.kept);
            break;
        }
        if (prepared.isEmpty()) {
            Q_EMIT writeSkipped();
            break;
        }
        prepared.removeAt(oldestIndex(prepared));
    }
    m_writing = false;
    m_hasWritten = true;
    if (QueryCache *cache = m_cache)
        m_lastWriteEnd = cache->clock().now();
    pump();
}

} // namespace quorvel
