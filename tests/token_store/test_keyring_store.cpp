#include "token_store/keyring_store.h"
#include "token_store/keyring_token_commands.h"
#include "token_store/token_operations.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QtTest>

using namespace quorvel;

// Runs against a private, unlocked gnome-keyring in its own D-Bus session (see CMakeLists.txt);
// every item uses service names of this test run and is deleted again.
class TestKeyringStore : public QObject {
    Q_OBJECT
private:
    Names m_names;

    KeyringStore item(const QString &account) { return KeyringStore(m_names.localService, account); }

    QStringList accounts() const
    {
        return {QString::fromLatin1(kTokenAccount),
                QString::fromLatin1(kSyncedMarkerAccount),
                QString::fromLatin1(kSyncOffMarkerAccount),
                QString::fromLatin1(kSignedOutMarkerAccount),
                QStringLiteral("other"),
                QStringLiteral("marker")};
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("QUORVEL_PRIVATE_KEYRING") != QLatin1String("1"))
            QSKIP("Runs only inside its private keyring session (ctest); never against a user's keyring.");
        const QString run = QString::number(QCoreApplication::applicationPid());
        m_names =
            Names{QStringLiteral("com.mossdeck.app.test-") + run, QStringLiteral("com.mossdeck.test-") + run};
    }

    void cleanup()
    {
        for (const QString &account : accounts())
            item(account).remove();
    }

    void setGetReplaceDelete()
    {
        KeyringStore token = item(QLatin1String(kTokenAccount));
        QCOMPARE(token.get(), std::nullopt);
        token.set(QStringLiteral("ghp_first_value_0001"));
        QCOMPARE(token.get(), std::optional<QString>(QStringLiteral("ghp_first_value_0001")));
        // Setting again replaces the text instead of adding a second item.
        token.set(QStringLiteral("ghp_second_value_0002"));
        QCOMPARE(token.get(), std::optional<QString>(QStringLiteral("ghp_second_value_0002")));
        // A fresh store for the same service and account finds the same item.
        QCOMPARE(item(QLatin1String(kTokenAccount)).get(),
                 std::optional<QString>(QStringLiteral("ghp_second_value_0002")));
        // Other accounts and services are other items.
        QCOMPARE(item(QStringLiteral("other")).get(), std::nullopt);
        QCOMPARE(KeyringStore(m_names.syncedService, QLatin1String(kTokenAccount)).get(), std::nullopt);
        token.remove();
        QCOMPARE(token.get(), std::nullopt);
        token.remove(); // a missing item deletes without error
    }

    void textIsUtf8()
    {
        KeyringStore other = item(QStringLiteral("other"));
        const QString text = QStringLiteral("t\u00f6ken \u2713 \U0001F511");
        other.set(text);
        QCOMPARE(other.get(), std::optional<QString>(text));
    }

    void emptyItemReadsAsNothing()
    {
        KeyringStore token = item(QLatin1String(kTokenAccount));
        token.set(QString());
        QCOMPARE(token.get(), std::nullopt);
    }

    void markerNeedsExactlyOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("set");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("1 with a space") << "1 " << false;
        QTest::newRow("true") << "true" << false;
    }
    void markerNeedsExactlyOne()
    {
        QFETCH(QString, text);
        QFETCH(bool, set);
        KeyringStore marker = item(QStringLiteral("marker"));
        marker.set(text);
        QCOMPARE(token_store::markerSet(marker), set);
    }

    void tokenCommandsOverTheKeyring()
    {
        KeyringTokenCommands commands([this] { return stores(m_names); });
        // This system has no shared keyring: sync is reported unsupported, the device item carries the token.
        QCOMPARE(commands.getTokenSync(), QJsonValue(QJsonObject{{"supported", false}, {"enabled", true}}));
        QCOMPARE(commands.getPat(), QJsonValue(QJsonValue::Null));
        commands.setPat(QStringLiteral(" ghp_keyring_token_0003 "));
        QCOMPARE(commands.getPat(), QJsonValue(QStringLiteral("ghp_keyring_token_0003")));
        const QJsonObject lookup = commands.findSyncedToken().toObject();
        QCOMPARE(lookup.value("status"), QJsonValue("unavailable"));
        QCOMPARE(lookup.value("detail"), QJsonValue("iCloud Keychain is not available on this system"));

        commands.deletePat(false);
        QCOMPARE(commands.getPat(), QJsonValue(QJsonValue::Null));
        QCOMPARE(item(QLatin1String(kSignedOutMarkerAccount)).get(),
                 std::optional<QString>(QStringLiteral("1")));
        commands.setPat(QStringLiteral("ghp_keyring_token_0004"));
        QCOMPARE(commands.getPat(), QJsonValue(QStringLiteral("ghp_keyring_token_0004")));
        commands.deletePat(true); // the shared item is out of reach, which is not an error
        QCOMPARE(commands.getPat(), QJsonValue(QJsonValue::Null));

        QCOMPARE(commands.setTokenSync(false), false);
        QCOMPARE(commands.getTokenSync().toObject().value("enabled"), false);
        QCOMPARE(commands.setTokenSync(true), false); // no shared keyring to answer
        QCOMPARE(commands.getTokenSync().toObject().value("enabled"), true);
    }
};

QTEST_GUILESS_MAIN(TestKeyringStore)
#include "test_keyring_store.moc"
