#pragma once

#include "model/board_types.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quorvel {

// The views of an open board, a closed set: no file holds their names.
namespace views {
Q_NAMESPACE
enum class View { Board, Stats };
Q_ENUM_NS(View)
} // namespace views
using ActiveView = views::View;

// The user's place in the program: token, open board, its repository, label filter, view,
// repository filter and collapsed lanes. Plain data; SelectionState keeps the live one.
struct Selection {
    std::optional<QString> pat;                  // not kept across restarts
    std::optional<Project> selectedProject;      // kept
    std::optional<QJsonObject> selectedRepo;     // GitHub's repository record, kept whole; kept
    QStringList activeLabels;                    // not kept
    ActiveView activeView = ActiveView::Board;   // not kept
    bool showAllRepos = false;                   // kept
    QMap<QString, QStringList> collapsedColumns; // project id -> lane ids; kept
    bool operator==(const Selection &) const = default;
};

// The rules of the selection's operations, as pure functions over the record.
namespace selection {

// The same board (by id; two nulls are the same) only refreshes its record; another board also
// drops the repository and the label filter.
void setSelectedProject(Selection &s, std::optional<Project> project);
// A repository with another lower-cased full_name drops the label filter; the same one only
// refreshes the record.
void setDerivedRepo(Selection &s, std::optional<QJsonObject> repo);
void toggleLabel(Selection &s, const QString &name);
// The board's list becomes `current` without the lane, with the lane appended when collapsed.
void setColumnCollapsed(Selection &s, const QString &projectId, const QString &laneId, bool collapsed,
                        QStringList current);
void resetSelection(Selection &s);

// The stored form: {"state": {selectedRepo, selectedProject, showAllRepos, collapsedColumns},
// "version": 0}, as compact JSON text.
[[nodiscard]] QString storedText(const Selection &s);
// Lays a stored text over `current`: nothing stored gives an empty stored state; a text that does
// not parse leaves `current` as it is; another version counts as empty; the obsolete
// lastProjectByRepo is dropped; a repository without a board is dropped.
[[nodiscard]] Selection restored(Selection current, const std::optional<QString> &text);

// The lanes shown collapsed on a board: its stored list when it has one; otherwise the lanes whose
// legacy flag is set, together with the done lanes.
[[nodiscard]] QStringList collapsedLanesInEffect(const Selection &s, const QString &projectId,
                                                 const QStringList &laneIds, const QStringList &doneLaneIds,
                                                 const std::function<bool(const QString &)> &legacyCollapsed);

[[nodiscard]] QJsonObject projectJson(const Project &project);
// Nothing when the value is not a board record with an id.
[[nodiscard]] std::optional<Project> projectFromJson(const QJsonValue &value);

} // namespace selection
} // namespace quorvel
