#pragma once

#include "board/board_address.h"
#include "github/organization_boards.h"
#include "model/board_types.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The board list as the program shows it: the viewer's own boards, then every organisation's,
// each owner's boards together, with the boards the user opened by their address kept in it.
namespace quorvel {

class GitHubTransport;
class LocalStorage;
struct BoardListAnswer;

// The open boards of the answer: the viewer's own first, then each organisation's in GitHub's
// order; the refusing organisations as they came.
[[nodiscard]] BoardList boardListFromAnswer(const BoardListAnswer &answer);

// The list with every remembered board it lacks, each placed with its owner's boards (a new owner
// after the others). A board already listed stays as GitHub listed it.
[[nodiscard]] BoardList withRememberedBoards(BoardList list, const QList<Board> &remembered);

// The boards one token opened by their address, oldest first; nothing when none or unreadable.
[[nodiscard]] QList<Board> readRememberedBoards(LocalStorage *storage, const QString &token);
// Keeps a board opened by its address for this token (a board already kept is replaced).
void rememberBoard(LocalStorage *storage, const QString &token, const Board &board);

// What looking up a board by its address gave.
struct BoardLookup {
    BoardAtAddress::Outcome outcome = BoardAtAddress::Outcome::NotFound;
    Board board;    // Found
    QString reason; // Refused
    QString fixUrl; // Refused
};

// Looks a board address up on GitHub (an issue's address is not a board: not found).
QCoro::Task<BoardLookup> lookUpBoard(GitHubTransport *transport, GitHubAddress address, QString token);

} // namespace quorvel
