/*
 * Checks and runs the native token commands on one worker thread. checkCommandCall validates a
 * name and its arguments against a fixed table, and call turns a refusal into CommandError. call
 * then hands the command through run to dispatch on the worker and rethrows any exception dispatch
 * caught. readTokenEarly starts a "get_pat" ahead of time; the first later "get_pat" call reuses
 * that future, and any read or write of the token drops it so later reads see later writes.
 */
#include "command_bridge.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <initializer_list>

namespace quorvel {

namespace {

struct CommandShape {
    const char *name;
    std::initializer_list<CommandArgument> arguments;
};

// Built once on first use; nativeCommandNames and checkCommandCall both walk it, so a new command
// needs an entry here and a branch in dispatch.
const std::array<CommandShape, 7> &commandShapes()
{
    static const std::array<CommandShape, 7> shapes{{
        {"get_pat", {}},
        {"set_pat", {{"token", ArgumentType::Text}}},
        {"delete_pat", {{"everywhere", ArgumentType::Boolean}}},
        {"get_token_sync", {}},
        {"set_token_sync", {{"enabled", ArgumentType::Boolean}}},
        {"find_synced_token", {}},
        {"android_version_code", {}},
    }};
    return shapes;
}

const char *typeName(ArgumentType type)
{
    // Every type other than Text is described as a boolean, as hasType tests it.
    return type == ArgumentType::Text ? "text" : "a boolean";
}

bool hasType(const QJsonValue &value, ArgumentType type)
{
    return type == ArgumentType::Text ? value.isString() : value.isBool();
}

} // namespace

QStringList nativeCommandNames()
{
    QStringList names;
    for (const auto &shape : commandShapes())
        names << QLatin1String(shape.name);
    return names;
}

std::optional<QString> checkCommandCall(const QString &name, const QJsonObject &args)
{
    for (const auto &shape : commandShapes()) {
        if (name != QLatin1String(shape.name))
            continue;
        for (const CommandArgument &arg : shape.arguments) {
            const auto it = args.constFind(QLatin1String(arg.name));
            // A null or undefined value counts as missing, so {"token": null} is refused as
            // missing rather than as the wrong type.
            if (it == args.constEnd() || it->isNull() || it->isUndefined())
                return QStringLiteral("%1: missing argument '%2'").arg(name, QLatin1String(arg.name));
            if (!hasType(*it, arg.type))
                return QStringLiteral("%1: argument '%2' must be %3")
                    .arg(name, QLatin1String(arg.name), QLatin1String(typeName(arg.type)));
        }
        // Arguments absent from the table are not checked and pass through.
        return std::nullopt;
    }
    return QStringLiteral("Unknown command: %1").arg(name);
}

CommandBridge::CommandBridge(TokenCommands &tokens, QObject *parent) : QObject(parent), m_tokens(tokens)
{
    // One thread that never expires, so commands run one at a time on a thread kept alive between
    // them.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

CommandBridge::~CommandBridge()
{
    // A command still running uses the token operations, which outlive the bridge only by luck.
    m_worker.waitForDone();
}

QFuture<QString> CommandBridge::readTokenEarly()
{
    if (!m_earlyToken) {
        m_earlyToken = run(QStringLiteral("get_pat"), {});
        m_earlyTokenText = m_earlyToken->then([](const Answer &answer) {
            return answer.value.isString() ? answer.value.toString() : QString();
        });
    }
    return *m_earlyTokenText;
}

QCoro::Task<QJsonValue> CommandBridge::call(QString name, QJsonObject args)
{
    if (const auto refusal = checkCommandCall(name, args))
        throw CommandError(*refusal);
    const bool readsToken = name == QLatin1String("get_pat");
    // Example: after readTokenEarly, the first call("get_pat") awaits the early future instead of
    // starting a second read; a second call("get_pat") finds it reset and runs a fresh one.
    QFuture<Answer> running = readsToken && m_earlyToken ? *m_earlyToken : run(name, args);
    // The early reading answers one "get_pat" at most, and none once the token was written or removed.
    const bool writesToken = name == QLatin1String("set_pat") || name == QLatin1String("delete_pat") ||
                             name == QLatin1String("set_token_sync");
    if (readsToken || writesToken) {
        m_earlyToken.reset();
        m_earlyTokenText.reset();
    }
    const Answer answer = co_await running;
    // Exceptions from the token operations cross the thread inside Answer and are rethrown here,
    // on the caller's side.
    if (answer.failure)
        std::rethrow_exception(answer.failure);
    co_return answer.value;
}

QFuture<CommandBridge::Answer> CommandBridge::run(const QString &name, const QJsonObject &args)
{
    // The task captures this, so the bridge must outlive it; the destructor waits for the pool to
    // finish.
    return QtConcurrent::run(&m_worker, [this, name, args] { return dispatch(name, args); });
}

CommandBridge::Answer CommandBridge::dispatch(const QString &name, const QJsonObject &args)
{
    try {
        if (name == QLatin1String("get_pat"))
            return {m_tokens.getPat(), {}};
        if (name == QLatin1String("set_pat")) {
            m_tokens.setPat(args.value(QLatin1String("token")).toString());
            return {QJsonValue::Null, {}};
        }
        if (name == QLatin1String("delete_pat")) {
            m_tokens.deletePat(args.value(QLatin1String("everywhere")).toBool());
            return {QJsonValue::Null, {}};
        }
        if (name == QLatin1String("get_token_sync"))
            return {m_tokens.getTokenSync(), {}};
        if (name == QLatin1String("set_token_sync"))
            return {m_tokens.setTokenSync(args.value(QLatin1String("enabled")).toBool()), {}};
        if (name == QLatin1String("find_synced_token"))
            return {m_tokens.findSyncedToken(), {}};
        // android_version_code: the desktop build has no installed version code.
        return {QJsonValue::Null, {}};
    } catch (...) {
        // Any exception, not only a std::exception, is kept so that call can rethrow it unchanged.
        return {QJsonValue::Null, std::current_exception()};
    }
}

} // namespace quorvel
