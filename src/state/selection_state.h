#pragma once

#include "state/selection.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace quorvel {

class LocalStorage;

// The one live selection every screen reads and binds to. The operations below are the only way
// to change it; after each one (even one that changes nothing) the kept fields are written to
// local storage under "app:selection" and changed() is emitted.
class SelectionState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString pat READ patText NOTIFY patChanged)
    Q_PROPERTY(bool hasPat READ hasPat NOTIFY patChanged)
    Q_PROPERTY(QVariant selectedProject READ selectedProjectVariant NOTIFY selectedProjectChanged)
    Q_PROPERTY(QString selectedProjectId READ selectedProjectId NOTIFY selectedProjectChanged)
    Q_PROPERTY(QVariant selectedRepo READ selectedRepoVariant NOTIFY selectedRepoChanged)
    Q_PROPERTY(QStringList activeLabels READ activeLabels NOTIFY activeLabelsChanged)
    Q_PROPERTY(quorvel::views::View activeView READ activeView NOTIFY activeViewChanged)
    Q_PROPERTY(bool showAllRepos READ showAllRepos NOTIFY showAllReposChanged)
    Q_PROPERTY(QVariantMap collapsedColumns READ collapsedColumnsVariant NOTIFY collapsedColumnsChanged)

public:
    // Restores at once from local storage (which may be null or failing: defaults are used).
    explicit SelectionState(LocalStorage *storage, QObject *parent = nullptr);

    [[nodiscard]] const Selection &state() const { return m_state; }
    [[nodiscard]] const std::optional<QString> &pat() const { return m_state.pat; }
    [[nodiscard]] QString patText() const { return m_state.pat.value_or(QString()); }
    [[nodiscard]] bool hasPat() const { return m_state.pat.has_value(); }
    [[nodiscard]] QVariant selectedProjectVariant() const;
    [[nodiscard]] QString selectedProjectId() const;
    [[nodiscard]] QVariant selectedRepoVariant() const;
    [[nodiscard]] QStringList activeLabels() const { return m_state.activeLabels; }
    [[nodiscard]] ActiveView activeView() const { return m_state.activeView; }
    [[nodiscard]] bool showAllRepos() const { return m_state.showAllRepos; }
    [[nodiscard]] QVariantMap collapsedColumnsVariant() const;
    // The stored form of the kept fields, as written to local storage.
    [[nodiscard]] QString storedText() const;

    // Operations for C++ callers.
    void setPat(std::optional<QString> token);
    void setSelectedProject(std::optional<Project> project);
    void setDerivedRepo(std::optional<QJsonObject> repo);
    // Exact overloads, so a plain record never has to choose between the optional and QVariant.
    void setSelectedProject(const Project &project) { setSelectedProject(std::optional<Project>(project)); }
    void setDerivedRepo(const QJsonObject &repo) { setDerivedRepo(std::optional<QJsonObject>(repo)); }

    // Operations for QML; a null or undefined value stands for none.
    Q_INVOKABLE void setSelectedProject(const QVariant &project);
    Q_INVOKABLE void setDerivedRepo(const QVariant &repo);
    Q_INVOKABLE void toggleLabel(const QString &name);
    Q_INVOKABLE void clearLabels();
    // The board or its stats; any other value (a number from QML) is refused and the view stays.
    Q_INVOKABLE void setActiveView(quorvel::views::View view);
    Q_INVOKABLE void setShowAllRepos(bool show);
    // `current` is the list in effect on screen, so the first toggle also keeps the board's defaults.
    Q_INVOKABLE void setColumnCollapsed(const QString &projectId, const QString &laneId, bool collapsed,
                                        const QStringList &current);
    Q_INVOKABLE void resetSelection();
    // The lanes shown collapsed: the board's stored list, else the legacy flags plus the done lanes.
    Q_INVOKABLE QStringList collapsedLanes(const QString &projectId, const QStringList &laneIds,
                                           const QStringList &doneLaneIds) const;

    // Lays a stored text over the state (the copy from "ui-state.json"); not written back until
    // the next operation.
    void restoreFromText(const std::optional<QString> &text);
Q_SIGNALS:
    void changed();
    void patChanged();
    void selectedProjectChanged();
    void selectedRepoChanged();
    void activeLabelsChanged();
    void activeViewChanged();
    void showAllReposChanged();
    void collapsedColumnsChanged();

private:
    // Replaces the state, tells binders what moved, writes the stored form when asked, then
    // says `changed`.
    void apply(const Selection &next, bool persist);

    LocalStorage *m_storage;
    Selection m_state;
};

} // namespace quorvel
