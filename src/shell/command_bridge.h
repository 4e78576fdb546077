#pragma once

#include "shell/token_commands.h"

#include <QCoroTask>
#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <exception>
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

// The one entry point through which the interface reaches the native commands. The commands run
// one at a time, in the order asked, on a thread of their own: a keyring that is slow to answer
// (or waits for the user to unlock it) never holds up the window. A refusal is thrown as
// CommandError with the user's text.
class CommandBridge : public QObject {
    Q_OBJECT
public:
    explicit CommandBridge(TokenCommands &tokens, QObject *parent = nullptr);
    ~CommandBridge() override;

    QCoro::Task<QJsonValue> call(QString name, QJsonObject args);

    // Asks the keyring for the token now, before the interface does: the first "get_pat" call is
    // answered with this reading unless a command that changes the token ran in between. The
    // future gives the token, empty without one (or when the keyring could not be read).
    QFuture<QString> readTokenEarly();

private:
    // What a command answered on its thread, or what it threw.
    struct Answer {
        QJsonValue value;
        std::exception_ptr failure;
    };
    QFuture<Answer> run(const QString &name, const QJsonObject &args);
    Answer dispatch(const QString &name, const QJsonObject &args);

    TokenCommands &m_tokens;
    QThreadPool m_worker;
    std::optional<QFuture<Answer>> m_earlyToken;
    std::optional<QFuture<QString>> m_earlyTokenText;
};

} // namespace quorvel
