/*
 * Declares the two objects QML reads for the sidebar: a flat list model whose rows are prepared
 * elsewhere and pushed in whole through setRows, and the sidebar object that prepares them and
 * exposes everything else as properties. SidebarModel owns the list model and two query observers,
 * holds the cache, selection and format through guarded pointers, and gets its query keys and
 * loaders through SidebarQueries. Its many properties share three notify signals, flagsChanged,
 * boardsChanged and labelsChanged, so one signal makes QML reread every property bound to it.
 */
#pragma once

#include "board/query_cache.h"
#include "ui/onboarding/board_address_model.h"
#include "ui/shell/sidebar_rules.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace quorvel {

class Format;
class LocalStorage;
class SelectionState;

// The board rows of the sidebar.
class SidebarBoardsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the sidebar")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // Roles start after Qt::UserRole so they cannot clash with Qt's own roles; each has a QML name
    // in roleNames.
    enum Role {
        ProjectIdRole = Qt::UserRole + 1,
        TitleRole,
        NumberRole,
        RepoLineRole,
        HasRepoRole,
        OfflineLineRole,
        SavedOfflineRole,
        ToolTipRole,
        CurrentRole,
        GroupTitleRole,
    };
    // A fully prepared row that data() only reads; the defaulted equality compares every field and
    // lets setRows skip unchanged lists.
    struct Row {
        SidebarEntry entry;
        QString groupTitle; // the owner's login above the first board of each owner's group
        QString repoLine;
        // Empty while online; filled only when offline.
        QString offlineLine;
        // True when the board's items entry in the cache has a load time.
        bool savedOffline = false;
        QString toolTip;
        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    // The same number as rowCount(), exposed as a property for QML.
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    // Takes a complete list: an identical list changes nothing, the same boards in the same order
    // update in place, and anything else resets the model.
    void setRows(QList<Row> rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

// Where the sidebar's queries come from: the keys for the current token and their loaders.
struct SidebarQueries {
    // Any of these may be empty; the sidebar checks each before calling it and treats an empty one
    // as nothing to watch.
    std::function<QueryKey()> boardsKey;
    std::function<QueryLoader()> boardsLoader;
    std::function<QueryKey(const QString &repoFullName)> labelsKey;
    std::function<QueryLoader(const QString &repoFullName)> labelsLoader;
    // The items entry of a board, read for when it was last loaded.
    std::function<QueryKey(const QString &projectId)> itemsKey;
};

// Everything the sidebar shows: the Boards section with its filter and messages, the Labels
// section, and the stored flags of both and of the rail.
class SidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(quorvel::SidebarBoardsModel *boards READ boards CONSTANT)
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY flagsChanged)
    Q_PROPERTY(bool boardsOpen READ boardsOpen NOTIFY flagsChanged)
    Q_PROPERTY(bool boardsToggleEnabled READ boardsToggleEnabled NOTIFY boardsChanged)
    Q_PROPERTY(bool boardsLoaded READ boardsLoaded NOTIFY boardsChanged)
    Q_PROPERTY(int boardCount READ boardCount NOTIFY boardsChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY boardsChanged)
    Q_PROPERTY(bool showFilter READ showFilter NOTIFY boardsChanged)
    Q_PROPERTY(bool showPlaceholders READ showPlaceholders NOTIFY boardsChanged)
    Q_PROPERTY(QString boardsMessage READ boardsMessageText NOTIFY boardsChanged)
    Q_PROPERTY(bool online READ online WRITE setOnline NOTIFY boardsChanged)
    Q_PROPERTY(bool labelsVisible READ labelsVisible NOTIFY labelsChanged)
    Q_PROPERTY(bool labelsExpanded READ labelsExpanded NOTIFY flagsChanged)
    Q_PROPERTY(bool labelsLoading READ labelsLoading NOTIFY labelsChanged)
    Q_PROPERTY(bool labelsLoaded READ labelsLoaded NOTIFY labelsChanged)
    Q_PROPERTY(int activeLabelCount READ activeLabelCount NOTIFY labelsChanged)
    Q_PROPERTY(int repoLabelCount READ repoLabelCount NOTIFY labelsChanged)
    // The label chips, each a sidebarLabel.
    Q_PROPERTY(QVariantList activeLabels READ activeLabelsList NOTIFY labelsChanged)
    Q_PROPERTY(QVariantList otherLabels READ otherLabelsList NOTIFY labelsChanged)
    // Organisations that refuse the token, one line each, every one a refusedOwner.
    Q_PROPERTY(QVariantList refusedOwners READ refusedOwners NOTIFY boardsChanged)
    Q_PROPERTY(quorvel::BoardAddressModel *boardAddress READ boardAddress CONSTANT)

public:
    // cache, selection and format may be null. The constructor reads the stored flags and calls
    // reload, so the first state is built before it returns.
    SidebarModel(QueryCache *cache, SelectionState *selection, LocalStorage *storage, SidebarQueries queries,
                 Format *format, QObject *parent = nullptr);
    ~SidebarModel() override;

    [[nodiscard]] SidebarBoardsModel *boards() const { return m_boards; }
    [[nodiscard]] bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    [[nodiscard]] bool boardsOpen() const;
    [[nodiscard]] bool boardsToggleEnabled() const;
    [[nodiscard]] bool boardsLoaded() const { return m_list.has_value(); }
    // Counts every board of the loaded list, before the open board is moved or any filter applies;
    // -1 until the list loads.
    [[nodiscard]] int boardCount() const { return m_list ? int(m_list->boards.size()) : -1; }
    [[nodiscard]] QString filterText() const { return m_filter; }
    void setFilterText(const QString &text);
    [[nodiscard]] bool showFilter() const;
    [[nodiscard]] bool showPlaceholders() const
    {
        // Placeholder rows stand in for the Loading message, which has no text.
        return boardsOpen() && m_message == BoardsMessage::Loading;
    }
    [[nodiscard]] QString boardsMessageText() const
    {
        // Empty while the section is closed, whatever the message.
        return boardsOpen() ? quorvel::boardsMessageText(m_message) : QString();
    }
    [[nodiscard]] bool online() const { return m_online; }
    void setOnline(bool online);

    [[nodiscard]] bool labelsVisible() const;
    [[nodiscard]] bool labelsExpanded() const { return m_labelsExpanded; }
    [[nodiscard]] bool labelsLoading() const { return m_labelsLoading; }
    [[nodiscard]] bool labelsLoaded() const { return m_labelsLoaded; }
    [[nodiscard]] int activeLabelCount() const;
    [[nodiscard]] int repoLabelCount() const { return int(m_repoLabels.size()); }
    [[nodiscard]] QVariantList activeLabelsList() const;
    [[nodiscard]] QVariantList otherLabelsList() const;
    [[nodiscard]] QVariantList refusedOwners() const;
    // The property is CONSTANT, so QML is never told of a change; the address model must be set
    // before QML first reads it.
    [[nodiscard]] BoardAddressModel *boardAddress() const { return m_boardAddress; }
    // The address field of the Boards section; set once by the program.
    void setBoardAddress(BoardAddressModel *model) { m_boardAddress = model; }

    // Chooses a board by its row's project id; the open one is left as it is.
    Q_INVOKABLE void chooseBoard(const QString &projectId);
    Q_INVOKABLE void toggleBoardsOpen();
    Q_INVOKABLE void toggleLabelsExpanded();
    Q_INVOKABLE void toggleLabel(const QString &name);
    Q_INVOKABLE void clearLabels();
    // The token changed: watch the new token's queries.
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void flagsChanged();
    void boardsChanged();
    void labelsChanged();

private:
    void rebuildBoards();
    void rebuildLabels();
    void watchLabels();
    [[nodiscard]] std::optional<QString> selectedRepoFullName() const;

    // These pointers become null if their object is destroyed, and the code tests them before each
    // use.
    QPointer<QueryCache> m_cache;
    QPointer<SelectionState> m_selection;
    LocalStorage *m_storage;
    SidebarQueries m_queries;
    QPointer<Format> m_format;
    SidebarBoardsModel *m_boards;
    QueryObserver *m_boardsObserver;
    QueryObserver *m_labelsObserver;
    // The repository the labels observer watches; empty when none, and compared in watchLabels so
    // the same query is not restarted.
    QString m_labelsRepo;

    std::optional<BoardList> m_list;
    BoardAddressModel *m_boardAddress = nullptr;
    // The message from the last rebuildBoards; the getters show it only while the section is open.
    BoardsMessage m_message = BoardsMessage::None;
    // All entries before filtering or folding, with the open board first; chooseBoard looks ids up
    // here.
    QList<SidebarEntry> m_entries;
    // Kept as typed; trimming happens only when filtering.
    QString m_filter;
    bool m_online = true;
    bool m_collapsed = false;
    // The stored choice; boardsOpen() ignores it while no project is selected.
    bool m_boardsOpenFlag = true;
    bool m_labelsExpanded = false;
    QList<SidebarLabel> m_repoLabels;
    bool m_labelsLoading = false;
    bool m_labelsLoaded = false;
};

} // namespace quorvel
