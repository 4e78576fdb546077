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
#include "ui/board/lane_layout.h"

#include <QDateTime>

namespace quorvel {

namespace {

QString repoName(const QString &fullName)
{
    return fullName.mid(fullName.indexOf(QLatin1Char('/')) + 1);
}

QString plural(int n, const QString &one, const QString &many)
{
    return n == 1 ? one : many.arg(n);
}

} // namespace

BoardViewModel::BoardViewModel(BoardViewDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_columns(m_deps.cache), m_items(m_deps.cache)
{
    if (!m_deps.nowMs)
        m_deps.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_searchHelp = new BoardSearch(this);
    m_keyboard = new BoardKeyboard(this);
    m_review = new ReviewActions(m_deps.queue, m_deps.mutations, this);
    m_undo = new UndoHistory(m_deps.queue, m_deps.mutations, this);
    m_frame.setSingleShot(true);
    m_frame.setInterval(m_deps.frameMs);
    connect(&m_frame, &QTimer::timeout, this, [this] {
        if (auto pending = std::exchange(m_pendingOver, std::nullopt); pending && m_dragging)
            dragOver(pending);
    });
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
    if (m_deps.monitor)
        connect(m_deps.monitor->rateLimits(), &RateLimits::waitingChanged, this,
                &BoardViewModel::rateLimitChanged);
    boardChanged();
}

BoardViewModel::~BoardViewModel()
{
    if (m_releaseHold)
        m_releaseHold();
    if (m_releaseFormHold)
        m_releaseFormHold();
}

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

QString BoardViewModel::boardTitle() const
{
    if (!m_deps.selection || !m_deps.selection->state().selectedProject)
        return {};
    return m_deps.selection->state().selectedProject->title;
}

QString BoardViewModel::rateLimitText() const
{
    const RateLimits *limits = m_deps.monitor ? m_deps.monitor->rateLimits() : nullptr;
    if (!limits || !limits->isWaiting())
        return {};
    const QTime at = QDateTime::fromMSecsSinceEpoch(limits->resumeAt()).time();
    return QStringLiteral("Waiting for GitHub's rate limit — resumes at %1")
        .arg(at.toString(QStringLiteral("HH:mm")));
}

bool BoardViewModel::online() const
{
    return m_deps.monitor ? m_deps.monitor->isOnline() : true;
}

ChangeQueue *BoardViewModel::queue() const
{
    return m_deps.queue;
}

void BoardViewModel::showNotice(const QString &text)
{
    if (text == m_notice)
        return;
    m_notice = text;
    Q_EMIT noticeChanged();
}

void BoardViewModel::dismissNotice()
{
    showNotice(QString());
}

bool BoardViewModel::showAllRepos() const
{
    return m_deps.selection && m_deps.selection->showAllRepos();
}

int BoardViewModel::activeLabelCount() const
{
    return m_deps.selection ? int(m_deps.selection->activeLabels().size()) : 0;
}

void BoardViewModel::boardChanged()
{
    const QString id = m_deps.selection ? m_deps.selection->selectedProjectId() : QString();
    if (id == m_projectId && m_columns.hasKey())
        return;
    ++m_generation;
    m_projectId = id;
    // Another board: the preview, the search and the opened done lanes belong to the old one.
    m_preview.reset();
    m_olderShown.clear();
    m_moveFailed = false;
    if (!m_search.isEmpty()) {
        m_search.clear();
        Q_EMIT searchTextChanged();
    }
    if (id.isEmpty()) {
        m_columns.reset();
        m_items.reset();
    } else {
        m_columns.setQuery(query_keys::projectColumns(id),
                           m_deps.columnsLoader ? m_deps.columnsLoader(id) : QueryLoader());
        m_items.setQuery(query_keys::projectItems(id),
                         m_deps.itemsLoader ? m_deps.itemsLoader(id) : QueryLoader(), false);
        m_items.setRefetchInterval(5 * 60 * 1000);
    }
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
    return m_preview ? *m_preview : m_boardCards;
}

void BoardViewModel::recompute()
{
    const QueryState fields = m_columns.state();
    const QueryState items = m_items.state();
    m_fields = m_columns.dataAs<ProjectColumns>();
    // The items wait for the fields: their Status values are read against the Status field.
    const bool itemsEnabled = m_fields.has_value();
    if (m_items.hasKey() && m_items.isEnabled() != itemsEnabled)
        m_items.setEnabled(itemsEnabled); // re-enters recompute() through `changed`
    const std::optional<CardList> cached = m_items.dataAs<CardList>();

    const ChangeList ops = m_deps.queue ? m_deps.queue->getOps() : ChangeList{};
    const BoardChangeView changes =
        boardChangeView(ops, m_projectId.isEmpty() ? std::nullopt : std::optional<QString>(m_projectId),
                        cached.value_or(CardList{}));
    if (changes.cards != m_boardCards) {
        m_boardCards = changes.cards;
        // New data while no drag runs: GitHub's order and lanes come back.
        if (!m_dragging)
            m_preview.reset();
    }
    m_waitingCount = changes.waitingCount;
    m_problemCount = int(changes.problems.size());
    m_problems.clear();
    const std::optional<QString> busyId = m_deps.queue ? m_deps.queue->getBusyId() : std::nullopt;
    for (const Change &change : changes.problems) {
        const bool busy = busyId && *busyId == change.id;
        m_problems << QVariantMap{
            {QStringLiteral("id"), change.id},
            {QStringLiteral("kind"), changeKindName(change.kind)},
            {QStringLiteral("text"), describeChange(change)},
            {QStringLiteral("cardTitle"), change.cardTitle},
            {QStringLiteral("state"), changeStateName(change.state)},
            {QStringLiteral("pending"), change.isPending()},
            {QStringLiteral("actions"), busy ? QStringLiteral("busy") : changeStateName(change.state)},
            {QStringLiteral("message"), change.message.value_or(QString())},
            {QStringLiteral("body"), change.body}};
    }
    m_itemsUpdatedAt = items.dataUpdatedAt;
    m_fetching = fields.isFetching() || items.isFetching();
    m_itemsLoading = !cached && !items.error;

    // Which screen.
    m_errorMessage.clear();
    if (!fields.hasData() && !fields.error) {
        m_screen =
            (!online() && !fields.isFetching()) || (!online() && fields.fetchStatus == FetchStatus::Paused)
                ? QStringLiteral("offline")
                : QStringLiteral("loading");
    } else if ((fields.error && !fields.hasData()) || (items.error && !cached)) {
        m_screen = QStringLiteral("error");
        m_errorMessage = !fields.hasData() ? fields.errorMessage() : items.errorMessage();
    } else if (!m_fields->statusField || m_fields->statusField->options.isEmpty()) {
        m_screen = QStringLiteral("noStatus");
    } else {
        m_screen = QStringLiteral("board");
    }
    m_refreshError.clear();
    if (online() && m_screen == QLatin1String("board")) {
        if (fields.error)
            m_refreshError = fields.errorMessage();
        else if (items.error)
            m_refreshError = items.errorMessage();
    }

    // Home repository and the card pipeline.
    m_homeRepo.reset();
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
    std::optional<Card> dragged;
    if (m_dragging) {
        // The dragged card counts for "No status" as it was when the drag started.
        for (const Card &card : m_dragStartList)
            if (card.itemId == m_draggedId)
                dragged = card;
    }
    input.dragged = dragged ? &*dragged : nullptr;
    m_view = buildBoardView(input);

    m_allReposCount = int(m_boardCards.size());
    m_thisRepoCount =
        m_homeRepo ? int(filterByHomeRepo(m_boardCards, m_homeRepo, false).visible.size()) : m_allReposCount;

    // Lanes in effect collapsed.
    QStringList laneIds;
    QStringList doneIds;
    for (const Lane &lane : std::as_const(m_view.lanes)) {
        laneIds.append(lane.column.id);
        if (lane.done)
            doneIds.append(lane.column.id);
    }
    const QStringList collapsed =
        m_deps.selection ? m_deps.selection->collapsedLanes(m_projectId, laneIds, doneIds) : QStringList{};

    QList<LaneRow> rows;
    QList<CardList> laneCards;
    rows.reserve(m_view.lanes.size());
    laneCards.reserve(m_view.lanes.size());
    const bool isSearching = searching();
    for (const Lane &lane : std::as_const(m_view.lanes)) {
        LaneRow row;
        row.column = lane.column;
        row.done = lane.done;
        row.collapsed = collapsed.contains(lane.column.id);
        row.noStatus = lane.column.id == QLatin1String(kNoStatusColumnId);
        row.searching = isSearching;
        row.olderCount = int(lane.olderCards.size());
        row.showingOlder = m_olderShown.contains(lane.column.id) && !isSearching;
        CardList shown = lane.cards;
        if (row.showingOlder)
            shown.append(lane.olderCards);
        row.shownCount = int(shown.size());
        rows.append(row);
        laneCards.append(shown);
    }
    m_lanes.setLanes(rows, laneCards, changes.syncStates);

    // The open card stays open only while the repo scope and label filter keep it.
    if (!m_openCardId.isEmpty()) {
        const CardList filtered = filterByLabels(
            filterByHomeRepo(m_boardCards, m_homeRepo, showAllRepos()).visible, input.activeLabels);
        const bool kept = std::any_of(filtered.cbegin(), filtered.cend(),
                                      [this](const Card &c) { return c.itemId == m_openCardId; });
        if (!kept) {
            m_openCardId.clear();
            Q_EMIT cardOpened(QString());
        }
    }
    Q_EMIT viewChanged();
}

QString BoardViewModel::matchCountText() const
{
    if (!searching())
        return {};
    int n = 0;
    for (int i = 0; i < m_lanes.count(); ++i)
        n += int(m_lanes.cardsAt(i)->cards().size());
    return plural(n, QStringLiteral("1 match"), QStringLiteral("%1 matches"));
}

QString BoardViewModel::refreshErrorText() const
{
    if (m_refreshError.isEmpty())
        return {};
    QString message = m_refreshError;
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return QStringLiteral("Couldn't refresh: %1.").arg(message);
}

QString BoardViewModel::hiddenText() const
{
    const int n = hiddenCount();
    if (n == 0)
        return {};
    return plural(n, QStringLiteral("1 item from other repos hidden"),
                  QStringLiteral("%1 items from other repos hidden"));
}

QString BoardViewModel::hiddenBreakdown() const
{
    QStringList parts;
    for (const RepoCount &entry : m_view.repoFilter.hiddenByRepo)
        parts.append(QStringLiteral("%1 %2").arg(repoName(entry.repo)).arg(entry.count));
    return parts.join(QStringLiteral(" · "));
}

QString BoardViewModel::hiddenToolTip() const
{
    QStringList lines;
    for (const RepoCount &entry : m_view.repoFilter.hiddenByRepo)
        lines.append(QStringLiteral("%1: %2").arg(entry.repo).arg(entry.count));
    return lines.join(QLatin1Char('\n'));
}

void BoardViewModel::toggleOlder(const QString &laneId)
{
    if (!m_olderShown.remove(laneId))
        m_olderShown.insert(laneId);
    recompute();
}

void BoardViewModel::setLaneCollapsed(const QString &laneId, bool collapsed)
{
    if (!m_deps.selection || m_projectId.isEmpty())
        return;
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

void BoardViewModel::openCard(const QString &itemId)
{
    if (m_clickGuard || m_dragging)
        return;
    m_openCardId = itemId;
    Q_EMIT cardOpened(itemId);
    Q_EMIT viewChanged();
}

QString BoardViewModel::openCardTitle() const
{
    for (const Card &c : m_boardCards)
        if (c.itemId == m_openCardId)
            return c.title;
    return {};
}

int BoardViewModel::openCardLane() const
{
    if (m_openCardId.isEmpty())
        return -1;
    OpenCardLane lane;
    lane.noStatusHasCards = m_lanes.count() > 0 && m_lanes.row(0).noStatus;
    for (const Card &c : m_boardCards) {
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
    m_openCardId.clear();
    Q_EMIT cardOpened(QString());
    Q_EMIT viewChanged();
}

void BoardViewModel::refresh()
{
    if (m_refreshing)
        return;
    if (!online()) {
        if (m_deps.monitor)
            m_deps.monitor->checkNow();
        return;
    }
    runRefresh();
}

QCoro::Task<> BoardViewModel::runRefresh()
{
    QPointer<BoardViewModel> self(this);
    discardPreview();
    m_refreshing = true;
    Q_EMIT viewChanged();
    QCoro::Task<> fields = m_columns.refetch();
    co_await fields;
    if (!self)
        co_return;
    QCoro::Task<> items = m_items.refetch();
    co_await items;
    if (!self)
        co_return;
    m_refreshing = false;
    Q_EMIT viewChanged();
}

// --- Drag and drop --------------------------------------------------------------------------

const FieldOption *BoardViewModel::findOption(const QString &id) const
{
    if (!m_fields || !m_fields->statusField)
        return nullptr;
    for (const FieldOption &option : m_fields->statusField->options)
        if (option.id == id)
            return &option;
    return nullptr;
}

std::optional<QString> BoardViewModel::targetOption(const DropTarget &target) const
{
    if (target.kind == DropTarget::Kind::Lane && findOption(target.id))
        return target.id;
    if (!m_preview)
        return std::nullopt;
    for (const Card &card : *m_preview)
        if (card.itemId == target.id)
            return card.statusOptionId;
    return std::nullopt;
}

void BoardViewModel::startDrag(const QString &itemId)
{
    if (m_dragging)
        return;
    m_dragging = true;
    m_clickGuard = true;
    m_draggedId = itemId;
    m_dragStartList = m_boardCards;
    m_preview = displayedCards();
    m_target.reset();
    m_overLaneId.clear();
    if (m_deps.gate && !m_releaseHold)
        m_releaseHold = m_deps.gate->holdAutoRefresh();
    Q_EMIT dragChanged();
    recompute();
}

void BoardViewModel::dragMove(const QVariantList &targets, const QRectF &dragged, qreal pointerX)
{
    if (!m_dragging)
        return;
    QList<DropTarget> list;
    list.reserve(targets.size());
    for (const QVariant &value : targets) {
        const QVariantMap map = value.toMap();
        DropTarget target;
        target.kind = map.value(QStringLiteral("kind")).toString() == QLatin1String("lane")
                          ? DropTarget::Kind::Lane
                          : DropTarget::Kind::Card;
        target.id = map.value(QStringLiteral("id")).toString();
        target.rect =
            QRectF(map.value(QStringLiteral("x")).toReal(), map.value(QStringLiteral("y")).toReal(),
                   map.value(QStringLiteral("width")).toReal(), map.value(QStringLiteral("height")).toReal());
        list.append(target);
    }
    const std::optional<int> chosen = chooseDropTarget(list, dragged, pointerX);
    dragOver(chosen ? std::optional<DropTarget>(list.at(*chosen)) : std::nullopt);
}

void BoardViewModel::dragOver(std::optional<DropTarget> target)
{
    if (!m_dragging)
        return;
    m_target = target;
    QString lane;
    if (target) {
        const std::optional<QString> option = targetOption(*target);
        lane = target->kind == DropTarget::Kind::Lane ? target->id : option.value_or(QString());
    }
    if (lane != m_overLaneId) {
        m_overLaneId = lane;
        Q_EMIT dragChanged();
    }
    if (!target || !m_preview)
        return;
    const std::optional<QString> option = targetOption(*target);
    if (!option)
        return;
    const auto it = std::find_if(m_preview->begin(), m_preview->end(),
                                 [this](const Card &c) { return c.itemId == m_draggedId; });
    if (it == m_preview->end() || it->statusOptionId == option)
        return;
    if (m_frame.isActive()) {
        m_pendingOver = target;
        return;
    }
    m_frame.start();
    applyDragOver(*target);
}

bool BoardViewModel::placeInPreview(const QString &draggedId, const QString &targetId)
{
    if (!m_preview || targetId == draggedId)
        return false;
    qsizetype from = -1;
    qsizetype to = -1;
    for (qsizetype i = 0; i < m_preview->size(); ++i) {
        if (m_preview->at(i).itemId == draggedId)
            from = i;
        if (m_preview->at(i).itemId == targetId)
            to = i;
    }
    if (from < 0 || to < 0)
        return false;
    m_preview->move(from, to);
    return true;
}

void BoardViewModel::reorderPreview(const QString &targetId)
{
    if (m_dragging && placeInPreview(m_draggedId, targetId))
        recompute();
}

void BoardViewModel::applyDragOver(const DropTarget &target)
{
    const std::optional<QString> option = targetOption(target);
    if (!option || !m_preview)
        return;
    for (Card &card : *m_preview) {
        if (card.itemId != m_draggedId)
            continue;
        const FieldOption *found = findOption(*option);
        moveCardToLane(card, option, found ? std::optional(found->name) : card.statusName);
    }
    recompute();
}

void BoardViewModel::endDrag()
{
    m_pendingOver.reset();
    m_frame.stop();
    m_dragging = false;
    m_draggedId.clear();
    m_overLaneId.clear();
    if (m_releaseHold)
        std::exchange(m_releaseHold, nullptr)();
    releaseClickGuardLater();
    Q_EMIT dragChanged();
}

void BoardViewModel::releaseClickGuardLater()
{
    // The release that ends the drag is still being delivered: it must not open a card.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<BoardViewModel>(this)] {
            if (self && !self->m_dragging) {
                self->m_clickGuard = false;
                Q_EMIT self->dragChanged();
            }
        },
        Qt::QueuedConnection);
}

void BoardViewModel::discardPreview()
{
    if (!m_preview)
        return;
    m_preview.reset();
    recompute();
}

void BoardViewModel::cancelDrag()
{
    if (!m_dragging)
        return;
    endDrag();
    m_target.reset();
    discardPreview();
    recompute();
}

void BoardViewModel::drop()
{
    if (!m_dragging)
        return;
    const QString draggedId = m_draggedId;
    const std::optional<DropTarget> target = std::exchange(m_target, std::nullopt);
    endDrag();

    const bool hasBoard = !m_projectId.isEmpty() && m_fields && m_fields->statusField;
    if (!target || !m_preview || !hasBoard) {
        discardPreview();
        return;
    }
    const std::optional<QString> option = targetOption(*target);
    const auto inPreview = std::find_if(m_preview->begin(), m_preview->end(),
                                        [&](const Card &c) { return c.itemId == draggedId; });
    if (!option || inPreview == m_preview->end()) {
        discardPreview();
        return;
    }
    // New data or a queue change landed during the drag: the user dropped on a board that moved.
    if (m_boardCards != m_dragStartList) {
        discardPreview();
        return;
    }
    std::optional<QString> current;
    for (const Card &card : std::as_const(m_boardCards))
        if (card.itemId == draggedId)
            current = card.statusOptionId;
    const bool sameLane = current == option && inPreview->statusOptionId == option;
    // Dropped on a card: it takes that card's place, in its own lane or in another one.
    const bool onCard = target->kind == DropTarget::Kind::Card && target->id != draggedId;
    if (onCard)
        placeInPreview(draggedId, target->id);
    // Nothing to send it through (a board without its mutations): the order changes on screen only.
    if (sameLane && (!onCard || !m_deps.mutations)) {
        recompute();
        return;
    }
    if (!findOption(*option) || !m_deps.mutations) {
        discardPreview();
        return;
    }
    recompute();
    placeCard(draggedId, *option,
              onCard ? std::optional<QString>(previewPredecessor(draggedId, *option)) : std::nullopt);
}

QString BoardViewModel::previewPredecessor(const QString &itemId, const QString &optionId) const
{
    if (!m_preview)
        return {};
    QString before;
    for (const Card &card : *m_preview) {
        if (card.itemId == itemId)
            return before;
        if (card.statusOptionId == optionId)
            before = card.itemId;
    }
    return {};
}

void BoardViewModel::placeCard(const QString &itemId, const QString &optionId, std::optional<QString> afterId)
{
    const FieldOption *found = findOption(optionId);
    if (!found || !m_deps.mutations || m_projectId.isEmpty())
        return;
    runMove(itemId, found->id, found->name, std::move(afterId));
}

QCoro::Task<> BoardViewModel::runMove(QString itemId, QString optionId, QString optionName,
                                      std::optional<QString> afterId)
{
    QPointer<BoardViewModel> self(this);
    const quint64 generation = m_generation;
    MutationContext context;
    context.token = m_deps.token ? m_deps.token() : QString();
    context.projectId = m_projectId;
    context.statusFieldId = m_fields->statusField->id;
    m_deps.mutations->setContext(context);
    m_moveFailed = false;
    ++m_saving;
    Q_EMIT viewChanged();
    MoveCardInput input{itemId, optionId, optionName};
    std::optional<QString> current;
    for (const Card &card : std::as_const(m_boardCards))
        if (card.itemId == itemId)
            current = card.statusOptionId;
    QPointer<BoardMutations> mutations = m_deps.mutations;
    bool ok = true;
    bool queued = false;
    try {
        if (current != optionId) {
            QCoro::Task<MutationResult> moving = mutations->moveCard(input);
            const MutationResult result = co_await moving;
            queued = result.queued;
        }
        // The place follows the lane, so GitHub never has it at a place in the old lane.
        if (afterId && mutations) {
            mutations->setContext(context);
            QCoro::Task<MutationResult> placing =
                mutations->positionCard(PositionCardInput{itemId, *afterId});
            const MutationResult result = co_await placing;
            queued = queued || result.queued;
        }
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    --m_saving;
    if (generation == m_generation) {
        m_moveFailed = !ok;
        if (!m_dragging)
            m_preview.reset();
    }
    Q_UNUSED(queued);
    recompute();
    Q_EMIT moveSettled(ok);
}

void BoardViewModel::setAddCardError(const QString &text)
{
    if (text == m_addError)
        return;
    m_addError = text;
    Q_EMIT addChanged();
}

void BoardViewModel::addCard(const QString &laneId, const QString &title, const QString &body)
{
    const FieldOption *option = findOption(laneId);
    if (m_adding || !option || !m_deps.mutations || title.trimmed().isEmpty())
        return;
    CreateCardInput input;
    input.title = title.trimmed();
    if (!body.trimmed().isEmpty())
        input.body = body.trimmed();
    input.statusOptionId = option->id;
    input.statusName = option->name;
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
    m_deps.mutations->setContext(context);
    m_adding = true;
    m_addError.clear();
    Q_EMIT addChanged();
    QString failure;
    bool ok = true;
    MutationResult made;
    try {
        QCoro::Task<MutationResult> creating = m_deps.mutations->createCard(input);
        made = co_await creating;
    } catch (...) {
        ok = false;
        failure = quorvel::errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    m_adding = false;
    m_addError = ok ? QString() : (failure.isEmpty() ? QStringLiteral("Failed to add card") : failure);
    Q_EMIT addChanged();
    if (ok) {
        m_undo->recordNewCard(made, input, context);
        Q_EMIT cardAdded(laneId);
    }
}

} // namespace quorvel
