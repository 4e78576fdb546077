/*
 * Exercises the bridge that maps a command name plus JSON arguments onto a TokenCommands object,
 * refusing unknown names and ill-typed arguments with a CommandError. RecordingTokens logs which
 * token operation ran, so a refused call can be shown to run none. run and callCatching turn a
 * refusal into "refused: " text, since waiting on a throwing task would hang. The tests cover
 * argument checking, the list of known names, the in-memory store seen through the bridge, the
 * ordering of calls off the calling thread, and when an early token reading answers get_pat.
 */
#include "shell/command_bridge.h"
#include "shell/memory_token_commands.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

using namespace quorvel;

namespace {

// Records which token operation ran, to show that a refused call runs none.
class RecordingTokens : public TokenCommands {
public:
    QStringList calls;
    QJsonValue getPat() override
    {
        // The comma operator logs the call, then answers "t". Every keyring reading here therefore
        // returns the same token, and tests tell readings apart by the log alone.
        return calls << QStringLiteral("getPat"), QJsonValue(QStringLiteral("t"));
    }
    void setPat(const QString &token) override { calls << QStringLiteral("setPat:") + token; }
    void deletePat(bool everywhere) override
    {
        calls << QStringLiteral("deletePat:") +
                     (everywhere ? QStringLiteral("true") : QStringLiteral("false"));
    }
    QJsonValue getTokenSync() override { return calls << QStringLiteral("getTokenSync"), QJsonObject(); }
    bool setTokenSync(bool enabled) override
    {
        calls << QStringLiteral("setTokenSync:") +
                     (enabled ? QStringLiteral("true") : QStringLiteral("false"));
        // Answers the value it was given, so the bridge's result for set_token_sync mirrors its
        // argument.
        return enabled;
    }
    QJsonValue findSyncedToken() override
    {
        return calls << QStringLiteral("findSyncedToken"), QJsonObject();
    }
};

// Holds each keyring reading until released, and notes the thread every operation ran on.
class SlowTokens : public RecordingTokens {
public:
    // The semaphore starts at zero. Each getPat blocks until the test releases it once, which
    // holds the worker thread while later calls are queued.
    QSemaphore release;
    QList<QThread *> threads;
    QJsonValue getPat() override
    {
        // The thread is logged before blocking, and the call itself only after release. That is
        // why tokens.calls is still empty while the reading waits.
        threads << QThread::currentThread();
        release.acquire();
        return RecordingTokens::getPat();
    }
    void setPat(const QString &token) override
    {
        threads << QThread::currentThread();
        RecordingTokens::setPat(token);
    }
};

QJsonObject args(const char *json)
{
    // Text that fails to parse gives a null document, whose object() is empty, the same as "{}".
    return QJsonDocument::fromJson(json).object();
}

// QCoro 0.8's waitFor never returns when the task throws, so the refusal is caught in here.
QCoro::Task<QJsonValue> callCatching(CommandBridge *bridge, QString name, QJsonObject arguments)
{
    QJsonValue result;
    try {
        QJsonValue answer = co_await bridge->call(name, arguments);
        result = answer;
    } catch (const CommandError &e) {
        result = QStringLiteral("refused: ") + e.text();
    }
    co_return result;
}

// Runs one call; answers its result, or the refusal's text prefixed with "refused: ".
QJsonValue run(CommandBridge &bridge, const QString &name, const QJsonObject &arguments)
{
    // waitFor runs an event loop until the task finishes. Because callCatching swallows
    // CommandError, a refused call still returns.
    return QCoro::waitFor(callCatching(&bridge, name, arguments));
}

} // namespace

class TestCommandBridge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows before the blank line go through, and android_version_code runs no token operation
    // at all. In the rows after it, a null counts as missing, a wrong type gets its own text, and
    // names of commands and arguments match case-sensitively, so each of these is refused before
    // any operation runs.
    void dispatch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("call");    // the token operation that ran; empty: none
        QTest::addColumn<QString>("refusal"); // empty: the call goes through

        QTest::newRow("get_pat") << "get_pat" << args("{}") << "getPat"
                                 << "";
        QTest::newRow("set_pat") << "set_pat" << args(R"({"token":"ghp_x"})") << "setPat:ghp_x"
                                 << "";
        QTest::newRow("extra argument ignored")
            << "set_pat" << args(R"({"token":"a","more":1})") << "setPat:a"
            << "";
        QTest::newRow("delete_pat here")
            << "delete_pat" << args(R"({"everywhere":false})") << "deletePat:false"
            << "";
        QTest::newRow("delete_pat everywhere")
            << "delete_pat" << args(R"({"everywhere":true})") << "deletePat:true"
            << "";
        QTest::newRow("get_token_sync") << "get_token_sync" << args("{}") << "getTokenSync"
                                        << "";
        QTest::newRow("set_token_sync")
            << "set_token_sync" << args(R"({"enabled":true})") << "setTokenSync:true"
            << "";
        QTest::newRow("find_synced_token") << "find_synced_token" << args("{}") << "findSyncedToken"
                                           << "";
        QTest::newRow("android_version_code") << "android_version_code" << args("{}") << ""
                                              << "";

        QTest::newRow("set_pat without token") << "set_pat" << args("{}") << ""
                                               << "set_pat: missing argument 'token'";
        QTest::newRow("set_pat with null token") << "set_pat" << args(R"({"token":null})") << ""
                                                 << "set_pat: missing argument 'token'";
        QTest::newRow("set_pat with a number") << "set_pat" << args(R"({"token":42})") << ""
                                               << "set_pat: argument 'token' must be text";
        QTest::newRow("set_pat with an object") << "set_pat" << args(R"({"token":{"v":"x"}})") << ""
                                                << "set_pat: argument 'token' must be text";
        QTest::newRow("argument names are exact") << "set_pat" << args(R"({"Token":"x"})") << ""
                                                  << "set_pat: missing argument 'token'";
        QTest::newRow("delete_pat without everywhere") << "delete_pat" << args("{}") << ""
                                                       << "delete_pat: missing argument 'everywhere'";
        QTest::newRow("delete_pat with text") << "delete_pat" << args(R"({"everywhere":"true"})") << ""
                                              << "delete_pat: argument 'everywhere' must be a boolean";
        QTest::newRow("set_token_sync with a number")
            << "set_token_sync" << args(R"({"enabled":1})") << ""
            << "set_token_sync: argument 'enabled' must be a boolean";
        QTest::newRow("set_token_sync without enabled") << "set_token_sync" << args(R"({"on":true})") << ""
                                                        << "set_token_sync: missing argument 'enabled'";
        QTest::newRow("unknown command") << "get_token" << args("{}") << ""
                                         << "Unknown command: get_token";
        QTest::newRow("names are exact") << "GET_PAT" << args("{}") << ""
                                         << "Unknown command: GET_PAT";
        QTest::newRow("empty name") << "" << args("{}") << ""
                                    << "Unknown command: ";
    }

    // A fresh RecordingTokens per row keeps the log to this row's call. Accepted rows check only
    // that no refusal came back, while every row checks that exactly the expected operation ran,
    // or none.
    void dispatch()
    {
        QFETCH(QString, name);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, call);
        QFETCH(QString, refusal);

        RecordingTokens tokens;
        CommandBridge bridge(tokens);
        const QJsonValue result = run(bridge, name, arguments);
        if (refusal.isEmpty())
            QVERIFY2(!result.toString().startsWith(QLatin1String("refused: ")),
                     qPrintable(result.toString()));
        else
            QCOMPARE(result.toString(), QStringLiteral("refused: ") + refusal);
        QCOMPARE(tokens.calls, call.isEmpty() ? QStringList() : QStringList{call});
    }

    void everyCommandIsKnown()
    {
        // The list must match in content and order.
        QCOMPARE(nativeCommandNames(),
                 (QStringList{"get_pat", "set_pat", "delete_pat", "get_token_sync", "set_token_sync",
                              "find_synced_token", "android_version_code"}));
    }

    // The in-memory stand-in through the bridge: answers and refusal texts as the interface sees them.
    void memoryTokensThroughTheBridge()
    {
        // Runs the in-memory store through a full cycle. It starts empty, refuses a blank token
        // and the demo board's token, and stores a valid token trimmed. It reports the token as
        // found while sync is on, says "off" once sync is disabled, and is empty again after the
        // token is deleted.
        MemoryTokenCommands tokens;
        CommandBridge bridge(tokens);
        QCOMPARE(run(bridge, "get_pat", {}), QJsonValue(QJsonValue::Null));
        QCOMPARE(run(bridge, "android_version_code", {}), QJsonValue(QJsonValue::Null));
        QCOMPARE(run(bridge, "get_token_sync", {}),
                 QJsonValue(QJsonObject{{"supported", true}, {"enabled", true}}));
        QCOMPARE(run(bridge, "set_pat", args(R"({"token":"   "})")), QJsonValue("refused: Token is empty"));
        QCOMPARE(run(bridge, "set_pat", args(R"({"token":" quorvel-demo-board "})")),
                 QJsonValue("refused: That's not a GitHub token."));
        QCOMPARE(run(bridge, "get_pat", {}), QJsonValue(QJsonValue::Null));

        // Surrounding spaces and the newline are trimmed, so "  ghp_abc \n" is stored and read
        // back as "ghp_abc".
        QCOMPARE(run(bridge, "set_pat", args(R"({"token":"  ghp_abc \n"})")), QJsonValue(QJsonValue::Null));
        QCOMPARE(run(bridge, "get_pat", {}), QJsonValue("ghp_abc"));
        QCOMPARE(
            run(bridge, "find_synced_token", {}),
            QJsonValue(QJsonObject{{"status", "found"}, {"token", "ghp_abc"}, {"detail", QJsonValue::Null}}));

        // set_token_sync answers the new setting, false, which get_token_sync and
        // find_synced_token then reflect.
        QCOMPARE(run(bridge, "set_token_sync", args(R"({"enabled":false})")), QJsonValue(false));
        QCOMPARE(run(bridge, "get_token_sync", {}),
                 QJsonValue(QJsonObject{{"supported", true}, {"enabled", false}}));
        QCOMPARE(run(bridge, "find_synced_token", {}),
                 QJsonValue(QJsonObject{
                     {"status", "off"}, {"token", QJsonValue::Null}, {"detail", QJsonValue::Null}}));

        QCOMPARE(run(bridge, "delete_pat", args(R"({"everywhere":false})")), QJsonValue(QJsonValue::Null));
        QCOMPARE(run(bridge, "get_pat", {}), QJsonValue(QJsonValue::Null));
    }
    // A keyring that takes its time holds up nobody: the call returns at once, runs on another
    // thread, and calls made meanwhile run after it, in the order they were made.
    void commandsRunInOrderOffTheCallingThread()
    {
        SlowTokens tokens;
        CommandBridge bridge(tokens);
        // Both calls start before anything is released. The reading waits on the semaphore in a
        // worker thread, while the write is queued behind it.
        QCoro::Task<QJsonValue> reading = callCatching(&bridge, QStringLiteral("get_pat"), {});
        QCoro::Task<QJsonValue> writing =
            callCatching(&bridge, QStringLiteral("set_pat"), args("{\"token\":\"ghp_new\"}"));
        QVERIFY(!reading.isReady());
        QVERIFY(tokens.calls.isEmpty());
        tokens.release.release();
        // After one release the reading answers "t", then the queued write completes with null.
        // The log shows the order getPat, then setPat.
        QCOMPARE(QCoro::waitFor(std::move(reading)), QJsonValue(QStringLiteral("t")));
        QCOMPARE(QCoro::waitFor(std::move(writing)), QJsonValue(QJsonValue::Null));
        QCOMPARE(tokens.calls, (QStringList{"getPat", "setPat:ghp_new"}));
        QCOMPARE(tokens.threads.size(), 2);
        // Only the first recorded thread is compared with the test thread, which shows the reading
        // ran off the calling thread.
        QVERIFY(tokens.threads.first() != QThread::currentThread());
    }

    // The reading made at start answers the first "get_pat" only, and none once the token was
    // written or removed.
    void earlyReadingAnswersTheFirstGetPat_data()
    {
        QTest::addColumn<QString>("between"); // a command called before "get_pat"; empty: none
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("nothing between") << "" << QStringList{"getPat", "getPat"};
        QTest::newRow("token sync asked")
            << "get_token_sync" << QStringList{"getPat", "getTokenSync", "getPat"};
        QTest::newRow("token written")
            << "set_pat" << QStringList{"getPat", "setPat:ghp_x", "getPat", "getPat"};
        QTest::newRow("token removed")
            << "delete_pat" << QStringList{"getPat", "deletePat:false", "getPat", "getPat"};
    }

    // readTokenEarly reads the keyring once at start. With nothing, or only get_token_sync, in
    // between, the first get_pat reuses that reading and only the second reads again, giving two
    // getPat in total. After set_pat or delete_pat both get_pat calls read afresh.
    void earlyReadingAnswersTheFirstGetPat()
    {
        QFETCH(QString, between);
        QFETCH(QStringList, calls);

        RecordingTokens tokens;
        CommandBridge bridge(tokens);
        QFuture<QString> early = bridge.readTokenEarly();
        early.waitForFinished();
        QCOMPARE(early.result(), QStringLiteral("t"));
        if (!between.isEmpty())
            run(bridge, between, args("{\"token\":\"ghp_x\",\"everywhere\":false}"));
        // RecordingTokens always answers "t", so the answers cannot tell an early reading from a
        // fresh one. The calls log checked below does.
        QCOMPARE(run(bridge, "get_pat", {}), QJsonValue(QStringLiteral("t")));
        QCOMPARE(run(bridge, "get_pat", {}), QJsonValue(QStringLiteral("t")));
        QCOMPARE(tokens.calls, calls);
    }
};

QTEST_GUILESS_MAIN(TestCommandBridge)
#include "test_command_bridge.moc"
