/*
 * Keeps the sidebar's state in step with the boards and labels queries, the selection, the clock
 * and the network flag. The constructor reads three stored flags, connects each source of change
 * to rebuildBoards, rebuildLabels, watchLabels or reload, and then calls reload once.
 * rebuildBoards turns the observed board list into entries using the sidebar rules, keeps the
 * visible ones, works out the section message and passes finished rows to
 * SidebarBoardsModel::setRows. watchLabels points the labels observer at the selected repository,
 * and rebuildLabels parses its records; most getters derive their value on each read from these
 * stored results.
 */
#include "sidebar_model.h"

#include "board/board_rules.h"
#include "state/local_storage.h"
#include "state/selection_state.h"
#include "ui/common/format.h"
#include "ui/common/time_text.h"
#include "ui/onboarding/onboarding_rows.h"

#include <QDateTime>

namespace quorvel {

namespace {
const auto kCollapsedKey = QStringLiteral("ui:sidebar:collapsed");
const auto kBoardsOpenKey = QStringLiteral("ui:sidebar:boards:open");
const auto kLabelsExpandedKey = QStringLiteral("ui:sidebar:labels:expanded");
} // namespace

int SidebarBoardsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarBoardsModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes and any index with a valid parent, so m_rows.at below is reached
    // only for an index of this flat list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.entry.project.title;
    case ProjectIdRole:
        return row.entry.project.id;
    case NumberRole:
        return row.entry.project.number;
    case RepoLineRole:
        return row.repoLine;
    case HasRepoRole:
        return row.entry.repoFullName.has_value() && !row.entry.repoFullName->isEmpty();
    case OfflineLineRole:
        return row.offlineLine;
    case SavedOfflineRole:
        return row.savedOffline;
    case ToolTipRole:
        return row.toolTip;
    case CurrentRole:
        return row.entry.current;
    case GroupTitleRole:
        return row.groupTitle;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarBoardsModel::roleNames() const
{
    return {{ProjectIdRole, "projectId"},       {TitleRole, "title"},     {NumberRole, "number"},
            {RepoLineRole, "repoLine"},         {HasRepoRole, "hasRepo"}, {OfflineLineRole, "offlineLine"},
            {SavedOfflineRole, "savedOffline"}, {ToolTipRole, "toolTip"}, {CurrentRole, "current"},
            {GroupTitleRole, "groupTitle"}};
}

void SidebarBoardsModel::setRows(QList<Row> rows)
{
    // Row::operator== is defaulted, so this compares every field of every row; an unchanged list
    // emits nothing.
    if (rows == m_rows)
        return;
    // Same count and the same project ids in the same order. Two empty lists are already caught as
    // equal above, so this branch has at least one row and index(size - 1) is valid.
    const bool sameShape =
        rows.size() == m_rows.size() &&
        std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                   [](const Row &a, const Row &b) { return a.entry.project.id == b.entry.project.id; });
    if (sameShape) {
        // Same boards in the same order: refresh the rows in place so focus stays where it is.
        m_rows = std::move(rows);
        // No roles are passed, so views refresh every role of every row; the count is unchanged,
        // so countChanged is not emitted.
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    // A different set or order of boards resets the whole view; countChanged follows even when
    // only the order changed.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    Q_EMIT countChanged();
}

// The boards model and both observers are children of this object. The connections to cache,
// selection and format are made only when each is non-null.
SidebarModel::SidebarModel(QueryCache *cache, SelectionState *selection, LocalStorage *storage,
                           SidebarQueries queries, Format *format, QObject *parent)
    : QObject(parent), m_cache(cache), m_selection(selection), m_storage(storage),
      m_queries(std::move(queries)), m_format(format), m_boards(new SidebarBoardsModel(this)),
      m_boardsObserver(new QueryObserver(cache, this)), m_labelsObserver(new QueryObserver(cache, this))
{
    m_collapsed = readLocalFlag(m_storage, kCollapsedKey, false);
    m_boardsOpenFlag = readLocalFlag(m_storage, kBoardsOpenKey, true);
    m_labelsExpanded = readLocalFlag(m_storage, kLabelsExpandedKey, false);

    connect(m_boardsObserver, &QueryObserver::changed, this, &SidebarModel::rebuildBoards);
    connect(m_labelsObserver, &QueryObserver::changed, this, &SidebarModel::rebuildLabels);
    if (m_cache) {
        // "Saved <time>" follows the items entries of every board.
        connect(m_cache, &QueryCache::entryEvent, this, [this](QueryEventType, const QJsonArray &key) {
            // Any event on an entry whose key starts with the project items kind rebuilds every
            // row, because each row reads its board's items entry for its last load time; without
            // itemsKey these events are ignored.
            if (m_queries.itemsKey && !key.isEmpty() &&
                key.first().toString() == QLatin1String(query_kind::kProjectItems))
                rebuildBoards();
        });
    }
    if (m_selection) {
        // The top entry changes, and boardsOpen and boardsToggleEnabled depend on whether a
        // project is selected, so the flags are announced too.
        connect(m_selection, &SelectionState::selectedProjectChanged, this, [this] {
            rebuildBoards();
            Q_EMIT flagsChanged();
        });
        connect(m_selection, &SelectionState::selectedRepoChanged, this, [this] {
            rebuildBoards();
            watchLabels();
        });
        connect(m_selection, &SelectionState::activeLabelsChanged, this, &SidebarModel::rebuildLabels);
        connect(m_selection, &SelectionState::patChanged, this, &SidebarModel::reload);
    }
    // Rebuilding each minute keeps the relative "Saved" and "Last updated" clock texts current.
    if (m_format)
        connect(m_format, &Format::minuteChanged, this, &SidebarModel::rebuildBoards);
    // Runs after every connection is made, so the first rows, message and labels exist before
    // anything reads them.
    reload();
}

SidebarModel::~SidebarModel() = default;

void SidebarModel::reload()
{
    // The boards query is watched only with a token and both the key and loader functions;
    // otherwise the observer is reset and the section works from no list.
    if (m_selection && m_selection->hasPat() && m_queries.boardsKey && m_queries.boardsLoader)
        m_boardsObserver->setQuery(m_queries.boardsKey(), m_queries.boardsLoader());
    else
        m_boardsObserver->reset();
    // Both rebuilds run even when the query did not change, so a reset observer clears the rows
    // and labels at once.
    rebuildBoards();
    watchLabels();
}

std::optional<QString> SidebarModel::selectedRepoFullName() const
{
    // An absent repository and an empty full_name both count as none.
    if (!m_selection || !m_selection->state().selectedRepo)
        return std::nullopt;
    const QString name = m_selection->state().selectedRepo->value(QLatin1String("full_name")).toString();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void SidebarModel::rebuildBoards()
{
    const QueryState state = m_boardsObserver->state();
    m_list = m_boardsObserver->dataAs<BoardList>();
    const std::optional<Project> selected = m_selection ? m_selection->state().selectedProject : std::nullopt;
    // m_entries must be set before showFilter() is called below, because showFilter counts these
    // entries.
    m_entries = sidebarEntries(m_list, selected, selectedRepoFullName());

    // Closed, the section shows only the open board.
    const QList<SidebarEntry> visible =
        boardsOpen() ? filterSidebarEntries(m_entries, showFilter() ? m_filter : QString())
                     : (m_entries.isEmpty() || !m_entries.first().current ? QList<SidebarEntry>()
                                                                          : m_entries.mid(0, 1));
    BoardsSectionInputs inputs;
    inputs.online = m_online;
    inputs.listLoaded = m_list.has_value();
    inputs.loading = state.isLoading();
    // An error counts as failed only when no earlier data is held, so cached boards keep showing
    // after a failed refresh.
    inputs.failed = state.status == QueryStatus::Error && !state.hasData();
    inputs.entryCount = int(m_entries.size());
    inputs.shownCount = int(visible.size());
    inputs.filtering = showFilter() && !m_filter.trimmed().isEmpty();
    m_message = quorvel::boardsMessage(inputs);

    const QString viewer = m_list ? m_list->viewerLogin : QString();
    const QDateTime now = m_format ? m_format->now() : QDateTime::currentDateTime();
    QList<SidebarBoardsModel::Row> rows;
    rows.reserve(visible.size());
    // Headings are worked out over the visible entries only, so a filter or a closed section
    // changes where groups start; refused organisations force grouping.
    const QStringList headings = ownerHeadings(visible, m_list && !m_list->refused.isEmpty());
    for (const SidebarEntry &entry : visible) {
        SidebarBoardsModel::Row row;
        row.entry = entry;
        // headings has one item per visible entry and rows.size() is the index of the entry being
        // built; value() returns an empty heading past the end.
        row.groupTitle = headings.value(rows.size());
        const bool hasRepo = entry.repoFullName && !entry.repoFullName->isEmpty();
        row.repoLine = hasRepo ? shortRepoName(*entry.repoFullName, viewer) : tr("No repository");
        QString lastLoaded;
        // The last load time comes from this board's items entry in the cache. dataUpdatedAt must
        // be positive, so an entry without data or time leaves lastLoaded empty and the row not
        // saved offline.
        if (m_cache && m_queries.itemsKey) {
            const std::optional<QueryState> items = m_cache->state(m_queries.itemsKey(entry.project.id));
            if (items && items->hasData() && items->dataUpdatedAt > 0)
                lastLoaded = clockTime(QDateTime::fromMSecsSinceEpoch(items->dataUpdatedAt), now);
        }
        row.savedOffline = !lastLoaded.isEmpty();
        if (!m_online)
            row.offlineLine = row.savedOffline ? tr("Saved %1").arg(lastLoaded) : tr("Not saved offline");
        row.toolTip = boardTooltip(entry.project, entry.repoFullName, lastLoaded);
        rows.append(row);
    }
    m_boards->setRows(std::move(rows));
    // Emitted on every rebuild, even when setRows changed nothing, because the message, count and
    // filter state may still differ.
    Q_EMIT boardsChanged();
}

void SidebarModel::watchLabels()
{
    const std::optional<QString> repo = selectedRepoFullName();
    if (!repo || !m_queries.labelsKey || !m_queries.labelsLoader) {
        m_labelsRepo.clear();
        m_labelsObserver->reset();
    } else if (*repo != m_labelsRepo) {
        m_labelsRepo = *repo;
        m_labelsObserver->setQuery(m_queries.labelsKey(*repo), m_queries.labelsLoader(*repo));
    }
    rebuildLabels();
}

void SidebarModel::rebuildLabels()
{
    const QueryState state = m_labelsObserver->state();
    const std::optional<QJsonArray> records = m_labelsObserver->dataAs<QJsonArray>();
    m_repoLabels = records ? labelsFromRest(*records) : QList<SidebarLabel>();
    // Loading counts only while a repository is watched; loaded means array data is held, even if
    // the array is empty.
    m_labelsLoading = !m_labelsRepo.isEmpty() && state.isLoading();
    m_labelsLoaded = records.has_value();
    Q_EMIT labelsChanged();
}

bool SidebarModel::boardsOpen() const
{
    // With no board open there is nothing to fold away to, so the section stays open.
    return m_boardsOpenFlag || !boardsToggleEnabled();
}

bool SidebarModel::boardsToggleEnabled() const
{
    return m_selection && m_selection->state().selectedProject.has_value();
}

bool SidebarModel::showFilter() const
{
    // Needs the section open and more entries than kBoardFilterThreshold, counted before
    // filtering: 9 entries show the field, 8 do not.
    return boardsOpen() && m_entries.size() > kBoardFilterThreshold;
}

void SidebarModel::setFilterText(const QString &text)
{
    if (text == m_filter)
        return;
    m_filter = text;
    rebuildBoards();
}

void SidebarModel::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    rebuildBoards();
}

void SidebarModel::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    writeLocalFlag(m_storage, kCollapsedKey, collapsed);
    Q_EMIT flagsChanged();
}

void SidebarModel::toggleBoardsOpen()
{
    // Without a selected project the section is always open, so the toggle is refused and the
    // stored flag is left as it is.
    if (!boardsToggleEnabled())
        return;
    m_boardsOpenFlag = !m_boardsOpenFlag;
    writeLocalFlag(m_storage, kBoardsOpenKey, m_boardsOpenFlag);
    Q_EMIT flagsChanged();
    // The visible rows differ between open and closed, so the rows are rebuilt after the flag is
    // stored.
    rebuildBoards();
}

void SidebarModel::toggleLabelsExpanded()
{
    m_labelsExpanded = !m_labelsExpanded;
    writeLocalFlag(m_storage, kLabelsExpandedKey, m_labelsExpanded);
    Q_EMIT flagsChanged();
    // otherLabels reads m_labelsExpanded, so the labels lists are announced too.
    Q_EMIT labelsChanged();
}

void SidebarModel::chooseBoard(const QString &projectId)
{
    // Only ids in the current entries can be chosen; the current board or an unknown id leaves the
    // selection unchanged, while the filter is still cleared below.
    for (const SidebarEntry &entry : std::as_const(m_entries)) {
        if (entry.project.id != projectId)
            continue;
        if (!entry.current && m_selection)
            m_selection->setSelectedProject(entry.project);
        break;
    }
    setFilterText(QString());
}

void SidebarModel::toggleLabel(const QString &name)
{
    if (m_selection)
        m_selection->toggleLabel(name);
}

void SidebarModel::clearLabels()
{
    if (m_selection)
        m_selection->clearLabels();
}

bool SidebarModel::labelsVisible() const
{
    return selectedRepoFullName().has_value();
}

int SidebarModel::activeLabelCount() const
{
    return m_selection ? int(m_selection->activeLabels().size()) : 0;
}

QVariantList SidebarModel::activeLabelsList() const
{
    QVariantList list;
    const QStringList active = m_selection ? m_selection->activeLabels() : QStringList();
    for (const SidebarLabel &label : sidebarLabels(m_repoLabels, active, false))
        list.append(QVariant::fromValue(label));
    return list;
}

QVariantList SidebarModel::refusedOwners() const
{
    if (!m_list || !boardsOpen())
        return {};
    return valueRows(refusedOwnerRows(m_list->refused));
}

QVariantList SidebarModel::otherLabelsList() const
{
    QVariantList list;
    if (!m_labelsExpanded)
        return list;
    const QStringList active = m_selection ? m_selection->activeLabels() : QStringList();
    // Expanded gives the active labels followed by the others; keeping only the inactive ones
    // leaves the others, and active names the repository lacks are skipped too because they are
    // marked active.
    for (const SidebarLabel &label : sidebarLabels(m_repoLabels, active, true)) {
        if (!label.active)
            list.append(QVariant::fromValue(label));
    }
    return list;
}

} // namespace quorvel
