/*
 * Holds the live Selection as a QObject, exposes it to QML as variants, and sends every change
 * through apply. Each mutator copies m_state, runs the matching pure rule from the selection
 * namespace, and hands the result to apply. apply stores it, writes the stored text to local
 * storage when asked, and emits a signal for each field that differs, then changed. The
 * constructor restores from local storage. restoreFromText lays a given text over the state
 * without writing it back.
 */
#include "state/selection_state.h"

#include "state/local_storage.h"
#include "state/store_keys.h"

#include <QJsonValue>
#include <QMetaEnum>

namespace quorvel {

namespace {

std::optional<QJsonObject> objectFromVariant(const QVariant &value)
{
    // An invalid or null variant gives nothing, which clears the project or repository.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // A map variant becomes an object; lists and scalars are rejected.
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (!json.isObject())
        return std::nullopt;
    return json.toObject();
}

} // namespace

SelectionState::SelectionState(LocalStorage *storage, QObject *parent) : QObject(parent), m_storage(storage)
{
    // Only the exact text "true" turns the repository filter off at first; a storage that cannot
    // be read leaves it on.
    m_state.showAllRepos =
        readLocal(m_storage, QLatin1String(store_keys::kLegacyShowAllReposKey)) == QStringLiteral("true");
    // Runs after the legacy key, so a boolean showAllRepos in the stored selection overrides it;
    // without one, restored keeps the legacy value.
    m_state = selection::restored(m_state, readLocal(m_storage, QLatin1String(store_keys::kSelectionKey)));
}

QVariant SelectionState::selectedProjectVariant() const
{
    if (!m_state.selectedProject)
        return {};
    // Uses the same keys as the stored form produced by projectJson.
    return selection::projectJson(*m_state.selectedProject).toVariantMap();
}

QString SelectionState::selectedProjectId() const
{
    return m_state.selectedProject ? m_state.selectedProject->id : QString();
}

QVariant SelectionState::selectedRepoVariant() const
{
    if (!m_state.selectedRepo)
        return {};
    return m_state.selectedRepo->toVariantMap();
}

QVariantMap SelectionState::collapsedColumnsVariant() const
{
    QVariantMap map;
    for (auto it = m_state.collapsedColumns.cbegin(); it != m_state.collapsedColumns.cend(); ++it)
        map.insert(it.key(), *it);
    return map;
}

QString SelectionState::storedText() const
{
    return selection::storedText(m_state);
}

void SelectionState::apply(const Selection &next, bool persist)
{
    // The copy taken before assignment lets the comparisons below see the old values.
    const Selection before = m_state;
    m_state = next;
    // Written before any signal, so a handler that reads local storage sees the new text. A failed
    // write is ignored and the in-memory state still changes.
    if (persist)
        writeLocal(m_storage, QLatin1String(store_keys::kSelectionKey), storedText());
    if (before.pat != m_state.pat)
        Q_EMIT patChanged();
    if (before.selectedProject != m_state.selectedProject)
        Q_EMIT selectedProjectChanged();
    if (before.selectedRepo != m_state.selectedRepo)
        Q_EMIT selectedRepoChanged();
    if (before.activeLabels != m_state.activeLabels)
        Q_EMIT activeLabelsChanged();
    if (before.activeView != m_state.activeView)
        Q_EMIT activeViewChanged();
    if (before.showAllRepos != m_state.showAllRepos)
        Q_EMIT showAllReposChanged();
    if (before.collapsedColumns != m_state.collapsedColumns)
        Q_EMIT collapsedColumnsChanged();
    // Emitted even when no field differs, for example when setActiveView rejects a value.
    Q_EMIT changed();
}

void SelectionState::setPat(std::optional<QString> token)
{
    Selection next = m_state;
    // The token is not part of storedText, so persisting rewrites the same stored text. patChanged
    // and changed still fire.
    next.pat = std::move(token);
    apply(next, true);
}

void SelectionState::setSelectedProject(std::optional<Project> project)
{
    Selection next = m_state;
    selection::setSelectedProject(next, std::move(project));
    apply(next, true);
}

void SelectionState::setDerivedRepo(std::optional<QJsonObject> repo)
{
    Selection next = m_state;
    selection::setDerivedRepo(next, std::move(repo));
    apply(next, true);
}

void SelectionState::setSelectedProject(const QVariant &project)
{
    const std::optional<QJsonObject> object = objectFromVariant(project);
    // An object without an id clears the project, the same as a null variant.
    setSelectedProject(object ? selection::projectFromJson(*object) : std::nullopt);
}

void SelectionState::setDerivedRepo(const QVariant &repo)
{
    setDerivedRepo(objectFromVariant(repo));
}

void SelectionState::toggleLabel(const QString &name)
{
    Selection next = m_state;
    selection::toggleLabel(next, name);
    apply(next, true);
}

void SelectionState::clearLabels()
{
    Selection next = m_state;
    next.activeLabels.clear();
    apply(next, true);
}

void SelectionState::setActiveView(quorvel::views::View view)
{
    Selection next = m_state;
    // A value QML made up is not a view; every named one is.
    if (QMetaEnum::fromType<ActiveView>().valueToKey(int(view)))
        next.activeView = view;
    // Applied even when the view is rejected, so the stored text is written and changed fires.
    apply(next, true);
}

void SelectionState::setShowAllRepos(bool show)
{
    Selection next = m_state;
    next.showAllRepos = show;
    apply(next, true);
}

void SelectionState::setColumnCollapsed(const QString &projectId, const QString &laneId, bool collapsed,
                                        const QStringList &current)
{
    Selection next = m_state;
    selection::setColumnCollapsed(next, projectId, laneId, collapsed, current);
    apply(next, true);
}

void SelectionState::resetSelection()
{
    Selection next = m_state;
    selection::resetSelection(next);
    apply(next, true);
}

QStringList SelectionState::collapsedLanes(const QString &projectId, const QStringList &laneIds,
                                           const QStringList &doneLaneIds) const
{
    // Reads one legacy key per lane. It is consulted only when the board has no stored list.
    auto legacy = [this](const QString &laneId) {
        return readLocal(m_storage, store_keys::legacyColumnCollapsedKey(laneId)) == QStringLiteral("true");
    };
    return selection::collapsedLanesInEffect(m_state, projectId, laneIds, doneLaneIds, legacy);
}

void SelectionState::restoreFromText(const std::optional<QString> &text)
{
    // persist is false, so the given text is not written back into local storage.
    apply(selection::restored(m_state, text), false);
}

} // namespace quorvel
