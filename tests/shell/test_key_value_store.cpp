#include "shell/key_value_store.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

using namespace quorvel;

class TestKeyValueStore : public QObject {
    Q_OBJECT
private slots:
    void missingFileReadsEmpty()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        auto store = facility.open(QStringLiteral("query-cache.json"));
        QVERIFY(!QCoro::waitFor(store->get(QStringLiteral("k"))).has_value());
        QVERIFY(!QCoro::waitFor(store->has(QStringLiteral("k"))));
    }

    void samePathGivesSameStore()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        auto a = facility.open(QStringLiteral("offline-queue.json"));
        auto b = facility.open(QStringLiteral("./offline-queue.json"));
        QCOMPARE(a.get(), b.get());
        QCoro::waitFor(a->set(QStringLiteral("queue:x"), QStringLiteral("v")));
        QCOMPARE(QCoro::waitFor(b->get(QStringLiteral("queue:x")))->toString(), QStringLiteral("v"));
    }

    void saveWritesAndReloads()
    {
        QTemporaryDir dir;
        {
            KeyValueStoreFacility facility(dir.path());
            auto store = facility.open(QStringLiteral("ui-state.json"));
            QCoro::waitFor(store->set(QStringLiteral("app:selection"), QStringLiteral("{}")));
            QCoro::waitFor(store->set(QStringLiteral("gone"), 1));
            QCoro::waitFor(store->remove(QStringLiteral("gone")));
            QVERIFY(QCoro::waitFor(store->save()));
        }
        KeyValueStoreFacility facility(dir.path());
        auto store = facility.open(QStringLiteral("ui-state.json"));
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
        facility.waitForWrites();
        KeyValueStoreFacility again(dir.path());
        auto reread = again.open(QStringLiteral("query-cache.json"));
        QCOMPARE(reread->value(QStringLiteral("kept"))->toString(), QStringLiteral("disk"));
        QCOMPARE(reread->value(QStringLiteral("changed"))->toString(), QStringLiteral("memory"));
        QVERIFY(!reread->value(QStringLiteral("dropped")).has_value());
    }

    void unreadableFileReadsEmpty()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("demo-board.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{not json");
        f.close();
        KeyValueStoreFacility facility(dir.path());
        QVERIFY(!facility.open(QStringLiteral("demo-board.json"))->value(QStringLiteral("demo:db")));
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
        failWrites = false;
        QVERIFY(QCoro::waitFor(store->save()));
        QCOMPARE(readBack(), QStringLiteral("new"));
    }

    void savesLandInOrder()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        auto store = facility.open(QStringLiteral("q.json"));
        std::vector<QCoro::Task<bool>> saves;
        for (int i = 0; i < 20; ++i) {
            QCoro::waitFor(store->set(QStringLiteral("n"), i));
            saves.push_back(store->save());
        }
        for (auto &s : saves)
            QVERIFY(QCoro::waitFor(std::move(s)));
        KeyValueStoreFacility again(dir.path() + QStringLiteral("/."));
        QCOMPARE(again.open(QStringLiteral("q.json"))->value(QStringLiteral("n"))->toInt(), 19);
    }
};

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "test_key_value_store.moc"
