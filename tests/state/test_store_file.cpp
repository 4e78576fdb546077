/*
 * Tests the state layer: the JSON text encoding, StoreFile reading and writing one JSON file
 * through a KeyValueStoreFacility rooted in a temporary folder, the token guard on writes,
 * WriteChain ordering, the legacy config token and the store key names. Each store test builds its
 * own facility over a fresh QTemporaryDir, so tests share no files. Results are awaited
 * synchronously with QCoro::waitFor. facility.waitForWrites() is called before the file on disk is
 * inspected, so the bytes checked reflect the awaited write.
 */
#include "shell/key_value_store.h"
#include "state/json_text.h"
#include "state/legacy_config.h"
#include "state/store_file.h"
#include "state/store_keys.h"
#include "state/write_chain.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace quorvel;

namespace {

// Yields an empty object when the file cannot be opened, and also when the bytes are not a JSON
// object, because the parse error is ignored; missing and broken files therefore look the same to
// callers.
QJsonObject fileObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Suspends on a local single-shot timer, which lives in the coroutine frame across the co_await,
// so the append lands about delayMs later on the event loop; log must outlive the task.
QCoro::Task<> delayedAppend(QStringList *log, QString entry, int delayMs)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delayMs);
    co_await timer;
    log->append(entry);
}

// Logs before throwing, so the log proves the task actually ran before it failed with an exception
// after its first suspension.
QCoro::Task<> failingWrite(QStringList *log)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    log->append(QStringLiteral("failed"));
    throw std::runtime_error("disk full");
}

} // namespace

class TestStoreFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows cover every JSON type, so the text format must carry bare scalars and null at top
    // level, not only objects and arrays.
    void jsonTextRoundTrip_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("object") << QJsonValue(QJsonObject{{"v", 1}, {"ops", QJsonArray{}}});
        QTest::newRow("array") << QJsonValue(QJsonArray{1, "two"});
        QTest::newRow("string") << QJsonValue(QStringLiteral("a \"quoted\" text"));
        QTest::newRow("number") << QJsonValue(42);
        QTest::newRow("bool") << QJsonValue(false);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void jsonTextRoundTrip()
    {
        QFETCH(QJsonValue, value);
        // Comparing with an engaged optional checks both that parsing succeeded and that the value
        // came back equal.
        QCOMPARE(parseJsonText(jsonText(value)), std::optional<QJsonValue>(value));
    }

    // The last row would become a valid array if pasted between brackets, so the parser must not
    // accept input by wrapping it.
    void parseRejectsNonJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("broken") << "{not json";
        QTest::newRow("two values") << "1,2";
        QTest::newRow("breaks out of the wrapper") << "1],[2";
    }
    void parseRejectsNonJson()
    {
        QFETCH(QString, text);
        QVERIFY(!parseJsonText(text).has_value());
    }

    // writeJson stores the value as a JSON string holding the value's JSON text, and readJson
    // parses it back.
    void valuesAreJsonInsideJson()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        StoreFile file = StoreFile::open(facility, QLatin1String(store_keys::kOfflineQueueFile));
        const QJsonObject queue{{"v", 1}, {"ops", QJsonArray{QJsonObject{{"kind", "move"}}}}};
        QCOMPARE(QCoro::waitFor(file.writeJson(QStringLiteral("queue:abc"), queue)),
                 StoreFile::WriteResult::Saved);
        facility.waitForWrites();

        // On disk the value is a JSON string holding the queue's JSON text.
        const QJsonValue onDisk = fileObject(dir.filePath(QLatin1String(store_keys::kOfflineQueueFile)))
                                      .value(QStringLiteral("queue:abc"));
        QVERIFY(onDisk.isString());
        QCOMPARE(QJsonDocument::fromJson(onDisk.toString().toUtf8()).object(), queue);
        QCOMPARE(QCoro::waitFor(file.readJson(QStringLiteral("queue:abc"))),
                 std::optional<QJsonValue>(queue));
    }

    // Three hand-written entries: a string holding broken JSON, an object stored directly, and a
    // string holding valid JSON text; only the last, "[1]", reads back.
    void malformedValuesReadAsNothing()
    {
        QTemporaryDir dir;
        QFile raw(dir.filePath(QStringLiteral("offline-queue.json")));
        QVERIFY(raw.open(QIODevice::WriteOnly));
        // (Not a raw string: moc miscounts an unbalanced brace inside one.)
        raw.write("{\"queue:a\":\"{broken\",\"queue:b\":{\"v\":1},\"queue:c\":\"[1]\"}");
        raw.close();
        KeyValueStoreFacility facility(dir.path());
        StoreFile file = StoreFile::open(facility, QStringLiteral("offline-queue.json"));
        QVERIFY(!QCoro::waitFor(file.readJson(QStringLiteral("queue:a"))).has_value());
        // Stored unwrapped instead of as a text: not our format, so absent.
        QVERIFY(!QCoro::waitFor(file.readJson(QStringLiteral("queue:b"))).has_value());
        QVERIFY(!QCoro::waitFor(file.readJson(QStringLiteral("missing"))).has_value());
        QCOMPARE(QCoro::waitFor(file.readJson(QStringLiteral("queue:c"))),
                 std::optional<QJsonValue>(QJsonArray{1}));
    }

    // The first facility's scope ends before the file is deleted, so the second facility starts
    // from disk and finds neither the value nor the key.
    void deletedFileComesBackEmpty()
    {
        QTemporaryDir dir;
        {
            KeyValueStoreFacility facility(dir.path());
            StoreFile file = StoreFile::open(facility, QStringLiteral("demo-board.json"));
            QCOMPARE(QCoro::waitFor(file.writeText(QStringLiteral("demo:db"), QStringLiteral("{}"))),
                     StoreFile::WriteResult::Saved);
        }
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("demo-board.json"))));
        KeyValueStoreFacility facility(dir.path());
        StoreFile file = StoreFile::open(facility, QStringLiteral("demo-board.json"));
        QVERIFY(!QCoro::waitFor(file.readText(QStringLiteral("demo:db"))).has_value());
        QVERIFY(!QCoro::waitFor(file.has(QStringLiteral("demo:db"))));
    }

    // With a token given, writeText refuses any text containing it and reports Skipped, while a
    // text without it is Saved; the file therefore never holds the token's bytes.
    void tokenGuardSkipsTheWrite()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        StoreFile file = StoreFile::open(facility, QStringLiteral("query-cache.json"));
        const QString token = QStringLiteral("ghp_0123456789abcdef");
        const QString carrying = QStringLiteral(R"({"comment":"my token is ghp_0123456789abcdef"})");
        QCOMPARE(QCoro::waitFor(file.writeText(QStringLiteral("k"), carrying, token)),
                 StoreFile::WriteResult::Skipped);
        QCOMPARE(QCoro::waitFor(file.writeText(QStringLiteral("k"), QStringLiteral("{}"), token)),
                 StoreFile::WriteResult::Saved);
        facility.waitForWrites();
        QFile onDisk(dir.filePath(QStringLiteral("query-cache.json")));
        QVERIFY(onDisk.open(QIODevice::ReadOnly));
        QVERIFY(!onDisk.readAll().contains(token.toUtf8()));
    }

    // A failed save comes back as WriteResult::Failed instead of an exception, keeps the value in
    // memory, and makes remove report false.
    void failedSaveIsReportedNotThrown()
    {
        QTemporaryDir dir;
        // The data folder is a plain file, so nothing below it can be written.
        QFile blocker(dir.filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The facility root is a regular file, so no store file can be created under it.
        KeyValueStoreFacility facility(blocker.fileName());
        StoreFile file = StoreFile::open(facility, QStringLiteral("ui-state.json"));
        QCOMPARE(QCoro::waitFor(file.writeText(QStringLiteral("app:selection"), QStringLiteral("x"))),
                 StoreFile::WriteResult::Failed);
        // The value stays in memory for the next save.
        QCOMPARE(QCoro::waitFor(file.readText(QStringLiteral("app:selection"))),
                 std::optional<QString>(QStringLiteral("x")));
        QVERIFY(!QCoro::waitFor(file.remove(QStringLiteral("app:selection"))));
    }

    // WriteChain runs enqueued writes one at a time in enqueue order. Here "first" waits 30 ms and
    // "second" 1 ms; run concurrently, "second" would be logged first. Neither the failing task
    // nor the throwing factory stops the writes queued after them.
    void writeChainKeepsOrderAndSurvivesFailures()
    {
        WriteChain chain;
        QStringList log;
        // The first write is the slowest; order must still be the order of asking.
        chain.enqueue([&log] { return delayedAppend(&log, QStringLiteral("first"), 30); });
        chain.enqueue([&log] { return failingWrite(&log); });
        // The factory throws before any task exists, so this entry adds nothing to the log and the
        // chain must still move on.
        chain.enqueue([]() -> QCoro::Task<> { throw std::runtime_error("cannot even start"); });
        chain.enqueue([&log] { return delayedAppend(&log, QStringLiteral("second"), 1); });
        // busy is already true right after enqueue, before the event loop has run any write.
        QVERIFY(chain.busy());
        QCoro::waitFor(chain.whenIdle());
        QCOMPARE(log, (QStringList{"first", "failed", "second"}));
        QVERIFY(!chain.busy());

        // An idle chain starts the next write at once and can be waited on again.
        chain.enqueue([&log] { return delayedAppend(&log, QStringLiteral("third"), 1); });
        QCoro::waitFor(chain.whenIdle());
        QCOMPARE(log.last(), QStringLiteral("third"));
        // whenIdle on a chain with nothing queued completes without waiting.
        QCoro::waitFor(chain.whenIdle()); // idle: returns at once
    }

    // readLegacyToken takes github_pat from config.json in the facility folder; removeLegacyToken
    // drops only that key and keeps the rest, such as theme.
    void legacyToken()
    {
        QTemporaryDir dir;
        QFile raw(dir.filePath(QStringLiteral("config.json")));
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write(R"({"github_pat":"ghp_legacy_token_1234","theme":"dark"})");
        raw.close();
        KeyValueStoreFacility facility(dir.path());
        QCOMPARE(QCoro::waitFor(readLegacyToken(&facility)),
                 std::optional<QString>(QStringLiteral("ghp_legacy_token_1234")));
        QVERIFY(QCoro::waitFor(removeLegacyToken(&facility)));
        facility.waitForWrites();
        const QJsonObject left = fileObject(raw.fileName());
        QVERIFY(!left.contains(QStringLiteral("github_pat")));
        QCOMPARE(left.value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));
        QVERIFY(!QCoro::waitFor(readLegacyToken(&facility)).has_value());
        // Nothing to remove is not a failure.
        QVERIFY(QCoro::waitFor(removeLegacyToken(&facility)));
    }

    // Rows: empty string, wrong type, unparsable file, and empty content meaning no config.json is
    // created at all.
    void legacyTokenIgnoresEmptyAndOtherTypes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray(R"({"github_pat":""})");
        QTest::newRow("number") << QByteArray(R"({"github_pat":5})");
        QTest::newRow("broken file") << QByteArray("{oops");
        QTest::newRow("no file") << QByteArray();
    }
    void legacyTokenIgnoresEmptyAndOtherTypes()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        if (!content.isEmpty()) {
            QFile raw(dir.filePath(QStringLiteral("config.json")));
            QVERIFY(raw.open(QIODevice::WriteOnly));
            raw.write(content);
        }
        KeyValueStoreFacility facility(dir.path());
        QVERIFY(!QCoro::waitFor(readLegacyToken(&facility)).has_value());
    }

    void queueKeyNamesTheTokenByFingerprint()
    {
        const QString a = store_keys::queueKey(QStringLiteral("ghp_first_token_aaaa"));
        const QString b = store_keys::queueKey(QStringLiteral("ghp_second_token_bbb"));
        QVERIFY(a.startsWith(QStringLiteral("queue:")));
        // 6 is the length of "queue:" and 12 is the fingerprint length that the fingerprint tests
        // check.
        QCOMPARE(a.size(), 6 + 12);
        QVERIFY(a != b);
        QCOMPARE(store_keys::legacyColumnCollapsedKey(QStringLiteral("__no_status__")),
                 QStringLiteral("ui:column:__no_status__:collapsed"));
    }
};

// Runs without a GUI application object; the timers and QCoro waits need only the core event loop.
QTEST_GUILESS_MAIN(TestStoreFile)
#include "test_store_file.moc"
