/*
 * Drives the board screen from two cached queries for the selected project (its columns with the
 * Status field, and its items), the local change queue, the connectivity monitor and the
 * selection. Every change from these sources runs recompute. Recompute lays queued changes over
 * the cached cards, picks which screen to show, builds the lanes through buildBoardView, pushes
 * them into the lane model and fills the header. The drag controller, review strip, search help,
 * keyboard and undo history are children of this object; while the drag has a preview, that
 * preview takes the place of the board cards as the lanes' input. Refresh and card creation run as
 * coroutines.
 */
#include "ui/board/board_view_model.h"

#include "board/board_queries.h"
#include "board/board_rules.h"
#include "board/refresh_gate.h"
#include "changes/board_mutations.h"
#include "changes/change_queue.h"
#include "changes/change_rules.h"
#include "changes/sync_api.h"
#include "changes/undo_history.h"
#include "github/connectivity_monitor.h"
#include "github/errors.h"
#include "github/rate_limit.h"
#include "state/selection_state.h"
#include "ui/board/board_keyboard.h"
#include "ui/board/board_search.h"
#include "ui/board/drag_controller.h"
#include "ui/board/header_texts.h"
#include "ui/board/lane_layout.h"
#include "ui/board/review_strip.h"

#include <QDateTime>
#include <QScopedValueRollback>

namespace quorvel {

BoardViewModel::BoardViewModel(BoardViewDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_columns(m_deps.cache), m_items(m_deps.cache)
{
    // A supplied clock is kept; otherwise the wall clock in milliseconds is used.
    if (!m_deps.nowMs)
        m_deps.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_header = new HeaderTexts(m_deps.monitor ? m_deps.monitor->rateLimits() : nullptr, this);
    m_drag = new DragController(this, {m_deps.mutations, m_deps.gate, m_deps.token, m_deps.frameMs});
    m_strip = new ReviewStrip(m_deps.queue, new ReviewActions(m_deps.queue, m_deps.mutations, this), this);
    m_searchHelp = new BoardSearch(this);
    m_keyboard = new BoardKeyboard(this);
    m_undo = new UndoHistory(m_deps.queue, m_deps.mutations, this);
    // The drag preview, both queries, the selection, the queue and connectivity all lead to
    // recompute, so every one of them redraws the whole board.
    connect(m_drag, &DragController::previewChanged, this, &BoardViewModel::recompute);
    connect(&m_columns, &QueryObserver::changed, this, &BoardViewModel::recompute);
    connect(&m_items, &QueryObserver::changed, this, &BoardViewModel::recompute);
    if (m_deps.selection) {
        connect(m_deps.selection, &SelectionState::selectedProjectChanged, this,
                &BoardViewModel::boardChanged);
        connect(m_deps.selection, &SelectionState::changed, this, [this] { recompute(); });
    }
    if (m_deps.queue)
        connect(m_deps.queue, &ChangeQueue::changed, this, &BoardViewModel::recompute);
    if (m_deps.monitor)
        connect(m_deps.monitor, &ConnectivityMonitor::onlineChanged, this, &BoardViewModel::recompute);
    // Must come after all the helpers exist, because boardChanged calls into m_drag and recompute
    // feeds m_strip and m_header.
    boardChanged();
}

BoardViewModel::~BoardViewModel()
{
    // A form that still has text holds off auto-refresh, and that hold is released here.
    if (m_releaseFormHold)
        m_releaseFormHold();
}

// One auto-refresh hold covers all add-card forms: the first lane with text takes it from the
// gate, and the last lane to empty releases it. For example, A and B typing gives one hold; A
// clearing keeps it; B clearing releases it. Without a gate, no hold is taken.
void BoardViewModel::setFormHasText(const QString &laneId, bool hasText)
{
    if (hasText)
        m_formsWithText.insert(laneId);
    else
        m_formsWithText.remove(laneId);
    if (!m_formsWithText.isEmpty() && !m_releaseFormHold && m_deps.gate)
        m_releaseFormHold = m_deps.gate->holdAutoRefresh();
    else if (m_formsWithText.isEmpty() && m_releaseFormHold)
        std::exchange(m_releaseFormHold, nullptr)();
}

bool BoardViewModel::online() const
{
    // With no monitor, the board counts as online.
    return m_deps.monitor ? m_deps.monitor->isOnline() : true;
}

bool BoardViewModel::showAllRepos() const
{
    return m_deps.selection && m_deps.selection->showAllRepos();
}

void BoardViewModel::boardChanged()
{
    const QString id = m_deps.selection ? m_deps.selection->selectedProjectId() : QString();
    // The hasKey check lets a call through even when the id is unchanged, as long as the columns
    // query has no key yet, as on the first call with no project.
    if (id == m_projectId && m_columns.hasKey())
        return;
    const bool newId = id != m_projectId;
    m_projectId = id;
    // Another board: the preview, the search and the opened done lanes belong to the old one.
    m_drag->boardChanged();
    m_olderShown.clear();
    if (!m_search.isEmpty()) {
        m_search.clear();
        Q_EMIT searchTextChanged();
    }
    if (id.isEmpty()) {
        m_columns.reset();
        m_items.reset();
    } else {
        // While the flag is set, recompute returns at once, so it never sees the new board's
        // columns with the old board's items. The rollback clears the flag at the end of the
        // block, and the single recompute below does the work.
        const QScopedValueRollback holding(m_settingQueries, true);
        m_columns.setQuery(query_keys::projectColumns(id),
                           m_deps.columnsLoader ? m_deps.columnsLoader(id) : QueryLoader());
        m_items.setQuery(query_keys::projectItems(id),
                         m_deps.itemsLoader ? m_deps.itemsLoader(id) : QueryLoader(), false);
        // Items are fetched again every five minutes (5 × 60 × 1000 ms).
        m_items.setRefetchInterval(5 * 60 * 1000);
    }
    if (newId)
        Q_EMIT projectIdChanged();
    recompute();
}

void BoardViewModel::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT searchTextChanged();
    recompute();
}

CardList BoardViewModel::displayedCards() const
{
    // While the drag shows a preview, the preview's cards stand in for the board's cards.
    return m_drag->preview() ? *m_drag->preview() : m_boardCards;
}

const FieldOption *BoardViewModel::findOption(const QString &id) const
{
    // The returned pointer points into m_fields, so it is only good until the next recompute
    // replaces m_fields.
    if (!m_fields || !m_fields->statusField)
        return nullptr;
    for (const FieldOption &option : m_fields->statusField->options)
        if (option.id == id)
            return &option;
    return nullptr;
}

QString BoardViewModel::statusFieldId() const
{
    return m_fields && m_fields->statusField ? m_fields->statusField->id : QString();
}

void BoardViewModel::setScreen(Screen screen, const QString &errorMessage)
{
    if (errorMessage != m_errorMessage) {
        m_errorMessage = errorMessage;
        Q_EMIT errorMessageChanged();
    }
    if (screen != m_screen) {
        m_screen = screen;
        Q_EMIT screenChanged();
    }
}

void BoardViewModel::recompute()
{
    // Returns while boardChanged is swapping the queries; boardChanged runs it once at the end.
    if (m_settingQueries)
        return;
    const QueryState fields = m_columns.state();
    m_fields = m_columns.dataAs<ProjectColumns>();
    // The items wait for the fields: their Status values are read against the Status field.
    const bool itemsEnabled = m_fields.has_value();
    // Returning keeps this outer call from finishing with the items state it read before the
    // switch.
    if (m_items.hasKey() && m_items.isEnabled() != itemsEnabled) {
        // Its `changed` has run this again, through to the end, with the items' new state.
        m_items.setEnabled(itemsEnabled);
        return;
    }
    const QueryState items = m_items.state();
    const std::optional<CardList> cached = m_items.dataAs<CardList>();

    const ChangeList ops = m_deps.queue ? m_deps.queue->getOps() : ChangeList{};
    // Queued changes are laid over the cached cards, giving the cards to show, each card's sync
    // mark, the waiting count and the problems.
    const BoardChangeView changes =
        boardChangeView(ops, m_projectId.isEmpty() ? std::nullopt : std::optional<QString>(m_projectId),
                        cached.value_or(CardList{}));
    // The preview is dropped only when the merged cards really changed and no drag is running.
    if (changes.cards != m_boardCards) {
        m_boardCards = changes.cards;
        // New data while no drag runs: GitHub's order and lanes come back.
        if (!m_drag->dragging())
            m_drag->forgetPreview();
    }
    m_strip->show(changes.waitingCount, changes.problems,
                  m_deps.queue ? m_deps.queue->getBusyId() : std::nullopt);
    // No cached items and no error counts as loading; that includes items that are still switched
    // off while the fields load.
    const bool loading = !cached && !items.error;
    if (loading != m_itemsLoading) {
        m_itemsLoading = loading;
        Q_EMIT itemsLoadingChanged();
    }

    // Which screen.
    const bool isOnline = online();
    Screen screen = Screen::Board;
    QString errorMessage;
    // No field data and no error: Offline when offline and either not fetching or paused,
    // otherwise Loading. For example, offline with the fetch paused gives Offline; online and
    // fetching gives Loading.
    if (!fields.hasData() && !fields.error) {
        screen =
            (!isOnline && !fields.isFetching()) || (!isOnline && fields.fetchStatus == FetchStatus::Paused)
                ? Screen::Offline
                : Screen::Loading;
    } else if ((fields.error && !fields.hasData()) || (items.error && !cached)) {
        screen = Screen::Error;
        errorMessage = !fields.hasData() ? fields.errorMessage() : items.errorMessage();
    } else if (!m_fields->statusField || m_fields->statusField->options.isEmpty()) {
        screen = Screen::NoStatus;
    }
    setScreen(screen, errorMessage);
    QString refreshError;
    // A failed refresh with cached data still shown goes to the header, and only online on the
    // board screen.
    if (isOnline && screen == Screen::Board) {
        if (fields.error)
            refreshError = fields.errorMessage();
        else if (items.error)
            refreshError = items.errorMessage();
    }

    // Home repository and the card pipeline.
    m_homeRepo.reset();
    // The home repo is the selected repo's full_name; an empty name leaves none.
    if (m_deps.selection && m_deps.selection->state().selectedRepo) {
        const QString full =
            m_deps.selection->state().selectedRepo->value(QLatin1String("full_name")).toString();
        if (!full.isEmpty())
            m_homeRepo = full;
    }
    BoardViewInput input;
    input.cards = displayedCards();
    input.statusField = m_fields ? m_fields->statusField : std::nullopt;
    input.homeRepo = m_homeRepo;
    input.showAllRepos = showAllRepos();
    input.activeLabels = m_deps.selection ? m_deps.selection->activeLabels() : QStringList{};
    input.searchText = m_search;
    input.viewerLogin = viewerLogin();
    input.nowMs = m_deps.nowMs();
    // The dragged card counts for "No status" as it was when the drag started.
    const std::optional<Card> dragged = m_drag->draggedAtStart();
    input.dragged = dragged ? &*dragged : nullptr;
    const BoardView view = buildBoardView(input);
    // The repo chip is shown only when the cards come from more than one repo.
    if ((view.repoCount > 1) != m_showRepoChip) {
        m_showRepoChip = view.repoCount > 1;
        Q_EMIT showRepoChipChanged();
    }

    // Lanes in effect collapsed.
    QStringList laneIds;
    QStringList doneIds;
    for (const Lane &lane : std::as_const(view.lanes)) {
        laneIds.append(lane.column.id);
        if (lane.done)
            doneIds.append(lane.column.id);
    }
    // Collapse state lives in the selection, per project, and is given every lane id and the ids
    // of the done lanes.
    const QStringList collapsed =
        m_deps.selection ? m_deps.selection->collapsedLanes(m_projectId, laneIds, doneIds) : QStringList{};

    QList<LaneRow> rows;
    QList<CardList> laneCards;
    rows.reserve(view.lanes.size());
    laneCards.reserve(view.lanes.size());
    const bool isSearching = searching();
    int shownCards = 0;
    for (const Lane &lane : std::as_const(view.lanes)) {
        LaneRow row;
        row.column = lane.column;
        row.done = lane.done;
        row.collapsed = collapsed.contains(lane.column.id);
        row.noStatus = lane.column.id == QLatin1String(kNoStatusColumnId);
        row.searching = isSearching;
        row.olderCount = int(lane.olderCards.size());
        // Searching hides older cards whatever the toggle says. For example, a lane with 3 cards
        // and 5 older ones, toggled open, shows 8.
        row.showingOlder = m_olderShown.contains(lane.column.id) && !isSearching;
        CardList shown = lane.cards;
        if (row.showingOlder)
            shown.append(lane.olderCards);
        row.shownCount = int(shown.size());
        // The sum over all lanes becomes the header's match count while searching.
        shownCards += row.shownCount;
        rows.append(row);
        laneCards.append(shown);
    }
    m_lanes.setLanes(rows, laneCards, changes.syncStates);

    HeaderFacts facts;
    if (m_deps.selection && m_deps.selection->state().selectedProject)
        facts.boardTitle = m_deps.selection->state().selectedProject->title;
    facts.homeRepo = m_homeRepo;
    facts.showAllRepos = input.showAllRepos;
    facts.allReposCount = int(m_boardCards.size());
    // Without a home repo, "this repo" counts every card.
    facts.thisRepoCount = m_homeRepo ? int(filterByHomeRepo(m_boardCards, m_homeRepo, false).visible.size())
                                     : facts.allReposCount;
    if (isSearching)
        facts.matchCount = shownCards;
    facts.online = isOnline;
    facts.fetching = fields.isFetching() || items.isFetching();
    facts.itemsUpdatedAt = items.dataUpdatedAt;
    facts.refreshError = refreshError;
    facts.hiddenCount = view.repoFilter.hiddenCount;
    facts.hidden = view.repoFilter.hiddenByRepo;
    facts.activeLabelCount = int(input.activeLabels.size());
    m_header->show(facts);

    // The open card stays open only while the repo scope and label filter keep it.
    if (!m_openCardId.isEmpty()) {
        // Uses the repo scope and the label filter, but not the search text, so a search that
        // hides the open card leaves it open.
        const CardList filtered = filterByLabels(
            filterByHomeRepo(m_boardCards, m_homeRepo, showAllRepos()).visible, input.activeLabels);
        const bool kept = std::any_of(filtered.cbegin(), filtered.cend(),
                                      [this](const Card &c) { return c.itemId == m_openCardId; });
        if (!kept) {
            setOpenCard(QString());
            Q_EMIT cardOpened(QString());
        } else {
            // The card is kept open, and this call brings its stored title up to date.
            setOpenCard(m_openCardId); // its title may have changed
        }
    }
    // Sent at the end of every full recompute; the search help rereads the query on it.
    Q_EMIT viewChanged();
}

void BoardViewModel::toggleOlder(const QString &laneId)
{
    // remove returns false when the lane is absent, so the lane is inserted instead.
    if (!m_olderShown.remove(laneId))
        m_olderShown.insert(laneId);
    recompute();
}

void BoardViewModel::setLaneCollapsed(const QString &laneId, bool collapsed)
{
    if (!m_deps.selection || m_projectId.isEmpty())
        return;
    // The lanes collapsed as currently shown go along with the request, together with the one lane
    // and its new state.
    QStringList current;
    for (int i = 0; i < m_lanes.count(); ++i)
        if (m_lanes.row(i).collapsed)
            current.append(m_lanes.row(i).column.id);
    m_deps.selection->setColumnCollapsed(m_projectId, laneId, collapsed, current);
}

void BoardViewModel::setShowAllRepos(bool showAll)
{
    if (m_deps.selection)
        m_deps.selection->setShowAllRepos(showAll);
}

void BoardViewModel::clearLabels()
{
    if (m_deps.selection)
        m_deps.selection->clearLabels();
}

void BoardViewModel::setOpenCard(const QString &itemId)
{
    QString title;
    // Empty or unknown ids give an empty title.
    for (const Card &c : std::as_const(m_boardCards))
        if (!itemId.isEmpty() && c.itemId == itemId)
            title = c.title;
    if (itemId == m_openCardId && title == m_openCardTitle)
        return;
    m_openCardId = itemId;
    m_openCardTitle = title;
    Q_EMIT openCardChanged();
}

void BoardViewModel::openCard(const QString &itemId)
{
    // Ignores the click that ends a drag, and any click while dragging.
    if (m_drag->clickGuard() || m_drag->dragging())
        return;
    setOpenCard(itemId);
    Q_EMIT cardOpened(itemId);
}

int BoardViewModel::openCardLane() const
{
    if (m_openCardId.isEmpty())
        return -1;
    OpenCardLane lane;
    // Whether the first lane is the No status lane is handed to realignLane along with the card's
    // option index.
    lane.noStatusHasCards = m_lanes.count() > 0 && m_lanes.row(0).noStatus;
    for (const Card &c : m_boardCards) {
        // A card with no Status, or no loaded Status field, leaves optionIndex at its default.
        if (c.itemId != m_openCardId || !c.statusOptionId || !m_fields || !m_fields->statusField)
            continue;
        const auto &options = m_fields->statusField->options;
        for (int i = 0; i < options.size(); ++i)
            if (options[i].id == *c.statusOptionId)
                lane.optionIndex = i;
    }
    return realignLane(lane, 0);
}

void BoardViewModel::closeCard()
{
    if (m_openCardId.isEmpty())
        return;
    setOpenCard(QString());
    Q_EMIT cardOpened(QString());
}

void BoardViewModel::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

void BoardViewModel::refresh()
{
    // A refresh that is already running makes this one do nothing.
    if (m_refreshing)
        return;
    if (!online()) {
        // Offline: the monitor is asked to check now instead of fetching.
        if (m_deps.monitor)
            m_deps.monitor->checkNow();
        return;
    }
    runRefresh();
}

QCoro::Task<> BoardViewModel::runRefresh()
{
    // The object may be destroyed while a fetch is awaited, so each resume checks this pointer
    // first.
    QPointer<BoardViewModel> self(this);
    // The preview is discarded so that the fetched data shows in GitHub's order.
    m_drag->discardPreview();
    setRefreshing(true);
    // Columns are fetched before items, because the items' Status values are read against the
    // Status field.
    QCoro::Task<> fields = m_columns.refetch();
    co_await fields;
    if (!self)
        co_return;
    QCoro::Task<> items = m_items.refetch();
    co_await items;
    if (!self)
        co_return;
    setRefreshing(false);
}

void BoardViewModel::setAddCardError(const QString &text)
{
    if (text == m_addError)
        return;
    m_addError = text;
    Q_EMIT addCardErrorChanged();
}

void BoardViewModel::addCard(const QString &laneId, const QString &title, const QString &body)
{
    const FieldOption *option = findOption(laneId);
    // One creation at a time; the lane must be a Status option and the title must not be blank.
    // Guards that fail return silently.
    if (m_adding || !option || !m_deps.mutations || title.trimmed().isEmpty())
        return;
    CreateCardInput input;
    input.title = title.trimmed();
    // The body is sent only when it is not blank, and then trimmed.
    if (!body.trimmed().isEmpty())
        input.body = body.trimmed();
    input.statusOptionId = option->id;
    input.statusName = option->name;
    // statusField is set here, because findOption found an option in it.
    input.statusFieldId = m_fields->statusField->id;
    runCreate(laneId, input);
}

QCoro::Task<> BoardViewModel::runCreate(QString laneId, CreateCardInput input)
{
    QPointer<BoardViewModel> self(this);
    MutationContext context;
    context.token = m_deps.token ? m_deps.token() : QString();
    context.projectId = m_projectId;
    context.statusFieldId = input.statusFieldId;
    // The mutations object gets this call's token, project and Status field before the card is
    // created.
    m_deps.mutations->setContext(context);
    m_adding = true;
    Q_EMIT addingChanged();
    setAddCardError(QString());
    QString failure;
    bool ok = true;
    MutationResult made;
    try {
        QCoro::Task<MutationResult> creating = m_deps.mutations->createCard(input);
        made = co_await creating;
    } catch (...) {
        ok = false;
        // Any exception becomes a message; an empty message falls back to "Failed to add card"
        // below.
        failure = quorvel::errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    m_adding = false;
    Q_EMIT addingChanged();
    setAddCardError(ok ? QString() : (failure.isEmpty() ? tr("Failed to add card") : failure));
    if (ok) {
        // The undo history records the new card with the same input and context that created it.
        m_undo->recordNewCard(made, input, context);
        Q_EMIT cardAdded(laneId);
    }
}

} // namespace quorvel
