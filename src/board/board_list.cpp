/*
 * Builds the board list the program shows and keeps, for each token, the boards the user opened by
 * their address. boardListFromAnswer turns GitHub's answer into a list, and withRememberedBoards
 * adds each kept board it lacks next to its owner's boards. rememberBoard and readRememberedBoards
 * store the kept boards in local storage as one compact JSON array under a key made from the
 * token, and lookUpBoard fetches a single board named by an address.
 */
#include "board/board_list.h"

#include "board/board_json.h"
#include "board/board_rules.h"
#include "github/graphql_operations.h"
#include "state/local_storage.h"
#include "state/store_keys.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quorvel {

BoardList boardListFromAnswer(const BoardListAnswer &answer)
{
    BoardList list = buildBoardList(answer.viewerLogin, answer.projects);
    for (const OwnerProjects &organization : answer.organizations)
        appendOpenBoards(list, organization.projects, organization.login, true);
    list.refused = answer.refused;
    return list;
}

BoardList withRememberedBoards(BoardList list, const QList<Board> &remembered)
{
    for (const Board &board : remembered) {
        const auto listed = std::find_if(list.boards.cbegin(), list.boards.cend(), [&board](const Board &b) {
            return b.project.id == board.project.id;
        });
        // A board already listed keeps GitHub's version and place, and a board without an id is
        // never added.
        if (listed != list.boards.cend() || board.project.id.isEmpty())
            continue;
        // After the last board of the same owner, else at the end.
        qsizetype at = list.boards.size();
        // Searching from the end places the board after the last one of its owner, compared
        // without case: with [a/1, b/2, a/3] and a remembered B/9, at becomes 2 and the list
        // becomes [a/1, b/2, B/9, a/3].
        for (qsizetype i = list.boards.size() - 1; i >= 0; --i) {
            if (list.boards.at(i).owner.compare(board.owner, Qt::CaseInsensitive) == 0) {
                at = i + 1;
                break;
            }
        }
        list.boards.insert(at, board);
    }
    return list;
}

QList<Board> readRememberedBoards(LocalStorage *storage, const QString &token)
{
    QList<Board> boards;
    // Without a token there is no key to read, so nothing is kept or returned.
    if (token.isEmpty())
        return boards;
    const std::optional<QString> text = readLocal(storage, store_keys::rememberedBoardsKey(token));
    if (!text)
        return boards;
    // Text that is not a JSON array gives an empty array here, so unreadable storage reads as no
    // boards instead of failing.
    for (const QJsonValue &value : QJsonDocument::fromJson(text->toUtf8()).array()) {
        Board board = boardFromJson(value);
        if (!board.project.id.isEmpty())
            boards.append(board);
    }
    return boards;
}

void rememberBoard(LocalStorage *storage, const QString &token, const Board &board)
{
    if (token.isEmpty() || board.project.id.isEmpty())
        return;
    QList<Board> boards = readRememberedBoards(storage, token);
    // Removing then appending moves a board opened again to the end, which keeps the list ordered
    // oldest first and holds each id once.
    boards.removeIf([&board](const Board &b) { return b.project.id == board.project.id; });
    boards.append(board);
    QJsonArray array;
    for (const Board &b : std::as_const(boards))
        array.append(toJson(b));
    writeLocal(storage, store_keys::rememberedBoardsKey(token),
               QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

QCoro::Task<BoardLookup> lookUpBoard(GitHubTransport *transport, GitHubAddress address, QString token)
{
    BoardLookup lookup;
    // An issue or pull-request address returns the default lookup, whose outcome is NotFound,
    // without asking GitHub.
    if (address.kind != GitHubAddress::Kind::Board)
        co_return lookup;
    QCoro::Task<BoardAtAddress> fetching =
        fetchBoardAtAddress(transport, address.owner, address.ownerIsOrg, address.number, token);
    const BoardAtAddress found = co_await fetching;
    lookup.outcome = found.outcome;
    lookup.reason = found.reason;
    lookup.fixUrl = found.fixUrl;
    if (found.outcome == BoardAtAddress::Outcome::Found) {
        // The owner as GitHub spells it in the board's own address, else as the user wrote it.
        const std::optional<GitHubAddress> own =
            parseGitHubAddress(found.project.value(QLatin1String("url")).toString());
        // If the board's own url does not parse as a board address, the owner falls back to the
        // text the user wrote.
        const QString owner = own && own->kind == GitHubAddress::Kind::Board ? own->owner : address.owner;
        lookup.board = boardFromNode(found.project, owner, address.ownerIsOrg);
    }
    co_return lookup;
}

} // namespace quorvel
