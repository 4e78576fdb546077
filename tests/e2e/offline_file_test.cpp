// The file of offline changes in the running program: what it keeps when one comment quotes the
// token, what happens when it cannot be written, and when it cannot be read at start. This is the
// one file whose loss loses the user's work.
#include "board_driving.h"
#include "changes/change_queue.h"
#include "github/connectivity_monitor.h"
#include "shell/facilities.h"
#include "shell/key_value_store.h"
#include "ui/board/board_view_model.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::driving;

namespace {

constexpr auto kToken = "ghp_offlinefiletoken0042";
const QString kQueueFile = QStringLiteral("offline-queue.json");

// The roadmap open, then the line gone: every edit from here on is queued.
bool openOffline(UiHarness &h, const Roadmap &roadmap)
{
    if (!openRoadmap(h, roadmap, QLatin1String(kToken)))
        return false;
    h.ui()->connectivity()->setSimulateOffline(true);
    return QTest::qWaitFor([&h] { return h.item(QStringLiteral("offlineStrip")) != nullptr; }, kWait);
}

QString shownText(UiHarness &h, const QString &objectName)
{
    QQuickItem *item = h.item(objectName);
    return item ? item->property("text").toString() : QString();
}

} // namespace

class OfflineFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aCommentQuotingTheTokenIsHeldAndEverythingElseSaved();
    void aFailedWriteIsShownAndTriedAgainUntilItLands_data();
    void aFailedWriteIsShownAndTriedAgainUntilItLands();
    void anUnreadableFileIsSetAsideBeforeAnythingIsWritten();
};

void OfflineFileTest::aCommentQuotingTheTokenIsHeldAndEverythingElseSaved()
{
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    QVERIFY(openOffline(h, roadmap));

    openCard(h, QStringLiteral("Fix login"));
    postComment(h, QStringLiteral("Deploy with %1 please").arg(QLatin1String(kToken)));
    h.ui()->board()->addCard(roadmap.options.at(0), QStringLiteral("Buy milk"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->queue()->getOps().size(), 2, kWait);

    // The new card is on disk; the token is not, and the user is told why the comment is not.
    QTRY_VERIFY_WITH_TIMEOUT(h.storeFile(kQueueFile).contains("Buy milk"), kWait);
    QVERIFY(!h.storeFile(kQueueFile).contains(kToken));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("queueHeldNotice")), kWait);
    QVERIFY(shownText(h, QStringLiteral("queueHeldNotice")).contains(u"contains your GitHub token"));
    h.shot(QStringLiteral("offline-file-held"));

    // Once that comment is gone, nothing is held any more.
    for (const Change &change : h.ui()->queue()->getOps())
        if (change.kind == ChangeKind::Comment)
            h.ui()->queue()->remove(change.id);
    QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("queueHeldNotice")), kWait);
    QVERIFY(h.storeFile(kQueueFile).contains("Buy milk"));
}

void OfflineFileTest::aFailedWriteIsShownAndTriedAgainUntilItLands_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("the file replaced by a folder") << "folder";
    QTest::newRow("the data folder made read-only") << "read-only";
    QTest::newRow("the disk full") << "disk full";
}

void OfflineFileTest::aFailedWriteIsShownAndTriedAgainUntilItLands()
{
    QFETCH(QString, fault);
    if (fault == u"read-only" && ::geteuid() == 0)
        QSKIP("the superuser writes into read-only folders; the other rows cover a failing write");
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    QVERIFY(openOffline(h, roadmap));
    const QString path = QDir(h.dataDir()).filePath(kQueueFile);
    bool diskFull = false;
    if (fault == u"folder") {
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
    } else if (fault == u"read-only") {
        QVERIFY(QFile::setPermissions(h.dataDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        diskFull = true;
        h.facilities().store->setWriteFault([&diskFull](const QString &p) {
            return diskFull && p.endsWith(QLatin1String("offline-queue.json"));
        });
    }

    h.ui()->board()->addCard(roadmap.options.at(0), QStringLiteral("Buy milk"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("queueSaveError")), kWait);
    QVERIFY2(shownText(h, QStringLiteral("queueSaveError"))
                 .startsWith(u"Your offline changes could not be saved: "),
             qPrintable(shownText(h, QStringLiteral("queueSaveError"))));
    QVERIFY(!h.ui()->queue()->saveError().isEmpty());
    h.shot(QStringLiteral("offline-file-unsaved"));

    // Repaired: the next try writes the list and the message goes.
    if (fault == u"folder")
        QVERIFY(QDir(path).removeRecursively());
    else if (fault == u"read-only")
        QVERIFY(QFile::setPermissions(h.dataDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner));
    else
        diskFull = false;
    QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("queueSaveError")), kWait);
    QVERIFY(h.storeFile(kQueueFile).contains("Buy milk"));
}

void OfflineFileTest::anUnreadableFileIsSetAsideBeforeAnythingIsWritten()
{
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    // A queue file cut off in the middle, as a crash or a full disk leaves one.
    const QByteArray damaged =
        R"({"queue:0123456789ab":"{\"v\":1,\"ops\":[{\"id\":\"c1\",\"kind\":\"move\",)";
    {
        QFile file(QDir(h.dataDir()).filePath(kQueueFile));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    QVERIFY(openOffline(h, roadmap));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("queueSetAsideNotice")), kWait);

    const QStringList aside = QDir(h.dataDir()).entryList({kQueueFile + QStringLiteral(".unreadable-*")});
    QCOMPARE(aside.size(), 1);
    QVERIFY(shownText(h, QStringLiteral("queueSetAsideNotice")).contains(aside.first()));
    h.shot(QStringLiteral("offline-file-set-aside"));
    QFile kept(QDir(h.dataDir()).filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damaged);

    // New edits go to a new file; the notice is told once and goes when dismissed.
    h.ui()->board()->addCard(roadmap.options.at(0), QStringLiteral("Buy milk"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(h.storeFile(kQueueFile).contains("Buy milk"), kWait);
    QVERIFY(h.click(QStringLiteral("dismissSetAside")));
    QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("queueSetAsideNotice")), kWait);
    QCOMPARE(QDir(h.dataDir()).entryList({kQueueFile + QStringLiteral(".unreadable-*")}).size(), 1);
}

QTEST_MAIN(OfflineFileTest)
#include "offline_file_test.moc"
