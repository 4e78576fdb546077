/*
 * Tests a store of keys and JSON values kept in one file. KeyValueStoreFacility hands out one
 * shared store per file in its folder, either read at once through open or read on first need
 * through openDeferred. Each store keeps its values in memory until save writes them back. The
 * tests compare reading of missing, damaged and varied files with QJsonDocument's results, cover
 * the separate byte-text path for strings, check that changes made before a deferred read win, and
 * check that saves go through a temporary file and land in the order they were started.
 */
#include "shell/key_value_store.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <vector>

using namespace quorvel;

class TestKeyValueStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingFileReadsEmpty()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        auto store = facility.open(QStringLiteral("query-cache.json"));
        // get and has return tasks that waitFor drives to completion. A missing file gives an
        // empty store, not an error.
        QVERIFY(!QCoro::waitFor(store->get(QStringLiteral("k"))).has_value());
        QVERIFY(!QCoro::waitFor(store->has(QStringLiteral("k"))));
    }

    void samePathGivesSameStore()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        auto a = facility.open(QStringLiteral("offline-queue.json"));
        // The "./" spelling names the same file, so paths are normalised before lookup and one
        // store object is shared.
        auto b = facility.open(QStringLiteral("./offline-queue.json"));
        QCOMPARE(a.get(), b.get());
        QCoro::waitFor(a->set(QStringLiteral("queue:x"), QStringLiteral("v")));
        // b sees a's change without any save because both pointers are the same store.
        QCOMPARE(QCoro::waitFor(b->get(QStringLiteral("queue:x")))->toString(), QStringLiteral("v"));
    }

    void saveWritesAndReloads()
    {
        QTemporaryDir dir;
        {
            // The inner scope destroys the facility before reopening, so the second read comes
            // only from the saved file.
            KeyValueStoreFacility facility(dir.path());
            auto store = facility.open(QStringLiteral("ui-state.json"));
            QCoro::waitFor(store->set(QStringLiteral("app:selection"), QStringLiteral("{}")));
            QCoro::waitFor(store->set(QStringLiteral("gone"), 1));
            // A removed key is not written to the file.
            QCoro::waitFor(store->remove(QStringLiteral("gone")));
            QVERIFY(QCoro::waitFor(store->save()));
        }
        KeyValueStoreFacility facility(dir.path());
        auto store = facility.open(QStringLiteral("ui-state.json"));
        // value is read without waitFor because open has already read the file.
        QCOMPARE(store->value(QStringLiteral("app:selection"))->toString(), QStringLiteral("{}"));
        QVERIFY(!store->value(QStringLiteral("gone")).has_value());
    }

    void deferredStoreReadsItsFileWhenFirstNeeded()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("query-cache.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"kept":"disk","changed":"disk","dropped":"disk"})");
        f.close();
        KeyValueStoreFacility facility(dir.path());
        // openDeferred returns without reading the file, and the set and remove below do not
        // trigger a read either.
        auto store = facility.openDeferred(QStringLiteral("query-cache.json"));
        QVERIFY(!store->isLoaded());
        // Changes made before the file is read win over what it holds.
        QCoro::waitFor(store->set(QStringLiteral("changed"), QStringLiteral("memory")));
        QCoro::waitFor(store->remove(QStringLiteral("dropped")));
        QVERIFY(!store->isLoaded());
        // A save reads the file first, so that no key of it is lost.
        QVERIFY(QCoro::waitFor(store->save()));
        QVERIFY(store->isLoaded());
        QCOMPARE(store->value(QStringLiteral("kept"))->toString(), QStringLiteral("disk"));
        QCOMPARE(store->value(QStringLiteral("changed"))->toString(), QStringLiteral("memory"));
        QVERIFY(!store->value(QStringLiteral("dropped")).has_value());
        // waitForWrites is called before a second facility reads the same file.
        facility.waitForWrites();
        KeyValueStoreFacility again(dir.path());
        auto reread = again.open(QStringLiteral("query-cache.json"));
        QCOMPARE(reread->value(QStringLiteral("kept"))->toString(), QStringLiteral("disk"));
        QCOMPARE(reread->value(QStringLiteral("changed"))->toString(), QStringLiteral("memory"));
        QVERIFY(!reread->value(QStringLiteral("dropped")).has_value());

        // A read started early and done before anyone waits for it still yields to changes made
        // meanwhile.
        KeyValueStoreFacility early(dir.path());
        auto preloaded = early.openDeferred(QStringLiteral("query-cache.json"));
        // The test waits on the global thread pool, where the early read runs. isLoaded stays
        // false until ensureLoaded takes the result, and the "kept" set made in between still
        // overrides the disk value.
        preloaded->startLoading();
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!preloaded->isLoaded());
        QCoro::waitFor(preloaded->set(QStringLiteral("kept"), QStringLiteral("memory")));
        QCoro::waitFor(preloaded->ensureLoaded());
        QCOMPARE(preloaded->value(QStringLiteral("kept"))->toString(), QStringLiteral("memory"));
        // "changed" reads "memory" because the earlier save wrote it to the file.
        QCOMPARE(preloaded->value(QStringLiteral("changed"))->toString(), QStringLiteral("memory"));
    }

    void unreadableFileReadsEmpty()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("demo-board.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{not json");
        f.close();
        KeyValueStoreFacility facility(dir.path());
        // Text that does not parse leaves the store empty, so value returns an empty optional.
        QVERIFY(!facility.open(QStringLiteral("demo-board.json"))->value(QStringLiteral("demo:db")));
    }

    // The store reads its file member by member; whatever the text, it must hold what Qt's own
    // reader makes of it.
    void fileReadsAsQtReadsIt_data()
    {
        // Each row is the raw file bytes, and the store must hold exactly what QJsonDocument reads
        // from them.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("text values with escapes")
            << QByteArray("{\"a\":\"x\\\"y\\\\z\\/\\b\\f\\n\\r\\t\",\"b\":\"caf\\u00e9 \\ud83d\\ude00 "
                          "\\u2603\",\"c\":\"\"}");
        QTest::newRow("raw UTF-8 text") << QByteArray("{\"k\":\"Gr\xc3\xbc\xc3\x9f \xf0\x9f\x8e\x89\"}");
        QTest::newRow("other values") << QByteArray(
            " { \"n\" : -12.5e2 , "
            "\"t\":true,\"f\":false,\"z\":null,\"o\":{\"x\":[1,{\"y\":\"\\u0041\"}]},\"l\":[] } ");
        QTest::newRow("nested text holding JSON") << QByteArray(
            "{\"mossdeck:query-cache\":\"{\\\"buster\\\":\\\"1.0.1:ab\\\",\\\"timestamp\\\":1}\"}");
        QTest::newRow("empty object") << QByteArray("{}");
        // With a repeated member the store must keep whichever one Qt's reader keeps.
        QTest::newRow("repeated member") << QByteArray("{\"a\":\"1\",\"a\":\"2\"}");
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"a\":\"1\"}");
        QTest::newRow("lone surrogate escape") << QByteArray("{\"a\":\"\\ud800x\"}");
        QTest::newRow("control character") << QByteArray("{\"a\":\"x\ty\"}");
        QTest::newRow("bad escape") << QByteArray("{\"a\":\"\\q\"}");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"a\":\"\xc3\x28\"}");
        QTest::newRow("trailing text") << QByteArray("{\"a\":\"1\"} x");
        QTest::newRow("trailing comma") << QByteArray("{\"a\":\"1\",}");
        QTest::newRow("bad number") << QByteArray("{\"a\":01}");
        QTest::newRow("unterminated") << QByteArray("{\"a\":\"1");
        QTest::newRow("an array") << QByteArray("[\"a\"]");
        // Long texts are kept as bytes beside the map, read by a path of their own.
        QByteArray longText;
        // 4000 copies of a fragment full of escapes and raw UTF-8 make each value long enough for
        // the long-text path. Row "b" appends "x" so its two long values differ.
        for (int i = 0; i < 4000; ++i)
            longText += "{\\\"t\\\":\\\"caf\\u00e9 \xf0\x9f\x8e\x89 "
                        "\\\\n\\\"},\\/\\b\\f\\r\\t\\u2603\\ud83d\\ude00\\u0001";
        QTest::newRow("long texts among other values")
            << QByteArray("{\"a\":\"" + longText + "\",\"n\":1,\"b\":\"" + longText + "x\",\"c\":\"short\"}");
        QTest::newRow("long text repeated") << QByteArray("{\"a\":\"" + longText + "\",\"a\":\"2\"}");
        QTest::newRow("long text with a lone surrogate") << QByteArray("{\"a\":\"" + longText + "\\udc00\"}");
        // The longest text is unescaped where it lies in the file: one that turns out unreadable
        // halfway must still reach Qt's reader as the file was.
        QTest::newRow("long text with a high surrogate alone")
            << QByteArray("{\"a\":\"" + longText + "\\ud83d\\u0041\",\"b\":\"" + longText + "\"}");
        QTest::newRow("long text with a bad escape") << QByteArray("{\"a\":\"" + longText + "\\x41\"}");
        QTest::newRow("long text with a control character") << QByteArray("{\"a\":\"" + longText + "\x01\"}");
        QTest::newRow("long texts ending in escapes") << QByteArray(
            "{\"a\":\"" + longText + "\\\\\\\"\\u00e9\\ud83d\\ude00\" , \"b\":\"" + longText + "\\n\" }");
        QTest::newRow("long text beside a damaged value")
            << QByteArray("{\"a\":\"" + longText + "\",\"b\":[1,tru]}");
        QTest::newRow("long text, then more after the object")
            << QByteArray("{\"a\":\"" + longText + "\"}{\"b\":1}");
    }

    // Builds an object from every listed key; dereferencing value requires that each key from keys
    // has a value.
    static QJsonObject contents(const KeyValueStore &store)
    {
        QJsonObject out;
        for (const QString &key : store.keys())
            out.insert(key, *store.value(key));
        return out;
    }

    void fileReadsAsQtReadsIt()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("store.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // When parsing fails or the top level is an array, the expected object is empty. So damage
        // anywhere must leave the store wholly empty, never partly read.
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        const QJsonObject expected = doc.isObject() ? doc.object() : QJsonObject();

        KeyValueStoreFacility facility(dir.path());
        auto store = facility.open(QStringLiteral("store.json"));
        QCOMPARE(contents(*store), expected);
        for (const QString &key : store->keys()) {
            const QJsonValue value = *store->value(key);
            // text is present exactly for string values, and then holds their UTF-8 bytes.
            QCOMPARE(store->text(key).has_value(), value.isString());
            if (value.isString())
                QCOMPARE(*store->text(key), value.toString().toUtf8());
        }
        // The deferred path must read the same file to the same result.
        KeyValueStoreFacility later(dir.path());
        auto deferred = later.openDeferred(QStringLiteral("store.json"));
        QCoro::waitFor(deferred->ensureLoaded());
        QCOMPARE(contents(*deferred), expected);
        // Written again, the file reads back as the same object.
        QCoro::waitFor(deferred->set(QStringLiteral("added"), 1));
        QVERIFY(QCoro::waitFor(deferred->save()));
        QFile written(dir.filePath(QStringLiteral("store.json")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QJsonObject withAdded = expected;
        withAdded.insert(QStringLiteral("added"), 1);
        QCOMPARE(QJsonDocument::fromJson(written.readAll()).object(), withAdded);
    }

    // A text set as bytes is written escaped, reads back through either accessor, and gives way
    // to a value set the ordinary way, also when both happen before a deferred file is read.
    void textsRoundTrip()
    {
        QTemporaryDir dir;
        // The text mixes characters JSON must escape (quote, backslash, newline, tab and other
        // control bytes) with multibyte UTF-8, so the escaping writer is exercised on every kind.
        QByteArray text("quote \" backslash \\ controls \n\t\x01\x1f caf\xc3\xa9 \xf0\x9f\x8e\x89 ");
        text = text.repeated(60000); // longer than the pieces the writer escapes at a time
        {
            KeyValueStoreFacility facility(dir.path());
            auto store = facility.open(QStringLiteral("query-cache.json"));
            QCoro::waitFor(store->set(QStringLiteral("small"), QStringLiteral("v")));
            QCoro::waitFor(store->setText(QStringLiteral("big"), text));
            QCoro::waitFor(store->setText(QStringLiteral("replaced"), text));
            // An ordinary set after setText replaces the value, and text then reports nothing for
            // the key.
            QCoro::waitFor(store->set(QStringLiteral("replaced"), 7));
            QCOMPARE(*store->text(QStringLiteral("big")), text);
            // value on a key set as bytes gives the decoded string.
            QCOMPARE(store->value(QStringLiteral("big"))->toString(), QString::fromUtf8(text));
            QVERIFY(!store->text(QStringLiteral("replaced")));
            QVERIFY(QCoro::waitFor(store->save()));
            facility.waitForWrites();
        }
        QFile file(dir.filePath(QStringLiteral("query-cache.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject onDisk = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(onDisk, (QJsonObject{{QStringLiteral("small"), QStringLiteral("v")},
                                      {QStringLiteral("big"), QString::fromUtf8(text)},
                                      {QStringLiteral("replaced"), 7}}));

        KeyValueStoreFacility facility(dir.path());
        auto store = facility.openDeferred(QStringLiteral("query-cache.json"));
        // Before the deferred file is read, a set of either kind overrides the disk value of the
        // other kind: "small" becomes text and "big" becomes false.
        QCoro::waitFor(store->setText(QStringLiteral("small"), "now a text"));
        QCoro::waitFor(store->set(QStringLiteral("big"), false));
        QCoro::waitFor(store->ensureLoaded());
        QCOMPARE(*store->text(QStringLiteral("small")), QByteArray("now a text"));
        QCOMPARE(*store->value(QStringLiteral("big")), QJsonValue(false));
        QVERIFY(!store->text(QStringLiteral("big")));
        QCOMPARE(*store->value(QStringLiteral("replaced")), QJsonValue(7));
        QCoro::waitFor(store->remove(QStringLiteral("small")));
        QVERIFY(!QCoro::waitFor(store->has(QStringLiteral("small"))));
        // Only "big" and "replaced" remain after "small" is removed.
        QCOMPARE(store->keys().size(), 2);
    }

    void failedSaveKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("offline-queue.json"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"queue:a":"old"})");
        }
        KeyValueStoreFacility facility(dir.path());
        auto store = facility.open(QStringLiteral("offline-queue.json"));
        QCoro::waitFor(store->set(QStringLiteral("queue:a"), QStringLiteral("new")));
        // A read-only folder makes the temporary file impossible to create.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool saved = QCoro::waitFor(store->save());
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (saved)
            QSKIP("running with rights that ignore folder permissions");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(f.readAll())[QStringLiteral("queue:a")].toString(),
                 QStringLiteral("old"));
    }

    // Runs as any user, root included: the write fails between the temporary file and the rename.
    void interruptedSaveKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("offline-queue.json"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"queue:a":"old"})");
        }
        KeyValueStoreFacility facility(dir.path());
        QStringList faultedPaths;
        bool failWrites = true;
        // The fault hook receives the store's final file path, and returning true makes that write
        // fail. One save gives one call, as the comparison below checks.
        facility.setWriteFault([&](QString p) {
            faultedPaths << p;
            return failWrites;
        });
        auto store = facility.open(QStringLiteral("offline-queue.json"));
        QCoro::waitFor(store->set(QStringLiteral("queue:a"), QStringLiteral("new")));
        QVERIFY(!QCoro::waitFor(store->save()));
        QCOMPARE(faultedPaths, QStringList{path});

        const auto readBack = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly)
                       ? QJsonDocument::fromJson(f.readAll())[QStringLiteral("queue:a")].toString()
                       : QString();
        };
        QCOMPARE(readBack(), QStringLiteral("old"));
        // No half-written temporary file is left next to the store.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("offline-queue.json")});
        // The change is still in memory, and the next save that gets through writes it.
        QCOMPARE(store->value(QStringLiteral("queue:a"))->toString(), QStringLiteral("new"));
        // failWrites is captured by reference, so clearing it lets the next save through.
        failWrites = false;
        QVERIFY(QCoro::waitFor(store->save()));
        QCOMPARE(readBack(), QStringLiteral("new"));
    }

    void savesLandInOrder()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        auto store = facility.open(QStringLiteral("q.json"));
        // Twenty saves are started without waiting, each after a new value of "n". Awaiting them
        // all and reading 19 shows that no earlier snapshot overwrote a later one.
        std::vector<QCoro::Task<bool>> saves;
        for (int i = 0; i < 20; ++i) {
            QCoro::waitFor(store->set(QStringLiteral("n"), i));
            saves.push_back(store->save());
        }
        for (auto &s : saves)
            QVERIFY(QCoro::waitFor(std::move(s)));
        // The "/." spelling of the folder still reaches the same file, read afresh by a new
        // facility.
        KeyValueStoreFacility again(dir.path() + QStringLiteral("/."));
        QCOMPARE(again.open(QStringLiteral("q.json"))->value(QStringLiteral("n"))->toInt(), 19);
    }
};

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "test_key_value_store.moc"
