#pragma once

#include "board/board_list.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace quorvel {

// What the address field needs from the program. Every hook may be left empty (skipped).
struct BoardAddressHooks {
    // The token the board is looked up with.
    std::function<QString()> token;
    // Looks the board up on GitHub; throws when GitHub cannot be asked.
    std::function<QCoro::Task<BoardLookup>(QString token, GitHubAddress address)> lookUp;
    // The board was found: keep it in the list and open it.
    std::function<void(QString token, Board board)> found;
    std::function<void(QString url)> openExternal;
};

// "Open a board by its address": the field's text, its check on GitHub, and the message under it
// when the address is unreadable, names no board, or names one the token may not read.
class BoardAddressModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    // Where a refusal is put right; empty unless GitHub refused the board.
    Q_PROPERTY(QString fixUrl READ fixUrl NOTIFY stateChanged)

public:
    explicit BoardAddressModel(BoardAddressHooks hooks, QObject *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QString fixUrl() const { return m_fixUrl; }

    // Looks up the address in the field and opens its board.
    Q_INVOKABLE void submit();
    // Opens GitHub's page where an organisation's refusal is put right.
    Q_INVOKABLE void openLink(const QString &url);
    // Forgets what was typed and said (a new visit of the screen).
    Q_INVOKABLE void clear();

    QCoro::Task<> open(QString text);
    // Looks a board up as the field does, without the field: a found board is kept and opened as
    // from the field; what GitHub answered is returned (throws when GitHub cannot be asked).
    QCoro::Task<BoardAtAddress::Outcome> openElsewhere(GitHubAddress address);

Q_SIGNALS:
    void textChanged();
    void stateChanged();

private:
    void finish(const QString &message, const QString &fixUrl = {});

    BoardAddressHooks m_hooks;
    QString m_text;
    bool m_busy = false;
    QString m_message;
    QString m_fixUrl;
    quint64 m_generation = 0; // bumped by every edit, so an old lookup's answer is dropped
};

} // namespace quorvel
