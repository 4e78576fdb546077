#pragma once

#include "board/board_rules.h"
#include "board/query_cache.h"
#include "changes/board_mutations.h"
#include "ui/board/board_models.h"
#include "ui/board/drop_target.h"
#include "ui/review/review_actions.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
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
// the card pipeline, the header's and strips' texts, and the drag state with its drop rules.
class BoardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the interface")
    Q_PROPERTY(QString screen READ screen NOTIFY viewChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY viewChanged)
    Q_PROPERTY(QString boardTitle READ boardTitle NOTIFY viewChanged)
    Q_PROPERTY(QString homeRepo READ homeRepo NOTIFY viewChanged)
    Q_PROPERTY(QString projectId READ projectId NOTIFY viewChanged)
    Q_PROPERTY(quorvel::LaneListModel *lanes READ lanes CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY viewChanged)
    Q_PROPERTY(QString matchCountText READ matchCountText NOTIFY viewChanged)
    Q_PROPERTY(bool showRepoChip READ showRepoChip NOTIFY viewChanged)
    Q_PROPERTY(bool itemsLoading READ itemsLoading NOTIFY viewChanged)
    Q_PROPERTY(bool online READ online NOTIFY viewChanged)
    // "Waiting for GitHub's rate limit — resumes at 14:05" while replay waits for a limit; else empty.
    Q_PROPERTY(QString rateLimitText READ rateLimitText NOTIFY rateLimitChanged)
    // The change queue, for the state of its file.
    Q_PROPERTY(quorvel::ChangeQueue *queue READ queue CONSTANT)
    Q_MOC_INCLUDE("changes/change_queue.h")
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY viewChanged)
    Q_PROPERTY(bool fetching READ fetching NOTIFY viewChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY viewChanged)
    Q_PROPERTY(bool moveFailed READ moveFailed NOTIFY viewChanged)
    Q_PROPERTY(qint64 itemsUpdatedAt READ itemsUpdatedAt NOTIFY viewChanged)
    Q_PROPERTY(int waitingCount READ waitingCount NOTIFY viewChanged)
    Q_PROPERTY(int problemCount READ problemCount NOTIFY viewChanged)
    // The Changes of this board that could not sync, for the board's review strip.
    Q_PROPERTY(QVariantList problems READ problems NOTIFY viewChanged)
    Q_PROPERTY(quorvel::ReviewActions *review READ review CONSTANT)
    Q_PROPERTY(QString refreshErrorText READ refreshErrorText NOTIFY viewChanged)
    Q_PROPERTY(QString refreshErrorToolTip READ refreshErrorToolTip NOTIFY viewChanged)
    Q_PROPERTY(bool hasHomeRepo READ hasHomeRepo NOTIFY viewChanged)
    Q_PROPERTY(bool showAllRepos READ showAllRepos NOTIFY viewChanged)
    Q_PROPERTY(int thisRepoCount READ thisRepoCount NOTIFY viewChanged)
    Q_PROPERTY(int allReposCount READ allReposCount NOTIFY viewChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY viewChanged)
    Q_PROPERTY(QString hiddenText READ hiddenText NOTIFY viewChanged)
    Q_PROPERTY(QString hiddenBreakdown READ hiddenBreakdown NOTIFY viewChanged)
    Q_PROPERTY(QString hiddenToolTip READ hiddenToolTip NOTIFY viewChanged)
    Q_PROPERTY(int activeLabelCount READ activeLabelCount NOTIFY viewChanged)
    Q_PROPERTY(QString openCardId READ openCardId NOTIFY viewChanged)
    // The floating detail panel of touch platforms is a dialog named after the card.
    Q_PROPERTY(QString openCardTitle READ openCardTitle NOTIFY viewChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragChanged)
    Q_PROPERTY(QString draggedId READ draggedId NOTIFY dragChanged)
    Q_PROPERTY(QString overLaneId READ overLaneId NOTIFY dragChanged)
    Q_PROPERTY(bool clickGuard READ clickGuard NOTIFY dragChanged)
    Q_PROPERTY(bool adding READ adding NOTIFY addChanged)
    Q_PROPERTY(QString addCardError READ addCardError WRITE setAddCardError NOTIFY addChanged)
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
    explicit BoardViewModel(BoardViewDeps deps, QObject *parent = nullptr);
    ~BoardViewModel() override;

    [[nodiscard]] QString screen() const { return m_screen; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] QString boardTitle() const;
    [[nodiscard]] QString homeRepo() const { return m_homeRepo.value_or(QString()); }
    [[nodiscard]] QString projectId() const { return m_projectId; }
    [[nodiscard]] LaneListModel *lanes() { return &m_lanes; }
    [[nodiscard]] QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    [[nodiscard]] bool searching() const { return !m_search.trimmed().isEmpty(); }
    [[nodiscard]] BoardSearch *search() const { return m_searchHelp; }
    [[nodiscard]] BoardKeyboard *keyboard() const { return m_keyboard; }
    [[nodiscard]] UndoHistory *undo() const { return m_undo; }
    [[nodiscard]] QString viewerLogin() const
    {
        return m_deps.viewerLogin ? m_deps.viewerLogin() : QString();
    }
    [[nodiscard]] QString matchCountText() const;
    [[nodiscard]] bool showRepoChip() const { return m_view.repoCount > 1; }
    [[nodiscard]] bool itemsLoading() const { return m_itemsLoading; }
    [[nodiscard]] bool online() const;
    [[nodiscard]] QString rateLimitText() const;
    [[nodiscard]] ChangeQueue *queue() const;
    [[nodiscard]] QString notice() const { return m_notice; }
    // Something to say on the board until dismissed or replaced (an edit from a card panel that
    // has since closed).
    void showNotice(const QString &text);
    Q_INVOKABLE void dismissNotice();
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] bool fetching() const { return m_fetching; }
    [[nodiscard]] bool saving() const { return m_saving > 0; }
    [[nodiscard]] bool moveFailed() const { return m_moveFailed; }
    [[nodiscard]] qint64 itemsUpdatedAt() const { return m_itemsUpdatedAt; }
    [[nodiscard]] int waitingCount() const { return m_waitingCount; }
    [[nodiscard]] int problemCount() const { return m_problemCount; }
    [[nodiscard]] QVariantList problems() const { return m_problems; }
    [[nodiscard]] QString refreshErrorText() const;
    [[nodiscard]] QString refreshErrorToolTip() const { return m_refreshError; }
    [[nodiscard]] bool hasHomeRepo() const { return m_homeRepo.has_value(); }
    [[nodiscard]] bool showAllRepos() const;
    [[nodiscard]] int thisRepoCount() const { return m_thisRepoCount; }
    [[nodiscard]] int allReposCount() const { return m_allReposCount; }
    [[nodiscard]] int hiddenCount() const { return m_view.repoFilter.hiddenCount; }
    [[nodiscard]] QString hiddenText() const;
    [[nodiscard]] QString hiddenBreakdown() const;
    [[nodiscard]] QString hiddenToolTip() const;
    [[nodiscard]] int activeLabelCount() const;
    [[nodiscard]] QString openCardId() const { return m_openCardId; }
    [[nodiscard]] QString openCardTitle() const;
    // The lane index the open card sits in (the No status lane, or its option's lane), -1 with no
    // card open: the lanes row returns to it when the layout changes.
    Q_INVOKABLE int openCardLane() const;
    [[nodiscard]] bool dragging() const { return m_dragging; }
    [[nodiscard]] QString draggedId() const { return m_draggedId; }
    [[nodiscard]] QString overLaneId() const { return m_overLaneId; }
    [[nodiscard]] bool clickGuard() const { return m_clickGuard; }
    [[nodiscard]] bool adding() const { return m_adding; }
    [[nodiscard]] QString addCardError() const { return m_addError; }
    void setAddCardError(const QString &text);
    // The add-card form: a draft titled `title` in the lane `laneId` (queued while offline).
    Q_INVOKABLE void addCard(const QString &laneId, const QString &title, const QString &body);

    // The cards on screen (the preview while there is one); for tests and the detail panel.
    [[nodiscard]] CardList displayedCards() const;
    [[nodiscard]] bool hasPreview() const { return m_preview.has_value(); }

    // The refresh button and every "Retry".
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void toggleOlder(const QString &laneId);
    Q_INVOKABLE void setLaneCollapsed(const QString &laneId, bool collapsed);
    Q_INVOKABLE void setShowAllRepos(bool showAll);
    Q_INVOKABLE void clearLabels();
    // A card was clicked (or Enter/Space): opens it unless a drag just ended.
    // The review actions on one Change, shared with the card panel.
    [[nodiscard]] ReviewActions *review() const { return m_review; }
    // An add-card form holds automatic refresh while its title or description holds text, so a
    // periodic refresh does not disturb the lane it is typed into.
    Q_INVOKABLE void setFormHasText(const QString &laneId, bool hasText);
    Q_INVOKABLE void openCard(const QString &itemId);
    Q_INVOKABLE void closeCard();

    // Drag and drop. The view reports each pointer move with the targets it can see; the model
    // picks the target and rearranges the preview.
    Q_INVOKABLE void startDrag(const QString &itemId);
    // `targets`: list of {kind: "lane"|"card", id, x, y, width, height} in one coordinate space.
    Q_INVOKABLE void dragMove(const QVariantList &targets, const QRectF &dragged, qreal pointerX);
    Q_INVOKABLE void drop();
    // Sends where a card was put: its lane (a move when that changes) and, when `afterId` is given,
    // its place in the board's order right after that card (empty: first). A drop ends here, and
    // so does any other way of putting a card somewhere.
    void placeCard(const QString &itemId, const QString &optionId, std::optional<QString> afterId);
    Q_INVOKABLE void cancelDrag();

    // The pure steps, usable without rectangles.
    void dragOver(std::optional<DropTarget> target);
    // During a drag, puts the dragged card where `targetId` is in the preview, as a drop on that
    // card inside its own lane does (a keyboard move shows the new place at once).
    void reorderPreview(const QString &targetId);

Q_SIGNALS:
    void rateLimitChanged();
    void viewChanged();
    void noticeChanged();
    void searchTextChanged();
    void dragChanged();
    // The card detail panel shows this card (empty: closes).
    void cardOpened(const QString &itemId);
    // A move settled: sent, queued or failed (tests, screen readers).
    void moveSettled(bool ok);
    void addChanged();
    void cardAdded(const QString &laneId);

private:
    void boardChanged();
    void recompute();
    void applyDragOver(const DropTarget &target);
    [[nodiscard]] std::optional<QString> targetOption(const DropTarget &target) const;
    [[nodiscard]] const FieldOption *findOption(const QString &id) const;
    void endDrag();
    void releaseClickGuardLater();
    void discardPreview();
    bool placeInPreview(const QString &draggedId, const QString &targetId);
    QCoro::Task<> runRefresh();
    QCoro::Task<> runCreate(QString laneId, CreateCardInput input);
    QCoro::Task<> runMove(QString itemId, QString optionId, QString optionName,
                          std::optional<QString> afterId = std::nullopt);
    // The card before `itemId` in its lane of the drag's preview, or empty when it is the first.
    [[nodiscard]] QString previewPredecessor(const QString &itemId, const QString &optionId) const;

    BoardViewDeps m_deps;
    QueryObserver m_columns;
    QueryObserver m_items;
    LaneListModel m_lanes;
    QString m_projectId;
    QString m_search;
    BoardSearch *m_searchHelp = nullptr;
    BoardKeyboard *m_keyboard = nullptr;
    ReviewActions *m_review = nullptr;
    UndoHistory *m_undo = nullptr;
    QSet<QString> m_olderShown;
    std::optional<ProjectColumns> m_fields;
    std::optional<QString> m_homeRepo;
    CardList m_boardCards; // the cached cards with pending changes laid over them
    BoardView m_view;
    QString m_screen = QStringLiteral("loading");
    QString m_errorMessage;
    QString m_refreshError;
    QString m_openCardId;
    bool m_itemsLoading = true;
    bool m_refreshing = false;
    bool m_fetching = false;
    int m_saving = 0;
    bool m_moveFailed = false;
    qint64 m_itemsUpdatedAt = 0;
    int m_waitingCount = 0;
    QString m_notice;
    int m_problemCount = 0;
    QVariantList m_problems;
    int m_thisRepoCount = 0;
    int m_allReposCount = 0;
    quint64 m_generation = 0;

    // Drag state.
    std::optional<CardList> m_preview;
    CardList m_dragStartList;
    QString m_draggedId;
    bool m_dragging = false;
    bool m_clickGuard = false;
    std::optional<DropTarget> m_target;
    QString m_overLaneId;
    std::optional<DropTarget> m_pendingOver;
    QTimer m_frame;
    std::function<void()> m_releaseHold;
    QSet<QString> m_formsWithText;
    std::function<void()> m_releaseFormHold;
    bool m_adding = false;
    QString m_addError;
};

} // namespace quorvel
