/*
 * Pure rules over the Selection record and its stored JSON form. The setters compare the old and
 * new identity (the project id, or the repository's lower-cased full_name) to decide whether
 * dependent state is dropped. storedText and restored round-trip the kept fields through a
 * version-0 envelope. collapsedLanesInEffect returns a board's collapsed lanes from the stored
 * map, or builds a default list when the board has no entry.
 */
#include "state/selection.h"

#include "state/json_text.h"

#include <QJsonArray>

namespace quorvel::selection {

namespace {

std::optional<QString> projectId(const std::optional<Project> &project)
{
    // A project with an empty id still yields a value, so it differs from having no project.
    return project ? std::optional<QString>(project->id) : std::nullopt;
}

std::optional<QString> repoKey(const std::optional<QJsonObject> &repo)
{
    if (!repo)
        return std::nullopt;
    // A record without a string full_name gives the empty string, so two such records count as the
    // same repository. Lower-casing makes "Org/Repo" and "org/repo" the same.
    return repo->value(QLatin1String("full_name")).toString().toLower();
}

QStringList stringList(const QJsonValue &value)
{
    QStringList list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array) {
        // Items that are not strings are dropped without notice; a value that is not an array
        // gives an empty list.
        if (item.isString())
            list.append(item.toString());
    }
    return list;
}

} // namespace

void setSelectedProject(Selection &s, std::optional<Project> project)
{
    // Compared before the move, which would otherwise lose the old id. The same id with a new
    // title refreshes the record and keeps the repository and the labels.
    const bool same = projectId(s.selectedProject) == projectId(project);
    s.selectedProject = std::move(project);
    if (same)
        return;
    s.selectedRepo.reset();
    s.activeLabels.clear();
}

void setDerivedRepo(Selection &s, std::optional<QJsonObject> repo)
{
    const bool same = repoKey(s.selectedRepo) == repoKey(repo);
    s.selectedRepo = std::move(repo);
    if (!same)
        s.activeLabels.clear();
}

void toggleLabel(Selection &s, const QString &name)
{
    // removeAll also clears duplicates, and the append adds the name only once.
    if (s.activeLabels.contains(name))
        s.activeLabels.removeAll(name);
    else
        s.activeLabels.append(name);
}

void setColumnCollapsed(Selection &s, const QString &projectId, const QString &laneId, bool collapsed,
                        QStringList current)
{
    // Removing first keeps the lane at most once and places it last when collapsed. For example,
    // current ["a","b"] with lane "a" gives ["b","a"] when collapsed and ["b"] when not. The map
    // entry is replaced by this list, not merged with it.
    current.removeAll(laneId);
    if (collapsed)
        current.append(laneId);
    s.collapsedColumns.insert(projectId, current);
}

void resetSelection(Selection &s)
{
    s.selectedProject.reset();
    s.selectedRepo.reset();
    s.activeLabels.clear();
    // The token, the repository filter and the collapsed lanes are left as they are.
    s.activeView = ActiveView::Board;
}

QJsonObject projectJson(const Project &project)
{
    return QJsonObject{
        {QStringLiteral("id"), project.id},         {QStringLiteral("title"), project.title},
        {QStringLiteral("number"), project.number}, {QStringLiteral("url"), project.url},
        {QStringLiteral("closed"), project.closed},
    };
}

std::optional<Project> projectFromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    // Only the id is required. A missing title or url gives an empty string, a missing number
    // gives 0, and a missing closed gives false.
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    Project project;
    project.id = id.toString();
    project.title = object.value(QLatin1String("title")).toString();
    project.number = object.value(QLatin1String("number")).toInt();
    project.url = object.value(QLatin1String("url")).toString();
    project.closed = object.value(QLatin1String("closed")).toBool();
    return project;
}

QString storedText(const Selection &s)
{
    QJsonObject collapsed;
    for (auto it = s.collapsedColumns.cbegin(); it != s.collapsedColumns.cend(); ++it)
        collapsed.insert(it.key(), QJsonArray::fromStringList(*it));
    // An absent repository or project is written as JSON null, which restored then treats as no
    // board.
    const QJsonObject state{
        {QStringLiteral("selectedRepo"), s.selectedRepo ? QJsonValue(*s.selectedRepo) : QJsonValue()},
        {QStringLiteral("selectedProject"),
         s.selectedProject ? QJsonValue(projectJson(*s.selectedProject)) : QJsonValue()},
        {QStringLiteral("showAllRepos"), s.showAllRepos},
        {QStringLiteral("collapsedColumns"), collapsed},
    };
    return jsonText(QJsonObject{{QStringLiteral("state"), state}, {QStringLiteral("version"), 0}});
}

Selection restored(Selection current, const std::optional<QString> &text)
{
    // With no text, stored stays empty. The only effect below is then that selectedRepo is
    // cleared; every other field keeps its current value.
    QJsonObject stored;
    if (text) {
        const std::optional<QJsonValue> parsed = parseJsonText(*text);
        // Unparseable text returns current untouched, including its repository, unlike the
        // empty-state case.
        if (!parsed)
            return current;
        const QJsonObject envelope = parsed->toObject();
        const QJsonValue version = envelope.value(QLatin1String("version"));
        // Only a numeric version other than 0 counts as another version. A missing or string
        // version is read as version 0: {"version":"2"} restores its state, while {"version":1}
        // leaves stored empty.
        const bool otherVersion = version.isDouble() && version.toDouble() != 0;
        if (!otherVersion)
            stored = envelope.value(QLatin1String("state")).toObject();
    }
    // Only the kept fields are taken back; anything else in the text (the obsolete
    // lastProjectByRepo, or a field that is never kept such as the token) is dropped.
    if (stored.contains(QLatin1String("selectedProject")))
        current.selectedProject = projectFromJson(stored.value(QLatin1String("selectedProject")));
    const QJsonValue showAll = stored.value(QLatin1String("showAllRepos"));
    if (showAll.isBool())
        current.showAllRepos = showAll.toBool();
    const QJsonValue collapsed = stored.value(QLatin1String("collapsedColumns"));
    // A stored value that is not an object keeps the current map. An object replaces the map
    // wholesale, and its non-array entries are dropped.
    if (collapsed.isObject()) {
        current.collapsedColumns.clear();
        const QJsonObject lanes = collapsed.toObject();
        for (auto it = lanes.begin(); it != lanes.end(); ++it) {
            if (it->isArray())
                current.collapsedColumns.insert(it.key(), stringList(*it));
        }
    }
    // A repository means something only together with its board.
    const bool hasProject = projectFromJson(stored.value(QLatin1String("selectedProject"))).has_value();
    const QJsonValue repo = stored.value(QLatin1String("selectedRepo"));
    current.selectedRepo =
        hasProject && repo.isObject() ? std::optional<QJsonObject>(repo.toObject()) : std::nullopt;
    return current;
}

QStringList collapsedLanesInEffect(const Selection &s, const QString &projectId, const QStringList &laneIds,
                                   const QStringList &doneLaneIds,
                                   const std::function<bool(const QString &)> &legacyCollapsed)
{
    const auto stored = s.collapsedColumns.constFind(projectId);
    // A stored list is returned even when empty. The default below applies only when the board has
    // no entry at all.
    if (stored != s.collapsedColumns.cend())
        return *stored;
    QStringList lanes;
    for (const QString &id : laneIds) {
        // Follows the order of laneIds. legacyCollapsed may be empty, so it is tested before being
        // called.
        if (doneLaneIds.contains(id) || (legacyCollapsed && legacyCollapsed(id)))
            lanes.append(id);
    }
    // Done lanes missing from laneIds are appended too. For example, lanes [a,b,c], done [c,x] and
    // a legacy flag on b give [b,c,x].
    for (const QString &id : doneLaneIds) {
        if (!lanes.contains(id))
            lanes.append(id);
    }
    return lanes;
}

} // namespace quorvel::selection
