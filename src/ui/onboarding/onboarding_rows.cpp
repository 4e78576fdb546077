/*
 * Shapes a board list and its refusing organisations into QML value rows for the token screen, and
 * BoardChoiceRow::project turns a picked row back into a Project with the same id, title, number,
 * url and closed flag.
 */
#include "onboarding_rows.h"

#include <algorithm>

namespace quorvel {

std::optional<Project> BoardChoiceRow::project() const
{
    if (id.isEmpty())
        return std::nullopt;
    Project p;
    p.id = id;
    p.title = title;
    p.number = number;
    p.url = url;
    p.closed = closed;
    return p;
}

QList<BoardChoiceRow> boardChoiceRows(const BoardList &list)
{
    // Headings appear when an organisation refused the token, or when any board's owner differs
    // from the first board's owner, ignoring case. With no boards the lambda never runs, so
    // first() is not reached.
    const bool grouped = !list.refused.isEmpty() ||
                         std::any_of(list.boards.cbegin(), list.boards.cend(), [&list](const Board &b) {
                             return b.owner.compare(list.boards.first().owner, Qt::CaseInsensitive) != 0;
                         });
    QList<BoardChoiceRow> rows;
    rows.reserve(list.boards.size());
    QString previousOwner;
    for (const Board &board : list.boards) {
        BoardChoiceRow row;
        row.id = board.project.id;
        row.title = board.project.title;
        row.number = board.project.number;
        row.url = board.project.url;
        row.closed = board.project.closed;
        row.repoFullName = board.repoFullName.value_or(QString());
        row.owner = board.owner.isEmpty() ? list.viewerLogin : board.owner;
        // Boards owned by A, A, B get headings on rows 0 and 2. The comparison here is
        // case-sensitive.
        const bool startsGroup = grouped && (rows.isEmpty() || row.owner != previousOwner);
        if (startsGroup)
            row.groupTitle = row.owner;
        previousOwner = row.owner;
        rows.append(row);
    }
    return rows;
}

QList<RefusedOwnerRow> refusedOwnerRows(const QList<RefusedOwner> &owners)
{
    QList<RefusedOwnerRow> rows;
    rows.reserve(owners.size());
    for (const RefusedOwner &owner : owners)
        rows.append({owner.login, owner.reason, owner.fixUrl});
    return rows;
}

} // namespace quorvel
