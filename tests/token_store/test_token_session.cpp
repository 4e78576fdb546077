/*
 * Checks how TokenSession loads, saves, clears and looks up the GitHub token over a simulated
 * keyring device, a config file in a temporary directory and in-memory local storage. The Fixture
 * builds this stack once per test and installs hooks that only append lines to a log. Tests then
 * compare that log to see which side effects ran and in what order. Store failures are injected on
 * the device, and each refusal is read back as the CommandError text the session raises.
 */
#include "memory_device.h"
#include "shell/command_bridge.h"
#include "shell/key_value_store.h"
#include "state/local_storage.h"
#include "state/selection_state.h"
#include "token_store/keyring_token_commands.h"
#include "token_store/token_session.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString kToken = QStringLiteral("ghp_session_token_0001");
const QString kOther = QStringLiteral("ghp_session_token_0002");
// The session treats this value as the demo marker: a selected pat equal to it means the demo is
// on, saving it is refused, and a synced copy of it counts as no token.
const QString kDemo = QStringLiteral("quorvel-demo-board");

// A hook body that only logs its entry; the order of entries is what the tests compare.
QCoro::Task<> record(QStringList *log, QString entry)
{
    log->append(entry);
    co_return;
}

// Logs before throwing, so a test can see that a step was reached even though it failed.
QCoro::Task<> failWith(QStringList *log, QString entry)
{
    log->append(entry);
    throw std::runtime_error("disk trouble");
    // This unreachable co_return is what makes the body a coroutine, so the throw is stored in the
    // task and does not escape the call itself.
    co_return;
}

// Everything the token functions touch, over one simulated device.
struct Fixture {
    // Members are built in declaration order, and each later one takes earlier ones (commands from
    // device, bridge from commands, session from bridge, selection and files), so reordering them
    // would pass on unconstructed objects.
    QTemporaryDir dir;
    MemoryDevice device;
    KeyringTokenCommands commands{device.factory()};
    CommandBridge bridge{commands};
    KeyValueStoreFacility files{dir.path()};
    MemoryLocalStorage storage;
    SelectionState selection{&storage};
    TokenSession session{&bridge, &selection, &files};
    QStringList log;

    Fixture()
    {
        // The hooks capture this, so a Fixture must stay where it was built and must not be copied
        // or moved.
        TokenHooks hooks;
        // The flag separates a save leaving the demo ("leave demo") from a sign-out leaving it
        // ("leave demo, signed out").
        hooks.leaveDemo = [this](bool signOut) {
            return record(&log,
                          signOut ? QStringLiteral("leave demo, signed out") : QStringLiteral("leave demo"));
        };
        hooks.clearPersistedCache = [this] { return record(&log, QStringLiteral("clear persisted cache")); };
        hooks.clearChangeQueue = [this](QString token) {
            return record(&log, QStringLiteral("clear queue of ") + token);
        };
        // This hook is synchronous, so it appends directly instead of returning a task.
        hooks.resetQueryCache = [this] { log.append(QStringLiteral("reset query cache")); };
        session.setHooks(hooks);
    }

    // Overwrites config.json; a failed open makes QVERIFY return from this helper and fail the
    // test.
    void writeConfig(const QByteArray &json)
    {
        QFile file(dir.filePath(QStringLiteral("config.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    QJsonObject config()
    {
        // Waits for the store's pending writes first, so a key the session removed is really gone
        // from the file. A missing file, or unparsable JSON, yields an empty object.
        files.waitForWrites();
        QFile file(dir.filePath(QStringLiteral("config.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
};

// QCoro 0.8's waitFor never returns when the task throws, so the refusal is caught in a coroutine.
template <typename T> QCoro::Task<QString> refusalOf(QCoro::Task<T> task)
{
    // Yields the CommandError text, or a null QString when the task finishes; any other exception
    // type propagates.
    try {
        // A void task gives no value to bind, so the two cases need separate co_await forms.
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            auto result = co_await task;
            Q_UNUSED(result)
        }
    } catch (const CommandError &e) {
        co_return e.text();
    }
    co_return QString();
}

// Blocks the test until the task settles and returns its refusal text.
template <typename T> QString refusal(QCoro::Task<T> task)
{
    return QCoro::waitFor(refusalOf(std::move(task)));
}

} // namespace

class TestTokenSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadFromTheKeyring()
    {
        Fixture f;
        // With nothing in the keyring and no config file, loading finds nothing and selects no
        // pat.
        QCOMPARE(QCoro::waitFor(f.session.loadPat()), std::nullopt);
        QVERIFY(!f.selection.hasPat());
        // Both keyring stores hold the same token here, so the config file's different token is
        // never the answer.
        f.device.local->text = kToken;
        f.device.synced->text = kToken;
        f.writeConfig(R"({"github_pat":"ghp_old_config_token"})");
        QCOMPARE(QCoro::waitFor(f.session.loadPat()), std::optional(kToken));
        QCOMPARE(f.selection.pat(), std::optional(kToken));
        // With a token in the keyring, the old file is not even looked at.
        QVERIFY(f.config().contains(QStringLiteral("github_pat")));
    }

    void moveTheOldConfigToken()
    {
        Fixture f;
        // The surrounding spaces are trimmed on the move, and the unrelated "other" key must
        // survive the removal of github_pat.
        f.writeConfig(R"({"github_pat":" ghp_old_config_token ","other":1})");
        QCOMPARE(QCoro::waitFor(f.session.loadPat()),
                 std::optional<QString>(QStringLiteral("ghp_old_config_token")));
        QCOMPARE(f.selection.pat(), std::optional<QString>(QStringLiteral("ghp_old_config_token")));
        // The moved token ends up in the local store.
        QCOMPARE(f.device.local->text, std::optional<QString>(QStringLiteral("ghp_old_config_token")));
        const QJsonObject left = f.config();
        QVERIFY(!left.contains(QStringLiteral("github_pat")));
        QCOMPARE(left.value(QStringLiteral("other")), QJsonValue(1));
        // The next start finds it in the keyring.
        QCOMPARE(QCoro::waitFor(f.session.loadPat()),
                 std::optional<QString>(QStringLiteral("ghp_old_config_token")));
    }

    void failedMoveKeepsTheFileAndSetsNothing()
    {
        Fixture f;
        f.writeConfig(R"({"github_pat":"ghp_old_config_token"})");
        // With the synced store out of reach, the refusal quotes the local store's save error; the
        // file keeps the token and no pat is set.
        f.device.synced->failAll(unavailable());
        f.device.local->setError = failed(QStringLiteral("locked"));
        QCOMPARE(refusal(f.session.loadPat()), QStringLiteral("Could not save token to Keychain: locked"));
        QVERIFY(!f.selection.hasPat());
        QVERIFY(f.config().contains(QStringLiteral("github_pat")));

        // A read failure, not a save failure, must also leave the already selected pat unchanged.
        Fixture unreadable;
        unreadable.selection.setPat(kOther);
        unreadable.device.synced->failAll(unavailable());
        unreadable.device.local->getError = failed(QStringLiteral("locked"));
        QCOMPARE(refusal(unreadable.session.loadPat()),
                 QStringLiteral("Could not read token from Keychain: locked"));
        QCOMPARE(unreadable.selection.pat(), std::optional(kOther));
    }

    void save()
    {
        Fixture f;
        QCoro::waitFor(f.session.savePat(kToken));
        QCOMPARE(f.selection.pat(), std::optional(kToken));
        QCOMPARE(f.device.synced->text, std::optional(kToken));
        // The first save resets the query cache exactly once.
        QCOMPARE(f.log, QStringList{"reset query cache"});
        // The same token again keeps the query cache.
        f.log.clear();
        QCoro::waitFor(f.session.savePat(kToken));
        QVERIFY(f.log.isEmpty());
        // A different token resets it again.
        QCoro::waitFor(f.session.savePat(kOther));
        QCOMPARE(f.log, QStringList{"reset query cache"});
    }

    void saveLeavesTheDemo()
    {
        Fixture f;
        // With the demo selected, saving leaves the demo (not as a sign-out) before the reset.
        f.selection.setPat(kDemo);
        QCoro::waitFor(f.session.savePat(kToken));
        QCOMPARE(f.log, (QStringList{"leave demo", "reset query cache"}));
        QCOMPARE(f.selection.pat(), std::optional(kToken));
    }

    void saveRefusals()
    {
        Fixture f;
        f.selection.setPat(kToken);
        QCOMPARE(refusal(f.session.savePat(kDemo)), QStringLiteral("That's not a GitHub token."));
        QCOMPARE(f.device.storesBuilt, 0); // the native side was not asked
        f.device.local->setError = failed(QStringLiteral("full"));
        f.device.synced->failAll(unavailable());
        QCOMPARE(refusal(f.session.savePat(kOther)),
                 QStringLiteral("Could not save token to Keychain: full"));
        // A failed save leaves the selection alone and runs no hook.
        QCOMPARE(f.selection.pat(), std::optional(kToken));
        QVERIFY(f.log.isEmpty());
    }

    void signOut_data()
    {
        QTest::addColumn<bool>("everywhere");
        QTest::newRow("here") << false;
        // "everywhere" decides whether the synced copy is removed as well as the local one.
        QTest::newRow("everywhere") << true;
    }
    void signOut()
    {
        QFETCH(bool, everywhere);
        Fixture f;
        QCoro::waitFor(f.session.savePat(kToken));
        f.log.clear();
        // Written after the save, so the sign-out is seen to strip the config token too.
        f.writeConfig(R"({"github_pat":"ghp_old_config_token"})");
        QCoro::waitFor(f.session.clearPat(everywhere));
        // Hooks run in this order, and the queue cleared is the one of the token being signed out.
        QCOMPARE(f.log,
                 (QStringList{"clear persisted cache", "clear queue of " + kToken, "reset query cache"}));
        QVERIFY(!f.selection.hasPat());
        QVERIFY(!f.device.local->text);
        // The synced copy survives only a sign-out that is not everywhere.
        QCOMPARE(f.device.synced->text.has_value(), !everywhere);
        QVERIFY(!f.config().contains(QStringLiteral("github_pat")));
        QCOMPARE(QCoro::waitFor(f.session.loadPat()), std::nullopt);
    }

    void signOutRefusedChangesNothing()
    {
        Fixture f;
        QCoro::waitFor(f.session.savePat(kToken));
        f.log.clear();
        // A failed keyring delete refuses the whole sign-out: the pat stays and no hook runs.
        f.device.local->removeError = failed(QStringLiteral("busy"));
        QCOMPARE(refusal(f.session.clearPat(true)),
                 QStringLiteral("Could not delete token from Keychain: busy"));
        QCOMPARE(f.selection.pat(), std::optional(kToken));
        QVERIFY(f.log.isEmpty());
    }

    void signOutGoesOnWhenLocalStepsFail()
    {
        Fixture f;
        QCoro::waitFor(f.session.savePat(kToken));
        f.log.clear();
        TokenHooks hooks;
        // The replacement hooks leave resetQueryCache unset, and the expected log has no reset, so
        // unset hooks are skipped. Both failing steps are still attempted and the pat is still
        // cleared.
        hooks.clearPersistedCache = [&f] { return failWith(&f.log, QStringLiteral("cache fails")); };
        hooks.clearChangeQueue = [&f](QString) { return failWith(&f.log, QStringLiteral("queue fails")); };
        f.session.setHooks(hooks);
        QCoro::waitFor(f.session.clearPat(false));
        QCOMPARE(f.log, (QStringList{"cache fails", "queue fails"}));
        QVERIFY(!f.selection.hasPat());
    }

    void signOutOfTheDemo()
    {
        Fixture f;
        // The keyring holds a real token, but with the demo selected a sign-out only leaves the
        // demo.
        f.device.local->text = kToken;
        f.selection.setPat(kDemo);
        QCoro::waitFor(f.session.clearPat(true));
        QCOMPARE(f.log, QStringList{"leave demo, signed out"});
        QCOMPARE(f.device.storesBuilt, 0); // the keyring is not touched
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("synced"); // null: none
        QTest::addColumn<bool>("syncOff");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("detail");
        // The leading space is trimmed from the found token.
        QTest::newRow("found") << " " + kToken << false << true << false << "found" << kToken << QString();
        QTest::newRow("none") << QString() << false << true << false << "empty" << QString() << QString();
        QTest::newRow("demo marker") << kDemo << false << true << false << "empty" << QString() << QString();
        // A "1" in the syncOff store reports "off" even though a synced token exists.
        QTest::newRow("sync off") << kToken << true << true << false << "off" << QString() << QString();
        QTest::newRow("not supported")
            << kToken << false << false << false << "off" << QString() << QString();
        // The detail is the text the unreachable simulated store reports.
        QTest::newRow("unreachable") << kToken << false << true << true << "unavailable" << QString()
                                     << "iCloud Keychain read failed (OSStatus -34018)";
    }
    void lookup()
    {
        QFETCH(QString, synced);
        QFETCH(bool, syncOff);
        QFETCH(bool, supported);
        QFETCH(bool, unreachable);
        QFETCH(QString, status);
        QFETCH(QString, token);
        QFETCH(QString, detail);
        Fixture f;
        // A null synced cell means the synced store holds no token.
        f.device.synced->text = synced.isNull() ? std::nullopt : std::optional(synced);
        if (syncOff)
            f.device.syncOff->text = QStringLiteral("1");
        f.device.syncSupported = supported;
        if (unreachable)
            f.device.synced->failAll(unavailable());
        const auto found = QCoro::waitFor(f.session.lookupSyncedToken());
        QCOMPARE(found.status, status);
        QCOMPARE(found.token.value_or(QString()), token);
        QCOMPARE(found.detail.value_or(QString()), detail);
    }

    void lookupUsesTheSettingsSyncState()
    {
        Fixture f;
        f.device.synced->text = kToken;
        TokenHooks hooks;
        // Once this hook is set, its answer decides the status without building any store.
        hooks.syncState = []() -> QCoro::Task<token_store::TokenSyncInfo> {
            co_return token_store::TokenSyncInfo{true, false};
        };
        f.session.setHooks(hooks);
        QCOMPARE(QCoro::waitFor(f.session.lookupSyncedToken()).status, QStringLiteral("off"));
        QCOMPARE(f.device.storesBuilt, 0);
    }

    void lookupRejected()
    {
        MemoryDevice device;
        int calls = 0;
        // The first call returns real stores and every later call throws, so the lookup's second
        // build fails and its CommandError text becomes the detail.
        KeyringTokenCommands commands([&]() -> Stores {
            if (++calls > 1)
                throw CommandError(QStringLiteral("bridge trouble"));
            return device.stores();
        });
        CommandBridge bridge(commands);
        MemoryLocalStorage storage;
        SelectionState selection(&storage);
        // No key-value store is given; the lookup runs without one.
        TokenSession session(&bridge, &selection, nullptr);
        const auto found = QCoro::waitFor(session.lookupSyncedToken());
        QCOMPARE(found.status, QStringLiteral("unavailable"));
        QCOMPARE(found.detail, std::optional<QString>(QStringLiteral("bridge trouble")));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestTokenSession)
#include "test_token_session.moc"
