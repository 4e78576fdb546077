/*
 * Tests local key-value storage. FileLocalStorage keeps string values in a JSON file and writes
 * through on each change. MemoryLocalStorage holds values in memory and can be switched to fail on
 * every call. Direct calls throw LocalStorageError on failure, while the free helper functions
 * turn any failure or a null storage into an empty, default or false result.
 */
#include "state/local_storage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

class TestLocalStorage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsValuesAcrossRuns()
    {
        QTemporaryDir dir;
        // The "config" folder does not exist yet, so set() must create it.
        const QString path = dir.filePath("config/local-storage.json");
        {
            // This instance is destroyed before the second opens the same path, so values must
            // already be on disk.
            FileLocalStorage storage(path);
            QVERIFY(!storage.get("app:selection").has_value());
            storage.set("app:selection", "{\"state\":{}}");
            storage.set("ui:sidebar:collapsed", "true");
            storage.set("gone", "x");
            storage.remove("gone");
            // Removing a key that was never set is a quiet no-op.
            storage.remove("never there");
        }
        FileLocalStorage storage(path);
        QCOMPARE(storage.get("app:selection"), std::optional<QString>("{\"state\":{}}"));
        QCOMPARE(storage.get("ui:sidebar:collapsed"), std::optional<QString>("true"));
        QVERIFY(!storage.get("gone").has_value());
    }

    void malformedFileIsEmpty()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("local-storage.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Truncated JSON; the storage starts empty instead of failing.
        file.write("[1,2");
        file.close();
        FileLocalStorage storage(file.fileName());
        QVERIFY(!storage.get("app:selection").has_value());
        storage.set("k", "v"); // and it can be written again
        QCOMPARE(FileLocalStorage(file.fileName()).get("k"), std::optional<QString>("v"));
    }

    void unwritableStorageThrowsAndHelpersGoOn()
    {
        QTemporaryDir dir;
        // A plain file named "config" blocks creating the folder, so every write fails.
        QFile blocker(dir.filePath("config"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FileLocalStorage storage(dir.filePath("config/local-storage.json"));
        QVERIFY_THROWS_EXCEPTION(LocalStorageError, storage.set("k", "v"));
        // writeLocal returns false where set() throws.
        QVERIFY(!writeLocal(&storage, "k", "v"));
        // The value stays in memory for this run, like any unsaved change.
        QCOMPARE(readLocal(&storage, "k"), std::optional<QString>("v"));
    }

    void helpersSwallowFailures()
    {
        MemoryLocalStorage storage;
        storage.set("ui:sidebar:collapsed", "true");
        storage.set("ui:sidebar:boards:open", "\"yes\"");
        QVERIFY(readLocalFlag(&storage, "ui:sidebar:collapsed", false));
        // Only the JSON texts true and false count as flags; the quoted string "yes" falls back to
        // the default.
        QVERIFY(readLocalFlag(&storage, "ui:sidebar:boards:open", true)); // not a boolean: default
        QVERIFY(!readLocalFlag(&storage, "ui:sidebar:labels:expanded", false));
        QVERIFY(writeLocalFlag(&storage, "ui:sidebar:labels:expanded", true));
        QCOMPARE(storage.values().value("ui:sidebar:labels:expanded"), QStringLiteral("true"));

        // From here on every direct call throws, and each helper returns its default.
        storage.setFailing(true);
        QVERIFY_THROWS_EXCEPTION(LocalStorageError, storage.get("k"));
        QVERIFY(!readLocal(&storage, "ui:sidebar:collapsed").has_value());
        QVERIFY(!readLocalFlag(&storage, "ui:sidebar:collapsed", false));
        QVERIFY(readLocalFlag(&storage, "ui:sidebar:boards:open", true));
        QVERIFY(!writeLocal(&storage, "k", "v"));
        QVERIFY(!removeLocal(&storage, "k"));
        QVERIFY(!readLocal(nullptr, "k").has_value());
        QVERIFY(!writeLocal(nullptr, "k", "v"));
    }
};

QTEST_GUILESS_MAIN(TestLocalStorage)
#include "test_local_storage.moc"
