#pragma once

#include "shell/token_commands.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

// The kind of JSON value a native command's argument must be.
enum class ArgumentType { Text, Boolean };

struct CommandArgument {
    const char *name;
    ArgumentType type;
};

// Names of the native commands, in the order the interface documents them.
[[nodiscard]] QStringList nativeCommandNames();

// Why a call cannot run: an unknown command, or an argument that is missing or of the wrong type.
// Nothing when the call is well formed. Arguments the command does not take are ignored.
[[nodiscard]] std::optional<QString> checkCommandCall(const QString &name, const QJsonObject &args);

// The one entry point through which the interface reaches the native commands. Each call runs to
// completion on the calling (GUI) thread; a refusal is thrown as CommandError with the user's text.
class CommandBridge : public QObject {
    Q_OBJECT
public:
    explicit CommandBridge(TokenCommands &tokens, QObject *parent = nullptr);

    QCoro::Task<QJsonValue> call(QString name, QJsonObject args);

private:
    QJsonValue dispatch(const QString &name, const QJsonObject &args);

    TokenCommands &m_tokens;
};

} // namespace quorvel
