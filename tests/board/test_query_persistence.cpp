/*
 * Exercises QueryCachePersistence, which writes the QueryCache to a key-value store file and
 * restores it for a given token, together with its helpers readCardList and pruneForDisk. The card
 * reader is checked against what QJsonDocument builds from the same text, and pruning against its
 * entry count and size limits. Restores are checked on round trips, foreign-layout files, expired,
 * foreign or damaged files, and the early restore made before the token is known. Writing is
 * checked for its one-second throttle on the manual clock, retries with fewer entries, skips after
 * sign-out or when the token would be written, and the flush on quit. Fixture wires a temporary
 * directory, store, in-memory legacy storage, clock, cache and persistence together, and
 * recordWrites swaps in a writer that records each text.
 */
#include "board/board_json.h"
#include "board/card_reader.h"
#include "board/query_kinds.h"
#include "board/query_persistence.h"
#include "board_test_support.h"
#include "shell/key_value_store.h"
#include "state/local_storage.h"
#include "state/token_fingerprint.h"

#include <QJsonDocument>
#include <QPromise>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace quorvel;

namespace {

// Test tokens: kOtherToken produces a different buster, so a file written for it is rejected when
// restoring with kToken.
const QString kToken = QStringLiteral("ghp_exampletoken1234");
const QString kOtherToken = QStringLiteral("ghp_someoneelse5678");
// The single store key holding the whole serialized cache; restoreDeletesWhatItCannotUse also puts
// a value under this name in the legacy local storage and expects it cleared.
const QString kKey = QStringLiteral("mossdeck:query-cache");

// Card-list key for project Pn; columns() below builds the lane key for the same project.
QueryKey items(int n)
{
    return QueryKey{QStringLiteral("project-items"), QStringLiteral("P%1").arg(n)};
}
QueryKey columns(int n)
{
    return QueryKey{QStringLiteral("project-columns"), QStringLiteral("P%1").arg(n)};
}

// count cards that all share one itemId and differ in title and issue number by index.
CardList someCards(const QString &id, int count = 1)
{
    CardList out;
    for (int i = 0; i < count; ++i) {
        Card c;
        c.itemId = id;
        c.title = QStringLiteral("Card %1").arg(i);
        c.issueNumber = i;
        out.append(c);
    }
    return out;
}

// A single-select status field with one option, which is also the only entry in fields.
ProjectColumns someColumns()
{
    ProjectColumns c;
    c.statusField = ProjectField{QStringLiteral("F"),
                                 QStringLiteral("Status"),
                                 QStringLiteral("SINGLE_SELECT"),
                                 {{QStringLiteral("o1"), QStringLiteral("Todo"), QStringLiteral("GRAY")}}};
    c.fields = {*c.statusField};
    return c;
}

// One stored entry and a whole stored cache, in the disk form.
QJsonObject storedEntry(const QueryKey &key, const CardList &cards, double updatedAt)
{
    // Only data and dataUpdatedAt are set; restore accepts this minimal state, and the tests build
    // their stored files from it.
    QJsonObject state;
    state.insert(QStringLiteral("data"), toJson(cards));
    state.insert(QStringLiteral("dataUpdatedAt"), updatedAt);
    QJsonObject entry;
    entry.insert(QStringLiteral("queryKey"), key);
    entry.insert(QStringLiteral("state"), state);
    return entry;
}

// timestamp is optional so a file without one can be built; the mutation list is always empty.
QJsonObject storedClient(const QString &buster, std::optional<double> timestamp, const QJsonArray &queries)
{
    QJsonObject clientState;
    clientState.insert(QStringLiteral("mutations"), QJsonArray());
    clientState.insert(QStringLiteral("queries"), queries);
    QJsonObject client;
    client.insert(QStringLiteral("buster"), buster);
    if (timestamp)
        client.insert(QStringLiteral("timestamp"), *timestamp);
    client.insert(QStringLiteral("clientState"), clientState);
    return client;
}

// Fields in order: kind, project, dataUpdatedAt and size in characters, which are the values
// pruneForDisk ranks by.
DiskEntryInfo info(const char *kind, const QString &project, qint64 at, qint64 chars)
{
    return DiskEntryInfo{QString::fromLatin1(kind), project, at, chars};
}

// Members are built in declaration order: the directory before the facility that uses its path,
// and the cache before the persistence that watches it. Passing &local lets restores clear the
// legacy storage as well.
struct Fixture {
    QTemporaryDir dir;
    KeyValueStoreFacility facility{dir.path()};
    std::shared_ptr<KeyValueStore> store = facility.open(QStringLiteral("query-cache.json"));
    MemoryLocalStorage local;
    std::shared_ptr<ManualQueryClock> clock = std::make_shared<ManualQueryClock>();
    QueryCache cache{clock};
    QueryCachePersistence persistence{&cache, store, &local};
    QStringList texts; // what a recording writer was asked to write

    // Replaces the store writer with one that records each UTF-8 text and reports result(text), or
    // success when no result is given. The reply is an already finished task, so a write completes
    // without waiting on the store.
    void recordWrites(std::function<bool(const QString &)> result = {})
    {
        persistence.setTextWriter([this, result](QByteArray utf8) -> QCoro::Task<bool> {
            const QString text = QString::fromUtf8(utf8);
            texts.append(text);
            const bool ok = result ? result(text) : true;
            return [](bool v) -> QCoro::Task<bool> { co_return v; }(ok);
        });
    }

    // Runs a restore to its end; true when it finished without an error.
    bool restore(const QString &token)
    {
        // errorOf catches what the restore throws, so a failing restore gives false here instead
        // of ending the test.
        QCoro::Task<> task = persistence.restoreQueryCache(token);
        return !QCoro::waitFor(board_test::errorOf(task)).error;
    }

    // The parsed stored text, or an empty object when the key is absent.
    [[nodiscard]] QJsonObject stored() const
    {
        const auto value = store->value(kKey);
        return value ? QJsonDocument::fromJson(value->toString().toUtf8()).object() : QJsonObject();
    }

    void putStored(const QJsonObject &client)
    {
        QCoro::waitFor(store->set(kKey, QString::fromUtf8(QJsonDocument(client).toJson())));
    }

    // Lists each stored query as kind/second key element. For one-element keys such as boards,
    // at(1) is undefined and turns into an empty string, which gives boards/.
    static QStringList kindsIn(const QJsonObject &client)
    {
        QStringList out;
        for (const QJsonValue &q : client[QLatin1String("clientState")][QLatin1String("queries")].toArray())
            out.append(q[QLatin1String("queryKey")].toArray().first().toString() + QLatin1Char('/') +
                       q[QLatin1String("queryKey")].toArray().at(1).toVariant().toString());
        return out;
    }
};

} // namespace

class TestQueryPersistence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Cards are read straight from the text at restore. Whatever the text, the result is what
    // the JSON tree gives; the unusual shapes are left to the tree (no result).
    void cardReaderReadsAsTheTreeDoes_data()
    {
        // direct says whether readCardList gives a result for the text; rows with false expect no
        // result at all.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("direct");
        Card full;
        full.itemId = QStringLiteral("PVTI_1");
        full.issueNumber = 42;
        full.title = QStringLiteral("Quote \" backslash \\ tab \t emoji \U0001F389 café");
        full.body = QStringLiteral("line\nline");
        full.url = QStringLiteral("https://github.com/a/b/issues/42");
        full.labels = {Label{"L1", "bug", "d73a4a"}, Label{"L2", "ünï", "000000"}};
        full.assignees = {User{"octo", "https://avatars.githubusercontent.com/u/1"}};
        full.commentCount = 3;
        full.statusOptionId = QStringLiteral("opt1");
        full.statusName = QStringLiteral("Todo");
        full.type = QStringLiteral("ISSUE");
        full.issueNodeId = QStringLiteral("I_1");
        full.state = QStringLiteral("OPEN");
        Card draft;
        draft.itemId = QStringLiteral("PVTI_2");
        draft.type = QStringLiteral("DRAFT_ISSUE");
        // The program's own writer output, indented, so the reader must accept white space between
        // tokens.
        const QString written =
            QString::fromUtf8(QJsonDocument(toJson(CardList{full, draft})).toJson(QJsonDocument::Indented));
        QTest::newRow("as written") << written << true;
        QTest::newRow("empty") << QStringLiteral("[]") << true;
        // Repeated values are read once per list and shared; each card must still get its own.
        QTest::newRow("values repeated across cards")
            << QStringLiteral(
                   "[{\"labels\":[{\"id\":\"L1\",\"name\":\"bug\",\"color\":\"d73a4a\"}],\"statusName\":"
                   "\"Todo\","
                   "\"state\":\"OPEN\",\"author\":\"ann\",\"type\":\"ann\"},"
                   "{\"labels\":[{\"id\":\"L1\",\"name\":\"bug\",\"color\":\"d73a4a\"}],\"statusName\":null,"
                   "\"state\": \"OPEN\",\"author\":\"bo\",\"type\":\"ISSUE\"},"
                   "{\"labels\":[{\"id\":\"L1\",\"name\":\"bug\",\"color\":\"d73a4a\"},{\"id\":\"L2\","
                   "\"name\":\"ui\",\"color\":\"00ff00\"}],\"statusName\":\"Todo\",\"author\":\"ann\"}]")
            << true;
        // The second card has null where only text is allowed, after the first card supplied a
        // value for that member.
        QTest::newRow("a repeated text where it cannot be null")
            << QStringLiteral("[{\"statusName\":null,\"author\":\"a\"},{\"author\":null}]") << false;
        QTest::newRow("escapes and nulls")
            << QStringLiteral(
                   "[{\"itemId\":\"a\\u0041\\ud83d\\ude00\",\"issueNumber\":null,\"statusName\":null,"
                   "\"labels\":[],\"extra\":{\"x\":[1,2,{\"y\":null}]},\"commentCount\":7.9}]")
            << true;
        // Numbers outside the int range still give a result, and it must match what the tree
        // converts them to.
        QTest::newRow("number out of range")
            << QStringLiteral("[{\"issueNumber\":3e10,\"commentCount\":-1e300}]") << true;
        QTest::newRow("not an object in the list") << QStringLiteral("[{\"itemId\":\"a\"},5]") << false;
        QTest::newRow("text where a number goes") << QStringLiteral("[{\"issueNumber\":\"7\"}]") << false;
        QTest::newRow("number where text goes") << QStringLiteral("[{\"title\":7}]") << false;
        QTest::newRow("repeated member") << QStringLiteral("[{\"title\":\"a\",\"title\":\"b\"}]") << false;
        QTest::newRow("label of the wrong shape") << QStringLiteral("[{\"labels\":[\"bug\"]}]") << false;
        QTest::newRow("not a list") << QStringLiteral("{\"itemId\":\"a\"}") << false;
        QTest::newRow("broken") << QStringLiteral("[{\"itemId\":\"a\"") << false;
        QTest::newRow("lone surrogate") << QStringLiteral("[{\"title\":\"\\udc00\"}]") << false;
        QTest::newRow("damaged value in an unknown member")
            << QStringLiteral("[{\"itemId\":\"a\",\"extra\":{\"x\":[1,tru]}}]") << false;
        QTest::newRow("damaged label after the same labels read well")
            << QStringLiteral("[{\"labels\":[{\"id\":\"L1\"}]},{\"labels\":[{\"id\":\"L1\",\"name\":nul}]}]")
            << false;
    }

    // Whenever the reader gives a value, it must equal cardListFromJson over QJsonDocument's tree
    // of the same text. Texts the reader refuses are not compared, since the tree is the fallback
    // for them.
    void cardReaderReadsAsTheTreeDoes()
    {
        QFETCH(QString, text);
        QFETCH(bool, direct);
        const std::optional<CardList> read = readCardList(QByteArrayView(text.toUtf8()));
        QCOMPARE(read.has_value(), direct);
        if (read) {
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            QVERIFY(doc.isArray());
            QCOMPARE(*read, cardListFromJson(doc.array()));
        }
    }

    // A file not written by this program's writer (members in another order, white space, other
    // members, one damaged board) still restores as Qt's reader would read it.
    void restoreReadsAnyLayoutOfTheFile()
    {
        // The clock is moved far forward so that now - 5000 and now - 1000 are positive. The file
        // has reordered members, extra members and white space. P2's list holds a non-object,
        // which is restored as the tree reads it (only card I2). P3's null data and the unknown
        // mystery kind give no entry, and no legacy storage is passed.
        QTemporaryDir dir;
        const auto clock = std::make_shared<ManualQueryClock>();
        clock->advance(1'700'000'000'000);
        // The buster for kToken makes the file acceptable to the restore below.
        const QString buster = queryCacheBuster(kToken);
        const QString client =
            QStringLiteral(
                "{ \"clientState\" : { \"queries\" : [\n"
                "  { \"state\": { \"dataUpdatedAt\": %1, \"status\": \"success\",\n"
                "      \"data\": [ {\"title\": \"Caf\\u00e9 \\ud83c\\udf89\", \"itemId\": \"I1\"} ] },\n"
                "    \"queryHash\": \"x\", \"queryKey\": [\"project-items\", \"P\\u0031\"] },\n"
                "  { \"queryKey\": [\"project-items\", \"P2\"], \"state\": { \"data\": [ {\"itemId\": "
                "\"I2\"}, 7 ] } },\n"
                "  { \"queryKey\": [\"project-items\", \"P3\"], \"state\": { \"data\": null } },\n"
                "  { \"queryKey\": [\"mystery\"], \"state\": { \"data\": 1 } }\n"
                "], \"mutations\": [] }, \"extra\": [1, {\"a\": null}],\n"
                "  \"timestamp\": %2, \"buster\": \"%3\" }")
                .arg(clock->now() - 5000)
                .arg(clock->now() - 1000)
                .arg(buster);
        KeyValueStoreFacility facility(dir.path());
        const auto store = facility.open(QStringLiteral("query-cache.json"));
        QCoro::waitFor(store->set(kKey, client));
        QueryCache cache(clock);
        QueryCachePersistence persistence(&cache, store, nullptr);
        QCoro::waitFor(persistence.restoreQueryCache(kToken));

        Card first;
        first.itemId = QStringLiteral("I1");
        first.title = QStringLiteral("Café \U0001F389");
        QCOMPARE(cache.dataAs<CardList>(items(1)), std::optional<CardList>(CardList{first}));
        QCOMPARE(cache.state(items(1))->dataUpdatedAt, clock->now() - 5000);
        Card second;
        second.itemId = QStringLiteral("I2");
        QCOMPARE(cache.dataAs<CardList>(items(2)), std::optional<CardList>(CardList{second}));
        QVERIFY(!cache.state(items(3)));
        QVERIFY(!cache.state(QueryKey{QStringLiteral("mystery")}));
    }

    // The list is boards, then for each Pi a lanes entry (index 1 + 2i) and a cards entry (index 2
    // + 2i, updated at 1000 + i). With the default limits, the boards list and the 15 newest
    // boards are kept, 31 indices in ascending order. P0 to P4, the lowest timestamps, go with
    // their lanes.
    void pruneKeepsFifteenBoards()
    {
        QList<DiskEntryInfo> entries{info("boards", {}, 0, 10)};
        for (int i = 0; i < 20; ++i) {
            entries.append(info("project-columns", QStringLiteral("P%1").arg(i), i, 10));
            entries.append(info("project-items", QStringLiteral("P%1").arg(i), 1000 + i, 10));
        }
        const QList<int> kept = pruneForDisk(entries);
        QCOMPARE(kept.size(), 1 + 15 * 2);
        QCOMPARE(kept.first(), 0);
        for (int i : kept) {
            if (i > 0) // the five boards loaded first are gone, lanes and cards alike
                QVERIFY2(entries[i].projectId.toString().mid(1).toInt() >= 5,
                         qPrintable(entries[i].projectId.toString()));
        }
        QVERIFY(!kept.contains(2) && !kept.contains(1)); // P0's cards and lanes
        QVERIFY(std::is_sorted(kept.begin(), kept.end()));
    }

    // Indices: 0 boards, 1 repos, 2 + 2i lanes and 3 + 2i cards of Bi (updated at 100 + 10i), then
    // comment threads from 22 on (updated at 105 onward). The third limit value is the character
    // cap that the kept total is checked against. Comment times interleave with board times, so
    // dropping goes by age across kinds.
    void pruneForSizeDropsOldestButNeverTheNewestBoard()
    {
        const qint64 mib = 1024 * 1024;
        QList<DiskEntryInfo> entries{info("boards", {}, 0, mib), info("repos", {}, 0, mib)};
        // 30 MiB: 10 boards of 2 MiB and 300 comment threads of 6 KiB plus lanes.
        for (int i = 0; i < 10; ++i) {
            entries.append(info("project-columns", QStringLiteral("B%1").arg(i), i, 1024));
            entries.append(info("project-items", QStringLiteral("B%1").arg(i), 100 + i * 10, 2 * mib));
        }
        for (int i = 0; i < 300; ++i)
            entries.append(info("issue-comments", QStringLiteral("o/r"), 105 + i, 6 * 1024 + 300));
        qint64 total = 0;
        for (const auto &e : entries)
            total += e.chars;
        // 2 MiB of lists, 20 MiB of cards, 10 KiB of lanes and 300 × 6444 of threads make
        // 25,012,112 characters, above the 24 million floor.
        QVERIFY(total > 24 * 1000 * 1000);

        const QList<int> kept = pruneForDisk(entries, PersistLimits{15, 300, 20 * mib});
        qint64 keptChars = 0;
        for (int i : kept)
            keptChars += entries[i].chars;
        QVERIFY(keptChars <= 20 * mib);
        QVERIFY(kept.contains(0) && kept.contains(1));
        for (int i = 0; i < 10; ++i)
            QVERIFY(kept.contains(2 + i * 2)); // every board's lanes stay
        QVERIFY(kept.contains(2 + 9 * 2 + 1)); // the newest board
        QVERIFY(!kept.contains(3));            // the oldest board went first...
        QVERIFY(!kept.contains(22));           // ...with the oldest comment threads
        // What was dropped is older than anything kept of the same kinds.
        qint64 oldestKept = std::numeric_limits<qint64>::max(), newestDropped = 0;
        for (int i = 2; i < entries.size(); ++i) {
            if (entries[i].kind == QLatin1String("project-columns"))
                continue;
            if (kept.contains(i))
                oldestKept = std::min(oldestKept, entries[i].dataUpdatedAt);
            else
                newestDropped = std::max(newestDropped, entries[i].dataUpdatedAt);
        }
        QVERIFY(newestDropped <= oldestKept);

        // A newest board larger than the limit still stays.
        const QList<DiskEntryInfo> huge{info("boards", {}, 0, 10),
                                        info("project-items", QStringLiteral("A"), 1, 10),
                                        info("project-items", QStringLiteral("B"), 2, 40 * mib)};
        // With the default limits, board B at 40 MiB is the newest and is kept over the cap, while
        // the older board A is dropped; the boards list at index 0 stays.
        QCOMPARE(pruneForDisk(huge), QList<int>({0, 2}));
    }

    // The first half writes the cache through the real store and waits for the throttled last
    // write. The written signal carries the number of entries, here 3, since unknown-kind is never
    // written. The second half restores 200000 ms later into a new cache and compares the typed
    // values.
    void roundTripRestoresTypedData()
    {
        QTemporaryDir dir;
        const auto clock = std::make_shared<ManualQueryClock>();
        BoardList boards;
        boards.viewerLogin = QStringLiteral("me");
        boards.boards = {
            Board{{"P1", "T", 1, "u", false}, {"a/b"}, {}, QStringLiteral("a/b"), QString(), false}};
        {
            KeyValueStoreFacility facility(dir.path());
            QueryCache cache(clock);
            QueryCachePersistence persistence(&cache, facility.open(QStringLiteral("query-cache.json")),
                                              nullptr);
            QCoro::waitFor(persistence.restoreQueryCache(kToken));
            QVERIFY(persistence.isPersisting());
            QSignalSpy written(&persistence, &QueryCachePersistence::written);
            cache.setData(QueryKey{QStringLiteral("boards")}, QVariant::fromValue(boards));
            cache.setData(columns(1), QVariant::fromValue(someColumns()));
            cache.setData(items(1), QVariant::fromValue(someCards(QStringLiteral("I1"), 3)));
            cache.setData(QueryKey{QStringLiteral("unknown-kind")},
                          QVariant(QStringLiteral("never written")));
            // The first change is written at once; the later ones are held until the clock passes
            // the throttle.
            QTRY_VERIFY(!written.isEmpty() && !persistence.isWriting());
            clock->advance(1000); // the throttled last state
            QTRY_VERIFY(!persistence.isWriting() && written.last().at(0).toInt() == 3);
            facility.waitForWrites();
        }
        KeyValueStoreFacility facility(dir.path());
        const auto store = facility.open(QStringLiteral("query-cache.json"));
        const QJsonObject client = QJsonDocument::fromJson(store->value(kKey)->toString().toUtf8()).object();
        // The buster is a fixed prefix followed by the token's fingerprint, and the check below
        // makes sure the raw token is not in the stored text.
        QCOMPARE(client[QLatin1String("buster")].toString(),
                 QStringLiteral("1.0.1:") + tokenFingerprint(kToken));
        QCOMPARE(client[QLatin1String("clientState")][QLatin1String("mutations")].toArray().size(), 0);
        const QJsonValue first =
            client[QLatin1String("clientState")][QLatin1String("queries")].toArray().first();
        QCOMPARE(first[QLatin1String("state")][QLatin1String("status")].toString(),
                 QStringLiteral("success"));
        QCOMPARE(first[QLatin1String("state")][QLatin1String("fetchStatus")].toString(),
                 QStringLiteral("idle"));
        QVERIFY(!store->value(kKey)->toString().contains(kToken));

        clock->advance(200000);
        QueryCache cache(clock);
        QueryCachePersistence persistence(&cache, store, nullptr);
        QCoro::waitFor(persistence.restoreQueryCache(kToken));
        QCOMPARE(cache.dataAs<BoardList>(QueryKey{QStringLiteral("boards")}),
                 std::optional<BoardList>(boards));
        QCOMPARE(cache.dataAs<ProjectColumns>(columns(1)), std::optional<ProjectColumns>(someColumns()));
        QCOMPARE(cache.dataAs<CardList>(items(1))->size(), 3);
        QCOMPARE(cache.state(items(1))->status, QueryStatus::Success);
        // The data was set at time 0 and then the clock moved 1000 and 200000, so the restored
        // stamp is now - 201000.
        QCOMPARE(cache.state(items(1))->dataUpdatedAt, clock->now() - 200000 - 1000);
        QVERIFY(cache.isStale(items(1))); // restored entries are stale or fresh by their age
        QVERIFY(!cache.state(QueryKey{QStringLiteral("unknown-kind")}));
    }

    void restoreDeletesWhatItCannotUse_data()
    {
        // what names how the stored file is spoiled, and throws says whether restore reports an
        // error. Expired, undated and foreign files are dropped quietly, while unreadable text
        // raises an error. In every row the store key, the cache and the legacy key end empty and
        // persistence goes on.
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("throws");
        QTest::newRow("expired") << "expired" << false;
        QTest::newRow("no timestamp") << "no timestamp" << false;
        QTest::newRow("another token") << "foreign" << false;
        QTest::newRow("not JSON") << "garbage" << true;
        // The reader skips what it does not use; a damaged value there must still count.
        QTest::newRow("damaged where nothing is read") << "damaged list" << true;
        QTest::newRow("damaged in a card's unknown member") << "damaged card" << true;
        QTest::newRow("damaged, for another token") << "damaged foreign" << true;
    }

    void restoreDeletesWhatItCannotUse()
    {
        QFETCH(QString, what);
        QFETCH(bool, throws);
        Fixture f;
        f.local.set(kKey, QStringLiteral("legacy"));
        const QJsonArray queries{storedEntry(items(1), someCards(QStringLiteral("x")), 5)};
        QJsonObject client = storedClient(queryCacheBuster(kToken), double(f.clock->now()), queries);
        if (what == QLatin1String("expired"))
            client[QStringLiteral("timestamp")] =
                double(f.clock->now() - QueryCachePersistence::kMaxAgeMs - 1);
        else if (what == QLatin1String("no timestamp"))
            client.remove(QStringLiteral("timestamp"));
        else if (what == QLatin1String("foreign") || what == QLatin1String("damaged foreign"))
            client[QStringLiteral("buster")] = queryCacheBuster(kOtherToken);
        f.putStored(client);
        if (what == QLatin1String("garbage"))
            QCoro::waitFor(f.store->set(kKey, QStringLiteral("{not json")));
        if (what.startsWith(QLatin1String("damaged"))) {
            // The replacements make the text unparsable, which the check below confirms. The list
            // row breaks the mutation list, which the reader does not otherwise use, and the card
            // row breaks an unknown member of a card.
            QString text = QString::fromUtf8(QJsonDocument(client).toJson(QJsonDocument::Compact));
            if (what == QLatin1String("damaged card"))
                text.replace(QStringLiteral("\"itemId\":\"x\""),
                             QStringLiteral("\"itemId\":\"x\",\"extra\":[1,nul]"));
            else
                text.replace(QStringLiteral("\"mutations\":[]"), QStringLiteral("\"mutations\":[tru]"));
            QVERIFY(QJsonDocument::fromJson(text.toUtf8()).isNull());
            QCoro::waitFor(f.store->set(kKey, text));
        }

        QCOMPARE(f.restore(kToken), !throws);
        QVERIFY(!f.store->value(kKey));
        QVERIFY(f.cache.keys().isEmpty());
        QVERIFY(!f.local.get(kKey)); // the legacy place is cleared as well
        QVERIFY(f.persistence.isPersisting());

        // The same file restored by its own token within 7 days is used.
        if (what == QLatin1String("foreign")) {
            Fixture g;
            client[QStringLiteral("buster")] = queryCacheBuster(kToken);
            g.putStored(client);
            QVERIFY(g.restore(kToken));
            QCOMPARE(g.cache.dataAs<CardList>(items(1))->first().itemId, QStringLiteral("x"));
        }
    }

    // items(1) holds data set live in this session and keeps it over the stored entry. items(2)
    // was hydrated at time 1, older than the stored 100, so the stored card replaces it.
    void restoreKeepsNewerEntries()
    {
        Fixture f;
        f.cache.setData(items(1), QVariant::fromValue(someCards(QStringLiteral("live"))));
        f.cache.hydrate(items(2), QVariant::fromValue(someCards(QStringLiteral("old-live"))), 1);
        const QJsonArray queries{storedEntry(items(1), someCards(QStringLiteral("disk")), 100),
                                 storedEntry(items(2), someCards(QStringLiteral("disk")), 100)};
        f.putStored(storedClient(queryCacheBuster(kToken), double(f.clock->now()), queries));
        QVERIFY(f.restore(kToken));
        QCOMPARE(f.cache.dataAs<CardList>(items(1))->first().itemId, QStringLiteral("live"));
        QCOMPARE(f.cache.dataAs<CardList>(items(2))->first().itemId, QStringLiteral("disk"));
    }

    // Ten changes 20 ms apart on the manual clock give exactly two writes: the first holding v0
    // and a held one holding v9. The held write is due 1000 ms after clock time 200, when the
    // first write was let finish: 999 ms more leave it waiting and one more ms starts it. Another
    // 5000 ms bring no third write.
    void tenEventsMakeTwoWrites()
    {
        Fixture f;
        f.recordWrites();
        f.cache.hydrate(items(1), QVariant::fromValue(someCards(QStringLiteral("restored"))), 1);
        QVERIFY(f.restore(kToken));
        QSignalSpy written(&f.persistence, &QueryCachePersistence::written);
        // The first write ends after the ten events, as it would while they arrive in a burst.
        QSemaphore hold;
        QThreadPool *pool = QThreadPool::globalInstance();
        const int workers = pool->maxThreadCount();
        QList<QFuture<void>> held;
        for (int i = 0; i < workers; ++i)
            held << QtConcurrent::run(pool, [&hold] { hold.acquire(); });
        for (int i = 0; i < 10; ++i) {
            f.cache.setData(items(1), QVariant::fromValue(someCards(QStringLiteral("v%1").arg(i))));
            f.clock->advance(20);
        }
        hold.release(workers);
        for (QFuture<void> &future : held)
            future.waitForFinished();
        QTRY_COMPARE(written.count(), 1);
        QVERIFY(f.texts.first().contains(QLatin1String("\"v0\"")));
        QVERIFY(!f.persistence.isWriting());
        f.clock->advance(999);
        QTest::qWait(50);
        QCOMPARE(f.texts.size(), 1);
        f.clock->advance(1);
        QTRY_COMPARE(written.count(), 2);
        QVERIFY(f.texts.last().contains(QLatin1String("\"v9\"")));
        f.clock->advance(5000);
        QTest::qWait(50);
        QCOMPARE(f.texts.size(), 2);
    }

    // A board's cards are written a card at a time, not as one tree of the whole list: the file's
    // text must stay the one Qt's writer gives for the whole entry.
    void cardsAreWrittenAsQtWritesTheWholeList_data()
    {
        // Each row's cards go through setData and must appear in the written text exactly as
        // QJsonDocument writes the whole list.
        QTest::addColumn<CardList>("cards");
        Card full;
        full.itemId = QStringLiteral("PVTI_1");
        full.issueNumber = 42;
        full.title = QStringLiteral("Quote \" backslash \\ slash / tab \t bell \x07 emoji \U0001F389 café");
        // \r\n and U+2028 are further characters whose escaping must match Qt's writer.
        full.body = QStringLiteral("line\r\nline\u2028end");
        full.labels = {Label{"L1", "bug", "d73a4a"}, Label{"L2", "ünï", "000000"}};
        full.assignees = {User{"octo", "https://avatars.githubusercontent.com/u/1"}};
        full.commentCount = 3;
        full.statusOptionId = QStringLiteral("opt1");
        full.statusName = QStringLiteral("Todo");
        full.type = QStringLiteral("ISSUE");
        full.state = QStringLiteral("OPEN");
        full.sourceRepoFullName = QStringLiteral("a/b");
        Card draft;
        draft.itemId = QStringLiteral("PVTI_2");
        draft.type = QStringLiteral("DRAFT_ISSUE");
        QTest::newRow("no cards") << CardList{};
        QTest::newRow("one card without optional values") << CardList{draft};
        QTest::newRow("texts to escape, optional values set") << CardList{full};
        QTest::newRow("several cards") << (CardList{full, draft} + someCards(QStringLiteral("I"), 3));
    }

    void cardsAreWrittenAsQtWritesTheWholeList()
    {
        QFETCH(CardList, cards);
        Fixture f;
        f.recordWrites();
        QVERIFY(f.restore(kToken));
        f.cache.setData(items(1), QVariant::fromValue(cards));
        QTRY_VERIFY(!f.persistence.isWriting());
        f.clock->advance(1000); // what the throttle held back
        // Waits until the last recorded text holds an entry, which is the held write that carries
        // the data.
        QTRY_VERIFY(!f.persistence.isWriting() && !f.texts.isEmpty() &&
                    f.texts.last().contains(QLatin1String("\"queryKey\"")));
        const QByteArray written = f.texts.last().toUtf8();
        const QByteArray list = QJsonDocument(toJson(cards)).toJson(QJsonDocument::Compact);
        // The list must sit in the state object exactly as compact QJsonDocument output, followed
        // by a dataUpdateCount of 1 for this first setData.
        QVERIFY(written.contains("\"state\":{\"data\":" + list + ",\"dataUpdateCount\":1,"));
        QCOMPARE(written.count("\"data\":"), 1);
        const QJsonDocument doc = QJsonDocument::fromJson(written);
        QVERIFY(doc.isObject());
        const QJsonArray queries = doc[QLatin1String("clientState")][QLatin1String("queries")].toArray();
        QCOMPARE(queries.size(), 1);
        QCOMPARE(cardListFromJson(queries.first()[QLatin1String("state")][QLatin1String("data")]), cards);
    }

    // clearQueryCache removes the stored text, and the write held for b then ends as writeSkipped
    // without reaching the writer. Later changes are never written, and persistence is off.
    void noWriteAfterSignOut()
    {
        Fixture f;
        f.recordWrites();
        QVERIFY(f.restore(kToken));
        QSignalSpy written(&f.persistence, &QueryCachePersistence::written);
        QSignalSpy skipped(&f.persistence, &QueryCachePersistence::writeSkipped);
        f.cache.setData(items(1), QVariant::fromValue(someCards(QStringLiteral("a"))));
        QTRY_COMPARE(written.count(), 1);
        f.cache.setData(items(1),
                        QVariant::fromValue(someCards(QStringLiteral("b")))); // waits for the throttle
        QCoro::waitFor(f.persistence.clearQueryCache());
        QVERIFY(!f.store->value(kKey));
        f.clock->advance(1000);
        QTRY_COMPARE(skipped.count(), 1);
        QCOMPARE(f.texts.size(), 1);
        f.cache.setData(items(1), QVariant::fromValue(someCards(QStringLiteral("c"))));
        f.clock->advance(5000);
        QTest::qWait(50);
        QCOMPARE(f.texts.size(), 1);
        QVERIFY(!f.persistence.isPersisting());
    }

    // Stopping while a write is held still lets that write happen. It carries the two entries
    // present when stop was called, and items(3), set after the stop, is not included.
    void stopLetsAWaitingWriteHappen()
    {
        Fixture f;
        f.recordWrites();
        QVERIFY(f.restore(kToken));
        QSignalSpy written(&f.persistence, &QueryCachePersistence::written);
        f.cache.setData(items(1), QVariant::fromValue(someCards(QStringLiteral("a"))));
        QTRY_COMPARE(written.count(), 1);
        f.cache.setData(items(2), QVariant::fromValue(someCards(QStringLiteral("b"))));
        f.persistence.stopQueryCachePersistence();
        f.cache.setData(items(3), QVariant::fromValue(someCards(QStringLiteral("c"))));
        f.clock->advance(1000);
        QTRY_COMPARE(written.count(), 2);
        QCOMPARE(written.last().at(0).toInt(), 2);
    }

    // The writer accepts texts with at most two entries. Each failed write is tried again with one
    // fewer entry: four, three, then two, which succeeds. What remains are P1 (cards at 300) and
    // the just-set boards, so the card entries at 100 and 200 were the ones dropped.
    void failedWritesRetryWithFewerEntries()
    {
        Fixture f;
        // Only a text with at most two entries can be written.
        f.recordWrites([](const QString &text) { return text.count(QLatin1String("\"queryKey\"")) <= 2; });
        f.cache.hydrate(items(1), QVariant::fromValue(someCards("1")), 300);
        f.cache.hydrate(items(2), QVariant::fromValue(someCards("2")), 100);
        f.cache.hydrate(items(3), QVariant::fromValue(someCards("3")), 200);
        f.cache.hydrate(QueryKey{QStringLiteral("boards")}, QVariant::fromValue(BoardList{}), 50);
        QVERIFY(f.restore(kToken));
        QSignalSpy written(&f.persistence, &QueryCachePersistence::written);
        f.cache.setData(QueryKey{QStringLiteral("boards")}, QVariant::fromValue(BoardList{}));
        QTRY_COMPARE(written.count(), 1);
        QCOMPARE(f.texts.size(), 3); // four entries, then three, then two
        QCOMPARE(Fixture::kindsIn(QJsonDocument::fromJson(f.texts.last().toUtf8()).object()),
                 QStringList({QStringLiteral("project-items/P1"), QStringLiteral("boards/")}));

        // When even an empty list fails, the snapshot is dropped.
        Fixture g;
        // A writer that always fails is tried with one entry, then with none, after which the
        // snapshot is dropped and writeSkipped is emitted.
        g.recordWrites([](const QString &) { return false; });
        g.cache.hydrate(items(1), QVariant::fromValue(someCards("0")), 1);
        QVERIFY(g.restore(kToken));
        QSignalSpy skipped(&g.persistence, &QueryCachePersistence::writeSkipped);
        g.cache.setData(items(1), QVariant::fromValue(someCards("1")));
        QTRY_COMPARE(skipped.count(), 1);
        QCOMPARE(g.texts.size(), 2); // one entry, then none
        QVERIFY(!g.persistence.isWriting());
    }

    // A key that contains the token is left out of the written entries. Data that contains it
    // stops the whole write, reported as writeSkipped, and no recorded text ever holds the token.
    void tokenNeverReachesTheFile()
    {
        Fixture f;
        f.recordWrites();
        QVERIFY(f.restore(kToken));
        QSignalSpy written(&f.persistence, &QueryCachePersistence::written);
        QSignalSpy skipped(&f.persistence, &QueryCachePersistence::writeSkipped);
        // A key that carries the token is left out.
        f.cache.setData(QueryKey{QStringLiteral("issue-comments"), kToken, 1}, QVariant(QJsonArray()));
        f.cache.setData(items(1), QVariant::fromValue(someCards("1")));
        QTRY_VERIFY(!written.isEmpty());
        f.clock->advance(1000);
        QTRY_VERIFY(!f.persistence.isWriting());
        for (const QString &text : std::as_const(f.texts))
            QVERIFY(!text.contains(kToken));
        // Data that carries it stops the whole write.
        const int before = int(f.texts.size());
        Card leaky;
        leaky.body = QStringLiteral("my token is ") + kToken;
        f.clock->advance(1000);
        // A new key is written first as an empty created entry, which contains no token. The
        // filled entry, which does contain it, is skipped, so exactly one text is added.
        f.cache.setData(items(2), QVariant::fromValue(CardList{leaky})); // created, then filled
        QTRY_VERIFY(!f.persistence.isWriting());
        f.clock->advance(1000);
        QTRY_COMPARE(skipped.count(), 1);
        QCOMPARE(f.texts.size(), before + 1); // the write of the empty new entry only
        QVERIFY(!f.texts.last().contains(kToken));
    }

    // flushBeforeQuit writes the held state straight to the store, bypassing the recording writer,
    // so texts does not grow. The stored entries include P2, and persistence stops, so a later
    // change is never written.
    void quitWritesWhatTheThrottleHeldBack()
    {
        Fixture f;
        f.recordWrites();
        QVERIFY(f.restore(kToken));
        f.cache.setData(items(1), QVariant::fromValue(someCards(QStringLiteral("first"))));
        QTRY_VERIFY(!f.persistence.isWriting());
        // Within the throttle's second: held back, and the program closes now.
        f.cache.setData(items(2), QVariant::fromValue(someCards(QStringLiteral("second"))));
        const qsizetype recorded = f.texts.size();
        f.persistence.flushBeforeQuit();
        f.facility.waitForWrites();
        QCOMPARE(f.texts.size(), recorded); // straight to the store, not through the async writer
        QVERIFY(Fixture::kindsIn(f.stored()).contains(QStringLiteral("project-items/P2")));
        QVERIFY(!f.persistence.isPersisting());
        // Nothing is written after it, not even a change that follows.
        f.cache.setData(items(3), QVariant::fromValue(someCards(QStringLiteral("third"))));
        f.clock->advance(5000);
        QCOMPARE(f.texts.size(), recorded);
    }

    // With every pool worker held, the file cannot finish parsing before the stop. The restore
    // still completes without error, but it adds no entry, and persistence stays off.
    void stopDuringRestoreDropsIt()
    {
        Fixture f;
        const QJsonArray queries{storedEntry(items(1), someCards(QStringLiteral("disk")), 100)};
        f.putStored(storedClient(queryCacheBuster(kToken), double(f.clock->now()), queries));
        // Every worker is held, so the parse cannot finish before the stop below.
        QSemaphore hold;
        QThreadPool *pool = QThreadPool::globalInstance();
        const int workers = pool->maxThreadCount();
        QList<QFuture<void>> held;
        for (int i = 0; i < workers; ++i)
            held << QtConcurrent::run(pool, [&hold] { hold.acquire(); });
        QCoro::Task<> restoring = f.persistence.restoreQueryCache(kToken);
        f.persistence.stopQueryCachePersistence(); // the token changes while the file is parsed
        hold.release(workers);
        for (QFuture<void> &future : held)
            future.waitForFinished();
        QVERIFY(!QCoro::waitFor(board_test::errorOf(restoring)).error);
        QVERIFY(f.cache.keys().isEmpty());
        QVERIFY(!f.persistence.isPersisting());
    }
    // The file is read before the keyring answers; the restore uses that reading only when the
    // file was written for its token and the store still holds that text.
    void earlyRestoreServesOnlyItsTokenAndText_data()
    {
        // writtenFor is the token the file's buster is made from, keyringToken is what the keyring
        // gives, textReplaced rewrites the stored text after the early read, and restoredId is the
        // card id expected afterwards, with empty meaning none.
        QTest::addColumn<QString>("writtenFor");
        QTest::addColumn<QString>("keyringToken");
        QTest::addColumn<bool>("textReplaced");
        QTest::addColumn<QString>("restoredId");

        QTest::newRow("written for this token") << kToken << kToken << false << "disk";
        // The file's buster does not match kToken, so nothing is restored and the stored text is
        // deleted.
        QTest::newRow("written for another token") << "ghp_someoneelse000000" << kToken << false << "";
        // The reading is let go; a token given later reads the file again.
        QTest::newRow("no token in the keyring") << kToken << "" << false << "disk";
        // The stored text changes after the early read, so the restore uses the newer text.
        QTest::newRow("text replaced meanwhile") << kToken << kToken << true << "newer";
    }

    void earlyRestoreServesOnlyItsTokenAndText()
    {
        QFETCH(QString, writtenFor);
        QFETCH(QString, keyringToken);
        QFETCH(bool, textReplaced);
        QFETCH(QString, restoredId);

        QTemporaryDir dir;
        const auto clock = std::make_shared<ManualQueryClock>();
        clock->advance(1'700'000'000'000);
        // Builds compact stored text holding two cards with the given id, stamped 10 ms old, under
        // the buster for the given token.
        const auto client = [&](const QString &id, const QString &token) {
            const QJsonArray queries{storedEntry(items(1), someCards(id, 2), double(clock->now() - 10))};
            return QJsonDocument(storedClient(queryCacheBuster(token), double(clock->now()), queries))
                .toJson(QJsonDocument::Compact);
        };
        {
            KeyValueStoreFacility facility(dir.path());
            const auto store = facility.open(QStringLiteral("query-cache.json"));
            QCoro::waitFor(store->setText(kKey, client(QStringLiteral("disk"), writtenFor)));
            QVERIFY(QCoro::waitFor(store->save()));
            facility.waitForWrites();
        }
        KeyValueStoreFacility facility(dir.path());
        // The store is opened without loading and starts loading here, before the persistence and
        // the early restore exist.
        const auto store = facility.openDeferred(QStringLiteral("query-cache.json"));
        store->startLoading();
        QueryCache cache(clock);
        QueryCachePersistence persistence(&cache, store, nullptr);
        // The keyring's answer reaches restoreEarly through this promise's future, and
        // processEvents below lets it be delivered before the later restore.
        QPromise<QString> keyring;
        keyring.start();
        persistence.restoreEarly(keyring.future());
        keyring.addResult(keyringToken);
        keyring.finish();
        QCoreApplication::processEvents(); // the keyring's answer reaches the persistence
        if (textReplaced)
            QCoro::waitFor(store->setText(kKey, client(QStringLiteral("newer"), kToken)));

        QCoro::Task<> restoring = persistence.restoreQueryCache(kToken);
        QVERIFY(!QCoro::waitFor(board_test::errorOf(restoring)).error);
        const std::optional<CardList> cards = cache.dataAs<CardList>(items(1));
        QVERIFY(persistence.isPersisting());
        if (restoredId.isEmpty()) {
            QVERIFY(!cards);
            QVERIFY(!store->text(kKey)); // another token's file goes
            return;
        }
        QVERIFY(cards && cards->size() == 2);
        QCOMPARE(cards->first().itemId, restoredId);
        QVERIFY(store->text(kKey)); // nothing was discarded
    }
};

// Same runner as the other test file: a QCoreApplication with no GUI, plus the moc output for the
// Q_OBJECT class declared here.
QTEST_GUILESS_MAIN(TestQueryPersistence)
#include "test_query_persistence.moc"
