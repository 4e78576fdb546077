/*
 * Checks how the keyring store and the token commands behave when no session bus can be reached.
 * initTestCase skips the whole run unless the bus address carries the dead value the test runner
 * sets. After that, every store call must throw an Unavailable StoreError with a detail after the
 * prefix. Each command must either reject with a prefixed text that never contains the token, or,
 * for the sync queries, answer without throwing.
 */
#include "token_store/keyring_store.h"
#include "token_store/keyring_token_commands.h"

#include <QJsonObject>
#include <QtTest>

using namespace quorvel;

// Runs with DBUS_SESSION_BUS_ADDRESS pointing nowhere (see CMakeLists.txt): no Secret Service
// can be reached at all.
class TestKeyringUnreachable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Matching a substring of the address means a run against a live bus skips instead of
        // touching a real keyring.
        if (!qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QLatin1String("quorvel-no-bus")))
            QSKIP("Needs the dead session bus address that ctest sets.");
    }

    void storeReportsUnavailable()
    {
        KeyringStore store(QStringLiteral("com.mossdeck.app.test-unreachable"), QStringLiteral("github_pat"));
        try {
            (void)store.get();
            QFAIL("reading should have failed");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Unavailable);
            QVERIFY2(e.message().startsWith(QLatin1String("Keychain unavailable: ")),
                     qPrintable(e.message()));
            // The message must be longer than the prefix alone, so some underlying reason follows
            // it rather than nothing.
            QVERIFY(e.message().size() > int(qstrlen("Keychain unavailable: ")));
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, store.set(QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(StoreError, store.remove());
    }

    void commandsRejectWithTheKeyringMessage()
    {
        // The lambda is the factory the commands call for their stores, and both names point at
        // services that cannot be reached.
        KeyringTokenCommands commands([] {
            return stores(Names{QStringLiteral("com.mossdeck.app.test-unreachable"),
                                QStringLiteral("com.mossdeck.test-unreachable")});
        });
        const QString token = QStringLiteral("ghp_never_stored_0005");
        QString readText;
        // If getPat returned normally, readText would stay null and the startsWith check below
        // would fail.
        try {
            (void)commands.getPat();
        } catch (const CommandError &e) {
            readText = e.text();
        }
        QVERIFY2(
            readText.startsWith(QLatin1String("Could not read token from Keychain: Keychain unavailable: ")),
            qPrintable(readText));
        QString saveText;
        try {
            commands.setPat(token);
        } catch (const CommandError &e) {
            saveText = e.text();
        }
        QVERIFY2(
            saveText.startsWith(QLatin1String("Could not save token to Keychain: Keychain unavailable: ")),
            qPrintable(saveText));
        // The refusal text may carry the keyring's reason but never the token being saved.
        QVERIFY(!saveText.contains(token));
        // Never rejects: the marker cannot be read, so sync counts as on.
        QCOMPARE(commands.getTokenSync(), QJsonValue(QJsonObject{{"supported", false}, {"enabled", true}}));
        // The lookup reports its failure as a status value instead of throwing.
        QCOMPARE(commands.findSyncedToken().toObject().value("status"), QJsonValue("unavailable"));
    }
};

QTEST_GUILESS_MAIN(TestKeyringUnreachable)
#include "test_keyring_unreachable.moc"
