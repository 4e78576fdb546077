/*
 * Exercises the token commands against a MemoryDevice whose items (this device's token, the shared
 * token, and the synced, sync-off and signed-out markers) hold text directly and can be told to
 * fail. Each test seeds those items, runs commands through a KeyringTokenCommands built from
 * device.factory(), and checks the answer, the refusal text, and what each item holds afterwards,
 * sometimes with its get, set and remove counters. The multi-device tests hand several devices one
 * MemoryItem as their shared item, so a save or sign-out on one device shows on the others at
 * their next load. The helpers turn thrown CommandErrors, JSON answers and null-as-absent strings
 * into values QCOMPARE can check.
 */
#include "memory_device.h"
#include "token_store/keyring_token_commands.h"
#include "token_store/token_operations.h"

#include <QJsonObject>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Two different tokens let a test see which one won; the shared item and the local item can hold
// either.
const QString kToken = QStringLiteral("ghp_device_token_0001");
const QString kOther = QStringLiteral("ghp_device_token_0002");
// A marker counts as set only when it holds exactly this text, since the rows below show "1 " and
// "true" read as unset.
const QString kMarker = QStringLiteral("1");

// The refusal text of a command, or a null text when it succeeded.
template <typename F> QString refusal(F &&run)
{
    // Returns the CommandError's text. A command that returns normally gives the default null
    // QString, which tests tell apart from an empty refusal with isNull.
    try {
        run();
    } catch (const CommandError &e) {
        return e.text();
    }
    return {};
}

QJsonValue pat(MemoryDevice &device)
{
    // A new commands object per call makes every load go through the device's factory again; the
    // answer is a JSON string or JSON null.
    return KeyringTokenCommands(device.factory()).getPat();
}

std::optional<QString> opt(const QString &text)
{
    // Only a null text means "no item"; an empty but non-null string stays a present, empty item,
    // as the last row of the load table relies on.
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

class TestTokenOperations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The situations a device can be in, what load answers, and what it leaves behind.
    void loadStateTable_data()
    {
        // The first five columns seed the items before a load. The answer is what getPat returns,
        // and the last three give the items' contents afterwards; the sync-off and signed-out
        // markers are not checked after.
        QTest::addColumn<QString>("local"); // null: no item
        QTest::addColumn<QString>("syncedMarker");
        QTest::addColumn<QString>("syncOff");
        QTest::addColumn<QString>("signedOut");
        QTest::addColumn<QString>("synced");
        QTest::addColumn<QString>("answer"); // null: nothing
        QTest::addColumn<QString>("localAfter");
        QTest::addColumn<QString>("markerAfter");
        QTest::addColumn<QString>("syncedAfter");
        // A null QString, which opt turns into an absent item.
        const QString none;

        QTest::newRow("fresh, nothing synced") << none << none << none << none << none //
                                               << none << none << none << none;
        // The shared token answers, but load writes nothing back: the local item and the marker
        // stay empty.
        QTest::newRow("fresh, token in the shared item") << none << none << none << none << kToken //
                                                         << kToken << none << none << kToken;
        // Marker set and both items agree, so nothing changes.
        QTest::newRow("saved here with sync on") << kToken << kMarker << none << none << kToken //
                                                 << kToken << kToken << kMarker << kToken;
        // With the marker set, the shared item overrides the local one in the answer, yet the
        // local item keeps its older token.
        QTest::newRow("another device saved a newer token") << kToken << kMarker << none << none << kOther //
                                                            << kOther << kToken << kMarker << kOther;
        // A local token with no marker and an empty shared item is copied up, and the synced
        // marker is set.
        QTest::newRow("saved while the shared item failed: copied up")
            << kToken << none << none << none << none //
            << kToken << kToken << kMarker << kToken;
        // With sync off, the local token answers and the shared item is neither read into the
        // answer nor changed.
        QTest::newRow("sync switched off") << kToken << none << kMarker << none << kOther //
                                           << kToken << kToken << none << kOther;
        // The signed-out marker makes load answer nothing even though the shared item holds a
        // token.
        QTest::newRow("signed out here with sync on") << none << none << none << kMarker << kOther //
                                                      << none << none << none << kOther;
        // Marker set but the shared item is empty, so the token was removed elsewhere: load clears
        // the local item and the marker.
        QTest::newRow("another device signed out everywhere") << kToken << kMarker << none << none << none //
                                                              << none << none << none << none;
        // Unlike the fresh row, the signed-out item is present but not exactly kMarker, and here
        // the local item ends up holding the shared token.
        QTest::newRow("signed-out marker with a trailing space is not set")
            << none << none << none << "1 " << kOther //
            << kOther << none << none << kOther;
        // "true" is not the marker text, so sync counts as on and the row behaves like the
        // newer-token row.
        QTest::newRow("sync-off marker holding 'true' is not set")
            << kToken << kMarker << "true" << none << kOther //
            << kOther << kToken << kMarker << kOther;
        // With sync off, an empty local item answers null and is left as the empty string.
        QTest::newRow("empty local item reads as no token") << "" << none << kMarker << none << none //
                                                            << none << "" << none << none;
    }
    void loadStateTable()
    {
        QFETCH(QString, local);
        QFETCH(QString, syncedMarker);
        QFETCH(QString, syncOff);
        QFETCH(QString, signedOut);
        QFETCH(QString, synced);
        QFETCH(QString, answer);
        QFETCH(QString, localAfter);
        QFETCH(QString, markerAfter);
        QFETCH(QString, syncedAfter);
        MemoryDevice device;
        device.local->text = opt(local);
        device.syncedMarker->text = opt(syncedMarker);
        device.syncOff->text = opt(syncOff);
        device.signedOut->text = opt(signedOut);
        device.synced->text = opt(synced);

        // A null answer column means JSON null.
        QCOMPARE(pat(device), answer.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(answer));
        QCOMPARE(device.local->text, opt(localAfter));
        QCOMPARE(device.syncedMarker->text, opt(markerAfter));
        QCOMPARE(device.synced->text, opt(syncedAfter));
    }

    void loadFailures()
    {
        // Sync off: the local read's failure is reported.
        MemoryDevice off;
        off.syncOff->text = kMarker;
        // The item's get throws with this message, and the refusal is the read prefix followed by
        // that message.
        off.local->getError = failed(QStringLiteral("locked"));
        QCOMPARE(refusal([&] { pat(off); }), QStringLiteral("Could not read token from Keychain: locked"));

        // The shared item fails: the local item answers, and its own failure is the one reported.
        MemoryDevice fallback;
        // failAll makes every operation on the shared item fail as unavailable.
        fallback.synced->failAll(unavailable());
        fallback.local->text = kToken;
        QCOMPARE(pat(fallback), QJsonValue(kToken));
        // Once the fallback read also fails, the local failure is the one reported, not the shared
        // one.
        fallback.local->getError = failed(QStringLiteral("local broke"));
        QCOMPARE(refusal([&] { pat(fallback); }),
                 QStringLiteral("Could not read token from Keychain: local broke"));

        // Shared item empty, no marker, local unreadable.
        MemoryDevice empty;
        // With the shared item simply empty, the local read still happens and its failure
        // surfaces.
        empty.local->getError = failed(QStringLiteral("nope"));
        QCOMPARE(refusal([&] { pat(empty); }), QStringLiteral("Could not read token from Keychain: nope"));

        // Copying up fails: the local token still answers and the marker stays unset.
        MemoryDevice copy;
        copy.local->text = kToken;
        // The copy-up write fails, but the load neither refuses nor sets the marker.
        copy.synced->setError = failed();
        QCOMPARE(pat(copy), QJsonValue(kToken));
        QVERIFY(!copy.syncedMarker->text.has_value());

        // A marker that cannot be read counts as not set.
        MemoryDevice markers;
        // The signed-out marker cannot be read, yet load still answers the shared token.
        markers.signedOut->getError = failed();
        markers.synced->text = kToken;
        QCOMPARE(pat(markers), QJsonValue(kToken));
    }

    void saveWithSyncOn()
    {
        MemoryDevice device;
        device.signedOut->text = kMarker;
        KeyringTokenCommands commands(device.factory());
        // Leading spaces and the trailing newline are trimmed before the token is written
        // anywhere.
        commands.setPat(QStringLiteral("  ") + kToken + QStringLiteral("\n"));
        QCOMPARE(device.synced->text, std::optional(kToken));
        QCOMPARE(device.local->text, std::optional(kToken));
        QCOMPARE(device.syncedMarker->text, std::optional(kMarker));
        // Saving removes the signed-out marker, so this device counts as signed in again.
        QVERIFY(!device.signedOut->text.has_value());
        QCOMPARE(commands.getPat(), QJsonValue(kToken));
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("text");
        // The demo marker is refused even with padding around it, and with its own text rather
        // than the empty-token text.
        QTest::newRow("demo marker") << " quorvel-demo-board "
                                     << "That's not a GitHub token.";
        QTest::newRow("spaces only") << "   "
                                     << "Token is empty";
        QTest::newRow("empty") << ""
                               << "Token is empty";
    }
    void saveRefusals()
    {
        QFETCH(QString, token);
        QFETCH(QString, text);
        MemoryDevice device;
        QCOMPARE(refusal([&] { KeyringTokenCommands(device.factory()).setPat(token); }), text);
        // A refusal here comes before any keyring write or removal on any of the five items.
        for (const auto &item :
             {device.synced, device.local, device.syncedMarker, device.syncOff, device.signedOut})
            QCOMPARE(item->sets + item->removes, 0);
    }

    void saveKeyringPaths()
    {
        // Clearing the signed-out marker fails outright: nothing else happens.
        MemoryDevice refused;
        // An ordinary failure clearing the signed-out marker stops the save before either token
        // item is written.
        refused.signedOut->removeError = failed(QStringLiteral("denied"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(refused.factory()).setPat(kToken); }),
                 QStringLiteral("Could not save token to Keychain: denied"));
        QVERIFY(!refused.local->text && !refused.synced->text);

        // ...but an unavailable keyring there is not in the way.
        MemoryDevice unreachable;
        // An unavailable error on that same removal is tolerated, and the local write goes ahead.
        unreachable.signedOut->removeError = unavailable();
        KeyringTokenCommands(unreachable.factory()).setPat(kToken);
        QCOMPARE(unreachable.local->text, std::optional(kToken));

        // Sync off: only this device's item, and the synced marker goes.
        MemoryDevice off;
        // With sync off, only the local item is written, no shared set happens, and the synced
        // marker is removed.
        off.syncOff->text = kMarker;
        off.syncedMarker->text = kMarker;
        KeyringTokenCommands(off.factory()).setPat(kToken);
        QCOMPARE(off.local->text, std::optional(kToken));
        QCOMPARE(off.synced->sets, 0);
        QVERIFY(!off.syncedMarker->text);
        // The local item is the only copy here, so its failure is reported.
        off.local->setError = failed(QStringLiteral("full"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(off.factory()).setPat(kToken); }),
                 QStringLiteral("Could not save token to Keychain: full"));

        // The shared write fails: kept locally, marker cleared, no error.
        MemoryDevice noShare;
        noShare.syncedMarker->text = kMarker;
        // The shared write fails as unavailable; the local copy is kept and the marker cleared so
        // a later load can copy up.
        noShare.synced->failAll(unavailable());
        KeyringTokenCommands(noShare.factory()).setPat(kToken);
        QCOMPARE(noShare.local->text, std::optional(kToken));
        QVERIFY(!noShare.syncedMarker->text);
        // With the shared write gone, a local failure is the one that gets reported.
        noShare.local->setError = failed(QStringLiteral("local full"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(noShare.factory()).setPat(kToken); }),
                 QStringLiteral("Could not save token to Keychain: local full"));

        // The shared write works: a failing local write is let pass.
        MemoryDevice shared;
        // A successful shared write is enough, so the failing local write causes no refusal.
        shared.local->setError = failed();
        KeyringTokenCommands(shared.factory()).setPat(kToken);
        QCOMPARE(shared.synced->text, std::optional(kToken));
    }

    void switchSyncOn()
    {
        // No token on the device: true when the shared keyring answers at all.
        MemoryDevice fresh;
        // With no local token, switching on removes the sync-off marker and returns whether the
        // shared keyring answered.
        fresh.syncOff->text = kMarker;
        QVERIFY(KeyringTokenCommands(fresh.factory()).setTokenSync(true));
        QVERIFY(!fresh.syncOff->text);
        MemoryDevice unreachableFresh;
        unreachableFresh.synced->failAll(unavailable());
        // An unreachable shared keyring with nothing to upload gives false.
        QVERIFY(!KeyringTokenCommands(unreachableFresh.factory()).setTokenSync(true));

        // A local token goes up, replacing whatever was shared.
        MemoryDevice device;
        device.syncOff->text = kMarker;
        device.local->text = kToken;
        device.synced->text = kOther;
        // The local token overwrites kOther in the shared item and the synced marker is set.
        QVERIFY(KeyringTokenCommands(device.factory()).setTokenSync(true));
        QCOMPARE(device.synced->text, std::optional(kToken));
        QCOMPARE(device.syncedMarker->text, std::optional(kMarker));

        // Shared keyring out of reach: false, but sync is on anyway.
        MemoryDevice noShare;
        noShare.syncOff->text = kMarker;
        noShare.local->text = kToken;
        noShare.synced->failAll(unavailable());
        // The shared keyring is out of reach: the call returns false, the sync-off marker is still
        // removed, and the synced marker stays unset.
        QVERIFY(!KeyringTokenCommands(noShare.factory()).setTokenSync(true));
        QVERIFY(!noShare.syncOff->text);
        QVERIFY(!noShare.syncedMarker->text);

        MemoryDevice stuck;
        // Failing to remove the sync-off marker refuses with the setting text.
        stuck.syncOff->removeError = failed(QStringLiteral("denied"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(stuck.factory()).setTokenSync(true); }),
                 QStringLiteral("Could not save the sync setting: denied"));
        MemoryDevice unreadable;
        // The switch first loads the token, so a local read failure refuses with the read text.
        unreadable.local->getError = failed(QStringLiteral("locked"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(unreadable.factory()).setTokenSync(true); }),
                 QStringLiteral("Could not read token from Keychain: locked"));
    }

    void switchSyncOff()
    {
        // The token lived only in the shared item: the device keeps it, the others keep theirs.
        MemoryDevice device;
        device.synced->text = kToken;
        // Switching off returns false. The token found only in the shared item is written to the
        // local item, the sync-off marker is set, the shared item stays, and the synced marker
        // goes.
        QCOMPARE(KeyringTokenCommands(device.factory()).setTokenSync(false), false);
        QCOMPARE(device.local->text, std::optional(kToken));
        QCOMPARE(device.syncOff->text, std::optional(kMarker));
        QCOMPARE(device.synced->text, std::optional(kToken));
        QVERIFY(!device.syncedMarker->text);
        // The query now reports sync as supported but switched off.
        QCOMPARE(KeyringTokenCommands(device.factory()).getTokenSync(),
                 QJsonValue(QJsonObject{{"supported", true}, {"enabled", false}}));

        // Already off, or signed out here: the shared item is not even read.
        for (auto marker : {&MemoryDevice::syncOff, &MemoryDevice::signedOut}) {
            // Each pass sets one marker through a pointer to member; with either set, the switch
            // returns false without reading the shared item or writing the local one.
            MemoryDevice skip;
            (skip.*marker)->text = kMarker;
            skip.synced->text = kToken;
            QCOMPARE(KeyringTokenCommands(skip.factory()).setTokenSync(false), false);
            QCOMPARE(skip.synced->gets, 0);
            QVERIFY(!skip.local->text);
        }

        MemoryDevice keepFails;
        keepFails.synced->text = kToken;
        // The token cannot be kept locally, so the switch refuses with its own text before setting
        // the marker.
        keepFails.local->setError = failed(QStringLiteral("full"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(keepFails.factory()).setTokenSync(false); }),
                 QStringLiteral("Could not keep the token on this device: full"));
        QVERIFY(!keepFails.syncOff->text); // the setting is not changed

        MemoryDevice settingFails;
        // Writing the sync-off marker fails, and that refusal uses the setting text.
        settingFails.syncOff->setError = failed(QStringLiteral("denied"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(settingFails.factory()).setTokenSync(false); }),
                 QStringLiteral("Could not save the sync setting: denied"));

        MemoryDevice loadFails;
        // With the shared item unavailable and the local read failing, the load inside the switch
        // refuses with the read text.
        loadFails.synced->failAll(unavailable());
        loadFails.local->getError = failed(QStringLiteral("locked"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(loadFails.factory()).setTokenSync(false); }),
                 QStringLiteral("Could not read token from Keychain: locked"));
    }

    void findSynced_data()
    {
        QTest::addColumn<QString>("synced");
        QTest::addColumn<bool>("syncOff");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("token");
        // Spaces around the shared token are trimmed in the answer.
        QTest::newRow("found, trimmed") << " " + kToken + " " << false << false << "found" << kToken;
        // The signed-out marker does not hide the shared token from this lookup.
        QTest::newRow("signed out here still finds it") << kToken << false << true << "found" << kToken;
        QTest::newRow("no item") << QString() << false << false << "empty" << QString();
        QTest::newRow("spaces only") << "   " << false << false << "empty" << QString();
        // The demo marker text in the shared item counts as empty.
        QTest::newRow("demo marker") << "quorvel-demo-board" << false << false << "empty" << QString();
        // With sync off the status is "off" and, as checked below, the shared item is never read.
        QTest::newRow("sync off") << kToken << true << false << "off" << QString();
    }
    void findSynced()
    {
        QFETCH(QString, synced);
        QFETCH(bool, syncOff);
        QFETCH(bool, signedOut);
        QFETCH(QString, status);
        QFETCH(QString, token);
        MemoryDevice device;
        device.synced->text = opt(synced);
        if (syncOff)
            device.syncOff->text = kMarker;
        if (signedOut)
            device.signedOut->text = kMarker;
        const QJsonValue answer = KeyringTokenCommands(device.factory()).findSyncedToken();
        // The token and detail fields appear even when null.
        QCOMPARE(answer, QJsonValue(QJsonObject{{"status", status},
                                                {"token", token.isNull() ? QJsonValue() : QJsonValue(token)},
                                                {"detail", QJsonValue()}}));
        if (syncOff)
            QCOMPARE(device.synced->gets, 0);
    }

    void findSyncedUnavailable()
    {
        MemoryDevice device;
        device.synced->failAll(unavailable());
        // find_synced is called on a Stores built from device.stores(); the temporary unique_ptr
        // lives until the end of the comparison. It answers the unavailable status, no token, and
        // a detail text.
        QCOMPARE(token_store::find_synced(*std::make_unique<Stores>(device.stores())),
                 (token_store::SyncedTokenLookup{
                     "unavailable", std::nullopt,
                     QStringLiteral("iCloud Keychain read failed (OSStatus -34018)")}));
    }

    void signOutHere()
    {
        MemoryDevice device;
        KeyringTokenCommands commands(device.factory());
        commands.setPat(kToken);
        // Signing out here sets the signed-out marker and removes the local item and the synced
        // marker, but leaves the shared item.
        commands.deletePat(false);
        QCOMPARE(device.signedOut->text, std::optional(kMarker));
        QVERIFY(!device.local->text && !device.syncedMarker->text);
        QCOMPARE(device.synced->text, std::optional(kToken)); // other devices stay signed in
        QCOMPARE(commands.getPat(), QJsonValue(QJsonValue::Null));
        // The shared token is still offered through the lookup after signing out here.
        QCOMPARE(commands.findSyncedToken().toObject().value("token"), QJsonValue(kToken));
        // Saving again here clears the signed-out state.
        commands.setPat(kToken);
        QCOMPARE(commands.getPat(), QJsonValue(kToken));

        // With sync off: this device only, no signed-out marker.
        MemoryDevice off;
        off.syncOff->text = kMarker;
        off.local->text = kToken;
        // With sync off, signing out here only removes the local item and writes no signed-out
        // marker.
        KeyringTokenCommands(off.factory()).deletePat(false);
        QVERIFY(!off.local->text && !off.signedOut->text);
    }

    void signOutHereFailures()
    {
        MemoryDevice markerFails;
        markerFails.local->text = kToken;
        // The marker write comes first, so its failure refuses before the local item is touched.
        markerFails.signedOut->setError = failed(QStringLiteral("denied"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(markerFails.factory()).deletePat(false); }),
                 QStringLiteral("Could not sign out: denied"));
        QCOMPARE(markerFails.local->text, std::optional(kToken));

        // Not a transaction: the marker is written, so load answers nothing though the item stays.
        MemoryDevice deleteFails;
        deleteFails.local->text = kToken;
        // The marker is already written when the local removal fails, so later loads answer null
        // while the local item still holds the token.
        deleteFails.local->removeError = failed(QStringLiteral("busy"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(deleteFails.factory()).deletePat(false); }),
                 QStringLiteral("Could not delete token from Keychain: busy"));
        QCOMPARE(pat(deleteFails), QJsonValue(QJsonValue::Null));
    }

    void signOutEverywhere()
    {
        MemoryDevice device;
        KeyringTokenCommands commands(device.factory());
        commands.setPat(kToken);
        // Signing out everywhere removes the shared item, the local item and the synced marker,
        // and writes no signed-out marker.
        commands.deletePat(true);
        QVERIFY(!device.synced->text && !device.local->text && !device.syncedMarker->text);
        QVERIFY(!device.signedOut->text);

        // An unreachable shared keyring is no reason to refuse.
        MemoryDevice noShare;
        noShare.local->text = kToken;
        // An unavailable shared item does not stop the local removal or cause a refusal.
        noShare.synced->failAll(unavailable());
        KeyringTokenCommands(noShare.factory()).deletePat(true);
        QVERIFY(!noShare.local->text);

        // A refusal of the shared delete is reported, after the local item went anyway.
        MemoryDevice refused;
        refused.local->text = kToken;
        refused.synced->text = kToken;
        // Both removals fail; the shared failure is reported, and the counter shows the local
        // removal was still tried once.
        refused.synced->removeError = failed(QStringLiteral("denied"));
        refused.local->removeError = failed(QStringLiteral("busy"));
        QCOMPARE(refusal([&] { KeyringTokenCommands(refused.factory()).deletePat(true); }),
                 QStringLiteral("Could not delete token from Keychain: denied"));
        QCOMPARE(refused.local->removes, 1);
        // With the shared error cleared, the local failure becomes the one reported.
        refused.synced->removeError.reset();
        QCOMPARE(refusal([&] { KeyringTokenCommands(refused.factory()).deletePat(true); }),
                 QStringLiteral("Could not delete token from Keychain: busy"));

        // Sync off: this device alone; the shared item stays.
        MemoryDevice off;
        // With sync off, the shared item holding kOther is left as it is.
        off.syncOff->text = kMarker;
        off.local->text = kToken;
        off.synced->text = kOther;
        KeyringTokenCommands(off.factory()).deletePat(true);
        QVERIFY(!off.local->text);
        QCOMPARE(off.synced->text, std::optional(kOther));
    }

    void tokenSyncInfo_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("enabled");
        // The columns give the sync-off marker's text, whether reading it fails, and the expected
        // enabled flag.
        QTest::newRow("fresh device") << QString() << false << true;
        QTest::newRow("switched off") << kMarker << false << false;
        // Text other than the exact marker reads as unset, so sync stays enabled.
        QTest::newRow("other text") << "1 " << false << true;
        // An unreadable marker counts as unset, so sync is reported on.
        QTest::newRow("unreadable") << kMarker << true << true;
    }
    void tokenSyncInfo()
    {
        QFETCH(QString, marker);
        QFETCH(bool, unreadable);
        QFETCH(bool, enabled);
        MemoryDevice device;
        device.syncOff->text = opt(marker);
        if (unreadable)
            device.syncOff->getError = failed();
        QCOMPARE(KeyringTokenCommands(device.factory()).getTokenSync(),
                 QJsonValue(QJsonObject{{"supported", true}, {"enabled", enabled}}));
        // With the device reporting no sync support, the query says so. The get counter below
        // shows that neither query read the shared item.
        device.syncSupported = false;
        QCOMPARE(KeyringTokenCommands(device.factory()).getTokenSync().toObject().value("supported"), false);
        QCOMPARE(device.synced->gets, 0);
    }

    void freshStoresForEveryCommand()
    {
        MemoryDevice device;
        KeyringTokenCommands commands(device.factory());
        commands.setPat(kToken);
        (void)commands.getPat();
        (void)commands.getTokenSync();
        (void)commands.findSyncedToken();
        (void)commands.setTokenSync(true);
        commands.deletePat(false);
        // Six commands built six Stores: the factory runs once per command, not when
        // KeyringTokenCommands is constructed.
        QCOMPARE(device.storesBuilt, 6);
    }

    // Several devices sharing one synced item.

    void signOutEverywhereReachesOtherDevices()
    {
        // Every device built from the same MemoryItem uses it as its shared item, while its local
        // item and markers stay its own.
        auto shared = std::make_shared<MemoryItem>();
        MemoryDevice a(shared), b(shared), c(shared);
        KeyringTokenCommands onA(a.factory()), onB(b.factory()), onC(c.factory());

        // C has sync off and its own copy of the token.
        QCOMPARE(onC.setTokenSync(false), false);
        onC.setPat(kToken);
        // A signs in; B is offered A's token during onboarding and takes it.
        onA.setPat(kToken);
        const QJsonObject offer = onB.findSyncedToken().toObject();
        QCOMPARE(offer.value("status"), QJsonValue("found"));
        onB.setPat(offer.value("token").toString());
        QCOMPARE(onB.getPat(), QJsonValue(kToken));

        // A clears the shared item. B's local copy lasts until its next load, which sees its
        // marker with an empty shared item and clears both, as in the load table.
        onA.deletePat(true);
        QCOMPARE(onA.getPat(), QJsonValue(QJsonValue::Null));
        QCOMPARE(b.local->text, std::optional(kToken)); // until B's next load
        QCOMPARE(onB.getPat(), QJsonValue(QJsonValue::Null));
        QVERIFY(!b.local->text && !b.syncedMarker->text);
        // C's sync-off setting kept it out of the shared item, so its token survives.
        QCOMPARE(onC.getPat(), QJsonValue(kToken));
    }

    void signOutHereLeavesOtherDevicesSignedIn()
    {
        auto shared = std::make_shared<MemoryItem>();
        MemoryDevice a(shared), b(shared);
        KeyringTokenCommands onA(a.factory()), onB(b.factory());
        onA.setPat(kToken);
        onB.setPat(kToken);
        // Only A writes a signed-out marker, so B still loads the shared token.
        onA.deletePat(false);
        QCOMPARE(onA.getPat(), QJsonValue(QJsonValue::Null));
        QCOMPARE(onB.getPat(), QJsonValue(kToken));
        // B stores a newer token; A stays signed out but is offered it.
        onB.setPat(kOther);
        // A's signed-out marker still hides the newer token from load, but the lookup offers it.
        QCOMPARE(onA.getPat(), QJsonValue(QJsonValue::Null));
        QCOMPARE(onA.findSyncedToken().toObject().value("token"), QJsonValue(kOther));
    }

    void newestSavedTokenWins()
    {
        auto shared = std::make_shared<MemoryItem>();
        MemoryDevice a(shared), b(shared);
        KeyringTokenCommands onA(a.factory()), onB(b.factory());
        onA.setPat(kToken);
        onB.setPat(kOther);
        // Both devices have the marker set after saving, so the last write to the shared item
        // answers on each.
        QCOMPARE(onA.getPat(), QJsonValue(kOther));
        QCOMPARE(onB.getPat(), QJsonValue(kOther));
    }

    void syncOffKeepsATokenThatWasOnlyShared()
    {
        auto shared = std::make_shared<MemoryItem>();
        MemoryDevice a(shared), b(shared);
        KeyringTokenCommands onA(a.factory()), onB(b.factory());
        onA.setPat(kToken);
        // B answers from the shared item without copying it down, so its local item stays empty.
        QCOMPARE(onB.getPat(), QJsonValue(kToken)); // B read it from the shared item only
        QVERIFY(!b.local->text);
        // Switching off copies the token into B's local item, so A's sign-out everywhere below
        // cannot take it from B.
        QCOMPARE(onB.setTokenSync(false), false);
        onA.deletePat(true);
        QCOMPARE(onB.getPat(), QJsonValue(kToken));
        // Switching sync back on shares B's token again.
        QVERIFY(onB.setTokenSync(true));
        QCOMPARE(onA.findSyncedToken().toObject().value("token"), QJsonValue(kToken));
    }

    void failingSharedItemFallsBackToTheDevice()
    {
        auto shared = std::make_shared<MemoryItem>();
        shared->failAll(unavailable());
        MemoryDevice device(shared);
        KeyringTokenCommands commands(device.factory());
        // The save succeeds with only the local copy, since the shared failure is unavailable.
        commands.setPat(kToken);
        QCOMPARE(commands.getPat(), QJsonValue(kToken));
        QVERIFY(!commands.setTokenSync(true));
        QCOMPARE(commands.findSyncedToken().toObject().value("status"), QJsonValue("unavailable"));
        // Once the shared item is back (empty), the next load copies the token up.
        shared->getError.reset();
        shared->setError.reset();
        QCOMPARE(commands.getPat(), QJsonValue(kToken));
        QCOMPARE(shared->text, std::optional(kToken));
        QCOMPARE(device.syncedMarker->text, std::optional(kMarker));
        // Signing out here now hides the token, even though the shared item holds it.
        commands.deletePat(false);
        QCOMPARE(commands.getPat(), QJsonValue(QJsonValue::Null));
    }

    void errorsNeverCarryTheToken()
    {
        MemoryDevice device;
        // Ordinary failures on the shared item, the local item and the signed-out marker make
        // every command below refuse.
        device.synced->failAll(failed(QStringLiteral("write refused")));
        device.local->failAll(failed(QStringLiteral("write refused")));
        device.signedOut->failAll(failed(QStringLiteral("write refused")));
        KeyringTokenCommands commands(device.factory());
        for (const QString &text :
             {refusal([&] { commands.setPat(kToken); }), refusal([&] { commands.getPat(); }),
              refusal([&] { commands.deletePat(true); }),
              refusal([&] { (void)commands.setTokenSync(false); })}) {
            // A null text would mean the command returned normally instead of refusing.
            QVERIFY(!text.isNull());
            QVERIFY2(!text.contains(kToken), qPrintable(text));
        }
    }
};

// The test object runs without a GUI application.
QTEST_GUILESS_MAIN(TestTokenOperations)
#include "test_token_operations.moc"
