/*
 * Pure functions that turn the board list, selection and labels into what the sidebar shows; none
 * keeps state. SidebarModel calls sidebarEntries, then filterSidebarEntries on those entries,
 * ownerHeadings on the visible rest, boardsMessage and boardsMessageText for the section text and
 * boardTooltip per row. Label records go through labelsFromRest and then sidebarLabels.
 */
#include "sidebar_rules.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <algorithm>

namespace quorvel {

QList<SidebarEntry> sidebarEntries(const std::optional<BoardList> &list,
                                   const std::optional<Project> &selected,
                                   const std::optional<QString> &selectedRepoFullName)
{
    QList<SidebarEntry> entries;
    std::optional<SidebarEntry> top;
    if (list) {
        for (const Board &board : list->boards) {
            // A list [A, B, C] with B selected gives [B current, A, C]; with D selected and not in
            // the list it gives [D current with no repository or owner, A, B, C].
            if (selected && board.project.id == selected->id) {
                top = SidebarEntry{board.project, board.repoFullName, true, board.owner};
                continue;
            }
            entries.append({board.project, board.repoFullName, false, board.owner});
        }
    }
    if (selected && !top)
        top = SidebarEntry{*selected, std::nullopt, true, QString()};
    if (top) {
        // A non-empty selected repository replaces the top entry's own repository.
        if (selectedRepoFullName && !selectedRepoFullName->isEmpty())
            top->repoFullName = selectedRepoFullName;
        entries.prepend(*top);
    }
    return entries;
}

QStringList ownerHeadings(const QList<SidebarEntry> &entries, bool otherOwners)
{
    QStringList headings;
    // First pass: grouping is on when refused owners exist or two owners differ, ignoring case; a
    // current entry with no owner is skipped.
    bool grouped = otherOwners;
    std::optional<QString> someOwner;
    for (const SidebarEntry &entry : entries) {
        // The open board's owner counts once it is known (a stored selection's is not).
        if (entry.current && entry.owner.isEmpty())
            continue;
        if (someOwner && entry.owner.compare(*someOwner, Qt::CaseInsensitive) != 0)
            grouped = true;
        someOwner = entry.owner;
    }
    QString previous;
    bool first = true;
    for (const SidebarEntry &entry : entries) {
        // Second pass: a current entry and an ungrouped list carry no heading, and a heading marks
        // the first other entry and each owner change. Owners x (current), x, y give "", "x", "y".
        if (entry.current || !grouped) {
            headings.append(QString());
            continue;
        }
        const bool starts = first || entry.owner.compare(previous, Qt::CaseInsensitive) != 0;
        headings.append(starts ? entry.owner : QString());
        previous = entry.owner;
        first = false;
    }
    return headings;
}

QList<SidebarEntry> filterSidebarEntries(const QList<SidebarEntry> &entries, const QString &filter)
{
    // " Road " matches the title "Roadmap"; an empty or blank filter keeps every entry.
    const QString needle = filter.trimmed().toLower();
    if (needle.isEmpty())
        return entries;
    QList<SidebarEntry> kept;
    for (const SidebarEntry &entry : entries) {
        if (entry.project.title.toLower().contains(needle) ||
            entry.repoFullName.value_or(QString()).toLower().contains(needle))
            kept.append(entry);
    }
    return kept;
}

BoardsMessage boardsMessage(const BoardsSectionInputs &in)
{
    // Offline, Loading and Failed apply only with no entries at all, so an open board from the
    // stored selection suppresses them. With 12 entries and a filter that shows none, the result
    // is NoMatch.
    if (!in.online && !in.listLoaded && in.entryCount == 0)
        return BoardsMessage::Offline;
    if (in.loading && in.entryCount == 0)
        return BoardsMessage::Loading;
    if (in.failed && in.entryCount == 0)
        return BoardsMessage::Failed;
    if (in.shownCount == 0)
        return in.filtering ? BoardsMessage::NoMatch : BoardsMessage::NoBoards;
    return BoardsMessage::None;
}

QString boardsMessageText(BoardsMessage message)
{
    switch (message) {
    case BoardsMessage::Offline:
        return QCoreApplication::translate("Sidebar", "Offline. Your boards will appear when you reconnect.");
    case BoardsMessage::Failed:
        return QCoreApplication::translate("Sidebar", "Failed to load boards");
    case BoardsMessage::NoMatch:
        return QCoreApplication::translate("Sidebar", "No boards match");
    case BoardsMessage::NoBoards:
        return QCoreApplication::translate("Sidebar", "No open Projects boards");
    case BoardsMessage::None:
    // None and Loading have no text; Loading is drawn as placeholder rows.
    case BoardsMessage::Loading:
        break;
    }
    return {};
}

QString boardTooltip(const Project &project, const std::optional<QString> &repoFullName,
                     const QString &lastUpdatedClock)
{
    // Title "Roadmap", number 3 and repository "o/r" give "Roadmap #3" with "o/r" on the next
    // line.
    QString text = QStringLiteral("%1 #%2").arg(project.title, QString::number(project.number));
    if (repoFullName && !repoFullName->isEmpty())
        text += QLatin1Char('\n') + *repoFullName;
    if (!lastUpdatedClock.isEmpty())
        text += QLatin1Char('\n') +
                QCoreApplication::translate("Sidebar", "Last updated %1").arg(lastUpdatedClock);
    return text;
}

QList<SidebarLabel> labelsFromRest(const QJsonArray &records)
{
    QList<SidebarLabel> labels;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const QString name = record.value(QLatin1String("name")).toString();
        // Records with no name are skipped; every label starts inactive.
        if (name.isEmpty())
            continue;
        labels.append({name, record.value(QLatin1String("color")).toString(),
                       record.value(QLatin1String("description")).toString(), false});
    }
    return labels;
}

QList<SidebarLabel> sidebarLabels(const QList<SidebarLabel> &repoLabels, const QStringList &active,
                                  bool expanded)
{
    QList<SidebarLabel> activeGroup;
    QList<SidebarLabel> others;
    for (SidebarLabel label : repoLabels) {
        // Active means an exact, case-sensitive name match. Repository labels bug, docs and ui
        // with active ui and x give ui, then x with no colour; expanded adds bug and docs after
        // them.
        label.active = active.contains(label.name);
        (label.active ? activeGroup : others).append(label);
    }
    // An active filter stays visible (and removable) even before the repository's labels load.
    for (const QString &name : active) {
        const bool known = std::any_of(repoLabels.cbegin(), repoLabels.cend(),
                                       [&name](const SidebarLabel &label) { return label.name == name; });
        if (!known)
            activeGroup.append({name, QString(), QString(), true});
    }
    if (expanded)
        activeGroup.append(others);
    return activeGroup;
}

} // namespace quorvel
