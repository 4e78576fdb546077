#pragma once

#include "board/board_rules.h"
#include "board/query_cache.h"
#include "changes/board_mutations.h"
#include "ui/board/board_models.h"
#include "ui/board/drag_controller.h"
#include "ui/board/header_texts.h"
#include "ui/board/review_strip.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace quorvel {

class BoardMutations;
class ChangeQueue;
class ConnectivityMonitor;
class BoardKeyboard;
class BoardSearch;
class UndoHistory;
class RefreshGate;
class SelectionState;

// What the board view works over; everything but the cache and the selection may be absent.
struct BoardViewDeps {
    QueryCache *cache = nullptr;
    SelectionState *selection = nullptr;
    ChangeQueue *queue = nullptr;
    ConnectivityMonitor *monitor = nullptr;
    RefreshGate *gate = nullptr;
    BoardMutations *mutations = nullptr;
    std::function<QString()> token;
    std::function<QueryLoader(QString projectId)> columnsLoader;
    std::function<QueryLoader(QString projectId)> itemsLoader;
    std::function<qint64()> nowMs;        // the wall clock, for the 14-day split and "Updated" ages
    std::function<QString()> viewerLogin; // who "@me" is in the search
    int frameMs = 16;                     // drag-over updates are coalesced to one per frame
};

// The open board as the board view shows it: the screen to show, the lanes and their cards after
// the card pipeline, the search, the open card and the add-card form. Its parts have objects of
// their own: the header's texts, the drag and drop, the review strip, the keyboard and undo.
class BoardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the interface")
    Q_PROPERTY(quorvel::BoardViewModel::Screen screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString projectId READ projectId NOTIFY projectIdChanged)
    Q_PROPERTY(quorvel::LaneListModel *lanes READ lanes CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchTextChanged)
    Q_PROPERTY(bool showRepoChip READ showRepoChip NOTIFY showRepoChipChanged)
    Q_PROPERTY(bool itemsLoading READ itemsLoading NOTIFY itemsLoadingChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QString openCardId READ openCardId NOTIFY openCardChanged)
    // The floating detail panel of touch platforms is a dialog named after the card.
    Q_PROPERTY(QString openCardTitle READ openCardTitle NOTIFY openCardChanged)
    Q_PROPERTY(bool adding READ adding NOTIFY addingChanged)
    Q_PROPERTY(QString addCardError READ addCardError WRITE setAddCardError NOTIFY addCardErrorChanged)
    // The header's texts: title, counts, the sync and rate-limit lines, what the filters hide.
    Q_PROPERTY(quorvel::HeaderTexts *header READ header CONSTANT)
    // Dragging cards and putting them down, with the send of where they went.
    Q_PROPERTY(quorvel::DragController *drag READ drag CONSTANT)
    // What has not reached GitHub yet, with the review actions shared with the card panel.
    Q_PROPERTY(quorvel::ReviewStrip *reviewStrip READ reviewStrip CONSTANT)
    // The search field's completions and what it did not understand.
    Q_PROPERTY(quorvel::BoardSearch *search READ search CONSTANT)
    Q_MOC_INCLUDE("ui/board/board_search.h")
    // The cards from the keyboard: focus, move mode, the "Move to…" menu, announcements.
    Q_PROPERTY(quorvel::BoardKeyboard *keyboard READ keyboard CONSTANT)
    Q_MOC_INCLUDE("ui/board/board_keyboard.h")
    // Ctrl+Z and Ctrl+Shift+Z, and the notice that offers them after each action.
    Q_PROPERTY(quorvel::UndoHistory *undo READ undo CONSTANT)
    Q_MOC_INCLUDE("changes/undo_history.h")

public:
    // What shows instead of the lanes until there is a board to show.
    enum class Screen { Loading, Offline, Error, NoStatus, Board };
    Q_ENUM(Screen)

    explicit BoardViewModel(BoardViewDeps deps, QObject *parent = nullptr);
    ~BoardViewModel() override;

    [[nodiscard]] Screen screen() const { return m_screen; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] QString homeRepo() const { return m_homeRepo.value_or(QString()); }
    [[nodiscard]] QString projectId() const { return m_projectId; }
    [[nodiscard]] LaneListModel *lanes() { return &m_lanes; }
    [[nodiscard]] QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    [[nodiscard]] bool searching() const { return !m_search.trimmed().isEmpty(); }
    [[nodiscard]] HeaderTexts *header() const { return m_header; }
    [[nodiscard]] DragController *drag() const { return m_drag; }
    [[nodiscard]] ReviewStrip *reviewStrip() const { return m_strip; }
    [[nodiscard]] BoardSearch *search() const { return m_searchHelp; }
    [[nodiscard]] BoardKeyboard *keyboard() const { return m_keyboard; }
    [[nodiscard]] UndoHistory *undo() const { return m_undo; }
    [[nodiscard]] QString viewerLogin() const
    {
        return m_deps.viewerLogin ? m_deps.viewerLogin() : QString();
    }
    [[nodiscard]] bool showRepoChip() const { return m_showRepoChip; }
    [[nodiscard]] bool itemsLoading() const { return m_itemsLoading; }
    [[nodiscard]] bool online() const;
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] bool showAllRepos() const;
    [[nodiscard]] QString openCardId() const { return m_openCardId; }
    [[nodiscard]] QString openCardTitle() const { return m_openCardTitle; }
    // The lane index the open card sits in (the No status lane, or its option's lane), -1 with no
    // card open: the lanes row returns to it when the layout changes.
    Q_INVOKABLE int openCardLane() const;
    [[nodiscard]] bool adding() const { return m_adding; }
    [[nodiscard]] QString addCardError() const { return m_addError; }
    void setAddCardError(const QString &text);
    // The add-card form: a draft titled `title` in the lane `laneId` (queued while offline).
    Q_INVOKABLE void addCard(const QString &laneId, const QString &title, const QString &body);

    // The cached cards with pending changes laid over them.
    [[nodiscard]] const CardList &boardCards() const { return m_boardCards; }
    // The cards on screen (the drag's preview while there is one); for tests and the detail panel.
    [[nodiscard]] CardList displayedCards() const;
    // The Status option `id` of this board, and the Status field's id (empty: none yet).
    [[nodiscard]] const FieldOption *findOption(const QString &id) const;
    [[nodiscard]] QString statusFieldId() const;

    // The refresh button and every "Retry".
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void toggleOlder(const QString &laneId);
    Q_INVOKABLE void setLaneCollapsed(const QString &laneId, bool collapsed);
    Q_INVOKABLE void setShowAllRepos(bool showAll);
    Q_INVOKABLE void clearLabels();
    // An add-card form holds automatic refresh while its title or description holds text, so a
    // periodic refresh does not disturb the lane it is typed into.
    Q_INVOKABLE void setFormHasText(const QString &laneId, bool hasText);
    // A card was clicked (or Enter/Space): opens it unless a drag just ended.
    Q_INVOKABLE void openCard(const QString &itemId);
    Q_INVOKABLE void closeCard();

Q_SIGNALS:
    void screenChanged();
    void errorMessageChanged();
    void projectIdChanged();
    void searchTextChanged();
    void showRepoChipChanged();
    void itemsLoadingChanged();
    void refreshingChanged();
    void openCardChanged();
    void addingChanged();
    void addCardErrorChanged();
    // The lanes and cards shown were made again (new data, a filter, the drag's preview).
    void viewChanged();
    // The card detail panel shows this card (empty: closes).
    void cardOpened(const QString &itemId);
    void cardAdded(const QString &laneId);

private:
    void boardChanged();
    void recompute();
    void setScreen(Screen screen, const QString &errorMessage);
    void setOpenCard(const QString &itemId);
    void setRefreshing(bool refreshing);
    QCoro::Task<> runRefresh();
    QCoro::Task<> runCreate(QString laneId, CreateCardInput input);

    BoardViewDeps m_deps;
    QueryObserver m_columns;
    QueryObserver m_items;
    LaneListModel m_lanes;
    QString m_projectId;
    QString m_search;
    HeaderTexts *m_header = nullptr;
    DragController *m_drag = nullptr;
    ReviewStrip *m_strip = nullptr;
    BoardSearch *m_searchHelp = nullptr;
    BoardKeyboard *m_keyboard = nullptr;
    UndoHistory *m_undo = nullptr;
    QSet<QString> m_olderShown;
    std::optional<ProjectColumns> m_fields;
    std::optional<QString> m_homeRepo;
    CardList m_boardCards; // the cached cards with pending changes laid over them
    Screen m_screen = Screen::Loading;
    QString m_errorMessage;
    QString m_openCardId;
    QString m_openCardTitle;
    bool m_showRepoChip = false;
    bool m_itemsLoading = true;
    bool m_refreshing = false;
    QSet<QString> m_formsWithText;
    std::function<void()> m_releaseFormHold;
    bool m_adding = false;
    // While a board's queries are set: they announce themselves one by one, the lanes are worked
    // out once at the end.
    bool m_settingQueries = false;
    QString m_addError;
};

} // namespace quorvel
