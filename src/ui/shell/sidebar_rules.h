#pragma once

#include "model/board_types.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What the sidebar lists, as pure functions: the board entries with the open board on top, the
// filter, the section's message, and the order of the label chips.
namespace quorvel {

// One row of the Boards section.
struct SidebarEntry {
    Project project;
    std::optional<QString> repoFullName;
    bool current = false;
    QString owner; // the login the board belongs to; empty for a stored selection not in the list
    bool operator==(const SidebarEntry &) const = default;
};

// The boards in the list's order with the open board moved to the top. An open board missing from
// the list (not loaded yet, or gone) stands there as the stored selection. The top entry shows the
// open board's repository when one is known, else its own.
[[nodiscard]] QList<SidebarEntry> sidebarEntries(const std::optional<BoardList> &list,
                                                 const std::optional<Project> &selected,
                                                 const std::optional<QString> &selectedRepoFullName);

// The owner heading each entry carries: an entry that starts an owner's group (below the open
// board on top, which carries none) carries the owner's login, once the entries (the open board's
// included) have more than one owner to tell apart, or `otherOwners` (refusing organisations)
// says there are. Empty for the others.
[[nodiscard]] QStringList ownerHeadings(const QList<SidebarEntry> &entries, bool otherOwners);

// Keeps the entries whose title or repository contains the trimmed filter, ignoring case.
[[nodiscard]] QList<SidebarEntry> filterSidebarEntries(const QList<SidebarEntry> &entries,
                                                       const QString &filter);

// Above this many entries the section offers a filter field.
inline constexpr int kBoardFilterThreshold = 8;

// What stands in the open Boards section instead of (or besides) the entries.
enum class BoardsMessage { None, Offline, Loading, Failed, NoMatch, NoBoards };

struct BoardsSectionInputs {
    bool online = true;
    bool listLoaded = false;
    bool loading = false;
    bool failed = false;
    int entryCount = 0;     // before the filter
    int shownCount = 0;     // after the filter
    bool filtering = false; // the trimmed filter is not empty
};
[[nodiscard]] BoardsMessage boardsMessage(const BoardsSectionInputs &inputs);

// The text of a message; empty for None and Loading (which shows placeholder rows).
[[nodiscard]] QString boardsMessageText(BoardsMessage message);

// The tooltip of an entry: "<title> #<number>", then the repository, then when it was last loaded.
[[nodiscard]] QString boardTooltip(const Project &project, const std::optional<QString> &repoFullName,
                                   const QString &lastUpdatedClock);

// One label of the repository as the Labels section shows it; its chips read it as a typed value.
struct SidebarLabel {
    Q_GADGET
    QML_VALUE_TYPE(sidebarLabel)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(bool active MEMBER active)

public:
    QString name;
    QString color;
    QString description;
    bool active = false;
    bool operator==(const SidebarLabel &) const = default;
};

// REST label records (name, color, description) in the repository's order.
[[nodiscard]] QList<SidebarLabel> labelsFromRest(const QJsonArray &records);

// Expanded: the active labels, then the others, each group in the repository's order. Collapsed:
// only the active labels. Active names the repository does not have (yet) follow the known ones
// in the order they were chosen, drawn without a colour.
[[nodiscard]] QList<SidebarLabel> sidebarLabels(const QList<SidebarLabel> &repoLabels,
                                                const QStringList &active, bool expanded);

} // namespace quorvel
