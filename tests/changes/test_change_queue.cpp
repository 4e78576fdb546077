/*
 * Checks ChangeQueue against a real store file in a temporary directory, where each token's list
 * sits under its own key as JSON text holding a version and the ops. Most cases build a Fixture,
 * load the token's key, enqueue or edit Changes, await flush(), and then either read the raw file
 * or rebuild a fresh queue with reloadFromDisk to see what reached disk. A key has to be loaded
 * before its Changes are written; Changes enqueued earlier stay in memory only. unload() and
 * clear() stop writes that are still waiting. The last case kills a child writer process at random
 * moments and checks that the file still holds a whole list.
 */
#include "change_builders.h"
#include "changes/change_queue.h"
#include "shell/key_value_store.h"
#include "state/token_fingerprint.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Two distinct tokens give two distinct queue keys. kToken is also placed in a comment body to
// check that it is kept out of the file.
const QString kToken = QStringLiteral("ghp_testtoken1234567890");
const QString kOtherToken = QStringLiteral("ghp_othertoken0987654321");

// Returns the store file's top-level object, keyed by queue key. A file that cannot be opened and
// text that does not parse both give an empty object, so isEmpty() also covers a missing file.
QJsonObject readFile(const QString &dir)
{
    QFile f(dir + QStringLiteral("/offline-queue.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The queue of one token as a fresh program start would read it from disk.
ChangeList reloadFromDisk(const QString &dir, const QString &token)
{
    // Builds its own facility and queue on the same directory, so the list it returns comes from
    // what that directory holds.
    KeyValueStoreFacility facility(dir);
    ChangeQueue queue(facility.open(QStringLiteral("offline-queue.json")), [token] { return token; });
    QCoro::waitFor(queue.load(queueKeyForToken(token)));
    return queue.getOps();
}

// Members are built in declaration order: dir first, then facility (which takes dir's path), then
// queue (which opens a store from facility). The token getter reads token through this, so
// assigning a new token switches which token the queue sees.
struct Fixture {
    QTemporaryDir dir;
    KeyValueStoreFacility facility{dir.path()};
    QString token = kToken;
    ChangeQueue queue{facility.open(QStringLiteral("offline-queue.json")), [this] { return token; }};
};

} // namespace

class TestChangeQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesOneKeyPerTokenAndReadsItBack()
    {
        Fixture f;
        // Nothing is written for a key that was never loaded, so every case loads its key before
        // enqueueing.
        QCoro::waitFor(f.queue.load(queueKeyForToken(kToken)));
        QVERIFY(f.queue.loaded());
        const Change move = moveChange(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("B"));
        f.queue.enqueue(move);
        f.queue.enqueue(commentChange(QStringLiteral("c2"), QStringLiteral("hello")));
        QCoro::waitFor(f.queue.flush());

        const QJsonObject file = readFile(f.dir.path());
        // The file must hold exactly one top-level key: queue: plus the token's fingerprint.
        const QString key = QStringLiteral("queue:") + tokenFingerprint(kToken);
        QCOMPARE(file.keys(), QStringList{key});
        // The key's value is JSON text rather than a nested object, so it is parsed a second time;
        // v must be 1 and ops must hold both Changes.
        const QJsonObject stored = QJsonDocument::fromJson(file.value(key).toString().toUtf8()).object();
        QCOMPARE(stored.value(QLatin1String("v")).toInt(), 1);
        QCOMPARE(stored.value(QLatin1String("ops")).toArray().size(), 2);
        // A Change with no message is stored without a message key at all.
        QVERIFY(!stored.value(QLatin1String("ops"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .contains(QLatin1String("message")));
        // A fresh queue reading the file gets a list equal to the one in memory.
        QCOMPARE(reloadFromDisk(f.dir.path(), kToken), f.queue.getOps());

        // The second token sees nothing of the first and keeps its own list beside it.
        f.token = kOtherToken;
        QCoro::waitFor(f.queue.load(queueKeyForToken(kOtherToken)));
        QVERIFY(f.queue.getOps().isEmpty());
        f.queue.enqueue(move);
        QCoro::waitFor(f.queue.flush());
        // There are now two keys, because the first token's list was left where it was.
        QCOMPARE(readFile(f.dir.path()).size(), 2);

        // Signing out removes only the current token's list.
        QCoro::waitFor(f.queue.clear());
        // clear() also leaves the queue unloaded, while the file keeps the first token's key with
        // both of its Changes.
        QVERIFY(!f.queue.loaded());
        QCOMPARE(readFile(f.dir.path()).keys(), QStringList{key});
        QCOMPARE(reloadFromDisk(f.dir.path(), kToken).size(), 2);
    }

    void unreadableListLoadsEmpty_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("not json") << QJsonValue(QStringLiteral("{\"v\":1,"));
        QTest::newRow("version 2") << QJsonValue(QStringLiteral("{\"v\":2,\"ops\":[]}"));
        QTest::newRow("version as text") << QJsonValue(QStringLiteral("{\"v\":\"1\",\"ops\":[]}"));
        QTest::newRow("ops not a list") << QJsonValue(QStringLiteral("{\"v\":1,\"ops\":{}}"));
        QTest::newRow("json array") << QJsonValue(QStringLiteral("[1]"));
        QTest::newRow("value not text") << QJsonValue(QJsonObject{{QLatin1String("v"), 1}});
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
    }

    void unreadableListLoadsEmpty()
    {
        QFETCH(QJsonValue, stored);
        QTemporaryDir dir;
        const QString key = queueKeyForToken(kToken);
        {
            QFile f(dir.filePath(QStringLiteral("offline-queue.json")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each row stores one malformed or absent value under the token's key; the missing row
            // writes an empty object. The queue must still load and start empty.
            QJsonObject root;
            if (!stored.isUndefined())
                root.insert(key, stored);
            f.write(QJsonDocument(root).toJson());
        }
        KeyValueStoreFacility facility(dir.path());
        ChangeQueue queue(facility.open(QStringLiteral("offline-queue.json")), [] { return kToken; });
        queue.enqueue(
            commentChange(QStringLiteral("c"), QStringLiteral("left over"))); // not loaded: in memory only
        // load replaces the in-memory list, so the Change enqueued before it is gone afterwards.
        QCoro::waitFor(queue.load(key));
        QVERIFY(queue.loaded());
        QVERIFY(queue.getOps().isEmpty());
    }

    void listIsAValueAndListenersHearEveryChange()
    {
        Fixture f;
        QCoro::waitFor(f.queue.load(queueKeyForToken(kToken)));
        // changed fires once per real change to the list or busy id. enqueue, setBusy(id),
        // setBusy(nullopt), update, retry and remove(c.id) make six; the repeated setBusy and the
        // removal of an unknown id add none.
        QSignalSpy changed(&f.queue, &ChangeQueue::changed);

        Change c = moveChange(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("B"));
        f.queue.enqueue(c);
        // getOps() returns a value, so before keeps Pending even after update rewrites the stored
        // Change.
        const ChangeList before = f.queue.getOps();
        f.queue.setBusy(c.id);
        f.queue.setBusy(c.id); // no change, no call
        QCOMPARE(f.queue.getBusyId(), c.id);
        f.queue.setBusy(std::nullopt);
        f.queue.update(c.id, [](Change &ch) {
            ch.state = ChangeState::Conflict;
            ch.message = QStringLiteral("Someone moved this card");
            ch.attempts = 3;
            ch.uncertain = true;
        });
        QCOMPARE(before.first().state, ChangeState::Pending); // the earlier copy did not move
        // retry(id, true) sets Pending, clears the message and sets force, but keeps attempts and
        // uncertain as update left them.
        f.queue.retry(c.id, true);
        const Change retried = *f.queue.find(c.id);
        QCOMPARE(retried.state, ChangeState::Pending);
        QVERIFY(!retried.message);
        QCOMPARE(retried.force, true);
        QCOMPARE(retried.attempts, 3);
        QVERIFY(retried.uncertain);
        f.queue.remove(QStringLiteral("no such id"));
        f.queue.remove(c.id);
        QVERIFY(f.queue.getOps().isEmpty());
        QCOMPARE(changed.size(), 6);

        // After all of that, an enqueue still fires changed and is written to the file.
        f.queue.enqueue(c);
        QCOMPARE(changed.size(), 7);
        QCoro::waitFor(f.queue.flush());
        QCOMPARE(reloadFromDisk(f.dir.path(), kToken).size(), 1);
    }

    void textCarryingTheTokenIsNotWritten()
    {
        Fixture f;
        QCoro::waitFor(f.queue.load(queueKeyForToken(kToken)));
        f.queue.enqueue(commentChange(QStringLiteral("c1"), QStringLiteral("fine")));
        QCoro::waitFor(f.queue.flush());
        // This comment carries the token in its body. It stays in memory, but the whole write of
        // that list is skipped, so the file keeps only the earlier Change.
        f.queue.enqueue(commentChange(QStringLiteral("c1"), QStringLiteral("my token is ") + kToken));
        QCoro::waitFor(f.queue.flush());
        QCOMPARE(f.queue.getOps().size(), 2);
        QFile file(f.dir.filePath(QStringLiteral("offline-queue.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(kToken.toUtf8()));
        QCOMPARE(reloadFromDisk(f.dir.path(), kToken).size(), 1); // the file kept its previous content
    }

    void writeForAKeyNoLongerLoadedIsSkipped()
    {
        Fixture f;
        QCoro::waitFor(f.queue.load(queueKeyForToken(kToken)));
        f.queue.enqueue(commentChange(QStringLiteral("c1"), QStringLiteral("one"))); // its write is under way
        f.queue.enqueue(commentChange(QStringLiteral("c1"), QStringLiteral("two"))); // waits in the chain
        // unload() empties the list while writes are pending. The write already under way lands
        // and the chained one is dropped, so the file holds one Change.
        f.queue.unload();
        QVERIFY(f.queue.getOps().isEmpty());
        QCoro::waitFor(f.queue.flush());
        // waitForWrites lets any write the facility still holds finish before the file is read.
        f.facility.waitForWrites();
        QCOMPARE(reloadFromDisk(f.dir.path(), kToken).size(), 1);

        // Cleared while writes wait: the list is gone from the file, and no late write revives it.
        QCoro::waitFor(f.queue.load(queueKeyForToken(kToken)));
        QCOMPARE(f.queue.getOps().size(), 1);
        f.queue.enqueue(commentChange(QStringLiteral("c1"), QStringLiteral("three")));
        f.queue.enqueue(commentChange(QStringLiteral("c1"), QStringLiteral("four")));
        // clear() removes the key while two writes are waiting; once every write has finished, the
        // file has no key left.
        QCoro::waitFor(f.queue.clear());
        f.facility.waitForWrites();
        QVERIFY(readFile(f.dir.path()).isEmpty());
    }

    // A process killed at any moment leaves a file that reads as one of the lists it held.
    void killedWriterLeavesAReadableQueue()
    {
        // In each round a child process writes steps into a fresh directory. It is killed after a
        // random 5 to 59 ms wait, starting once it has printed something.
        auto *rng = QRandomGenerator::global();
        int checked = 0;
        for (int round = 0; round < 6; ++round) {
            QTemporaryDir dir;
            QProcess child;
            // QUEUE_WRITER_CHILD is a macro naming the child program, which receives the directory
            // as its argument.
            child.start(QStringLiteral(QUEUE_WRITER_CHILD), {dir.path()});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(10000));
            QTest::qWait(int(rng->bounded(5, 60)));
            child.kill(); // SIGKILL: no chance to finish a write
            QVERIFY(child.waitForFinished(10000));

            const QJsonObject file = readFile(dir.path());
            if (file.isEmpty())
                continue; // killed before the first write landed: no file, an empty queue
            // The child writes under the key queue:child. parseQueue must yield a value, which
            // means the stored text is a whole list.
            const auto ops = parseQueue(file.value(QStringLiteral("queue:child")).toString());
            QVERIFY2(ops.has_value(), "the file must hold a whole list");
            // Step s records s, then every third step drops the oldest: the child holds the
            // bodies of steps (s - 1)/3 + 1 to s before that drop and s/3 + 1 to s after it.
            QList<int> steps;
            for (const Change &c : *ops)
                steps << c.body.chopped(200).toInt();
            QVERIFY(!steps.isEmpty());
            const int last = steps.last();
            // With last = 6, the list is 2..6 just before the drop and 3..6 after it, since (6 -
            // 1)/3 + 1 = 2 and 6/3 + 1 = 3. The loop below then checks that the steps run without
            // gaps.
            QVERIFY2(steps.first() == (last - 1) / 3 + 1 || steps.first() == last / 3 + 1,
                     qPrintable(QStringLiteral("%1..%2").arg(steps.first()).arg(last)));
            for (qsizetype i = 1; i < steps.size(); ++i)
                QCOMPARE(steps[i], steps[i - 1] + 1);
            ++checked;
        }
        // At least one round must have found a file, or the case checked nothing.
        QVERIFY(checked > 0);
    }
};

QTEST_GUILESS_MAIN(TestChangeQueue)
#include "test_change_queue.moc"
