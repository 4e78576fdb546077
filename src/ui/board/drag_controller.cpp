/*
 * Turns the pointer reports of a card drag into a preview of the board's cards and, on drop, sends
 * the new lane and place through the board's mutations. `startDrag` takes two snapshots: the
 * board's cards, to tell at drop time whether the board changed underneath, and the cards on
 * screen, which become the editable preview. It also holds automatic refresh until `endDrag`.
 * `dragMove` and `dragOver` pick a target and redraw the preview at most once per frame. `drop`
 * checks the target and calls `runMove`, which awaits the lane change and then the placement.
 * `boardChanged` bumps a generation so that a move finishing later leaves a newer preview alone.
 */
#include "ui/board/drag_controller.h"

#include "board/board_rules.h"
#include "board/refresh_gate.h"
#include "changes/board_mutations.h"
#include "changes/change_rules.h"
#include "changes/undo_history.h"
#include "ui/board/board_view_model.h"

namespace quorvel {

// The board is the QObject parent, so this controller is destroyed with it.
DragController::DragController(BoardViewModel *board, Deps deps)
    : QObject(board), m_board(board), m_deps(std::move(deps))
{
    m_frame.setSingleShot(true);
    m_frame.setInterval(m_deps.frameMs);
    // On timeout, the last report stored during the frame is replayed, but only while a drag is
    // still on. Replaying it may start the timer again, so the pacing continues.
    connect(&m_frame, &QTimer::timeout, this, [this] {
        if (auto pending = std::exchange(m_pendingOver, std::nullopt); pending && m_dragging)
            dragOver(pending);
    });
}

DragController::~DragController()
{
    // A drag still running at destruction still holds automatic refresh; it is given back here.
    if (m_releaseHold)
        m_releaseHold();
}

void DragController::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    Q_EMIT draggingChanged();
}

void DragController::setDraggedId(const QString &id)
{
    if (id == m_draggedId)
        return;
    m_draggedId = id;
    Q_EMIT draggedIdChanged();
}

void DragController::setOverLaneId(const QString &id)
{
    if (id == m_overLaneId)
        return;
    m_overLaneId = id;
    Q_EMIT overLaneIdChanged();
}

void DragController::setClickGuard(bool guard)
{
    if (guard == m_clickGuard)
        return;
    m_clickGuard = guard;
    Q_EMIT clickGuardChanged();
}

void DragController::setMoveFailed(bool failed)
{
    if (failed == m_moveFailed)
        return;
    m_moveFailed = failed;
    Q_EMIT moveFailedChanged();
}

// The dragged card as it stood in the board's cards when the drag began; nullopt when no drag is
// on or the card was not there.
std::optional<Card> DragController::draggedAtStart() const
{
    if (!m_dragging)
        return std::nullopt;
    for (const Card &card : m_dragStartList)
        if (card.itemId == m_draggedId)
            return card;
    return std::nullopt;
}

void DragController::boardChanged()
{
    // Any `runMove` started before this sees a different generation and leaves the move-failed
    // flag and the preview alone.
    ++m_generation;
    m_preview.reset();
    setMoveFailed(false);
}

void DragController::discardPreview()
{
    if (!m_preview)
        return;
    m_preview.reset();
    Q_EMIT previewChanged();
}

// A lane target counts only if its id is a known Status option. Any other target is looked up as a
// card in the preview and yields that card's previewed option. With no preview, or no card of that
// id, the result is nullopt.
std::optional<QString> DragController::targetOption(const DropTarget &target) const
{
    if (target.kind == DropTarget::Kind::Lane && m_board->findOption(target.id))
        return target.id;
    if (!m_preview)
        return std::nullopt;
    for (const Card &card : *m_preview)
        if (card.itemId == target.id)
            return card.statusOptionId;
    return std::nullopt;
}

void DragController::startDrag(const QString &itemId)
{
    if (m_dragging)
        return;
    m_dragStartList = m_board->boardCards();
    m_preview = m_board->displayedCards();
    m_target.reset();
    setOverLaneId(QString());
    // The hold is taken only once; the release function doubles as the flag that one is held.
    if (m_deps.gate && !m_releaseHold)
        m_releaseHold = m_deps.gate->holdAutoRefresh();
    setDraggedId(itemId);
    setClickGuard(true);
    setDragging(true);
    Q_EMIT previewChanged();
}

void DragController::dragMove(const QVariantList &targets, const QRectF &dragged, qreal pointerX)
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

void DragController::dragOver(std::optional<DropTarget> target)
{
    if (!m_dragging)
        return;
    m_target = target;
    QString lane;
    if (target) {
        const std::optional<QString> option = targetOption(*target);
        // The highlighted lane is the lane target's own id, even if it is not an option. For a
        // card target it is the lane that card sits in within the preview.
        lane = target->kind == DropTarget::Kind::Lane ? target->id : option.value_or(QString());
    }
    setOverLaneId(lane);
    if (!target || !m_preview)
        return;
    const std::optional<QString> option = targetOption(*target);
    if (!option)
        return;
    const auto it = std::find_if(m_preview->begin(), m_preview->end(),
                                 [this](const Card &c) { return c.itemId == m_draggedId; });
    // Only a change of lane rearranges the preview here; the order within a lane is left to
    // `reorderPreview`.
    if (it == m_preview->end() || it->statusOptionId == option)
        return;
    // One rearrangement per frame; the last report in between wins.
    if (m_frame.isActive()) {
        m_pendingOver = target;
        return;
    }
    m_frame.start();
    applyDragOver(*target);
}

// Moves the dragged card to the target's index, and `QList::move` shifts the cards between.
// Example: [A,B,C] with A dropped on C gives from 0, to 2, so [B,C,A]. Returns false when the two
// ids match or either card is absent.
bool DragController::placeInPreview(const QString &draggedId, const QString &targetId)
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

void DragController::reorderPreview(const QString &targetId)
{
    if (m_dragging && placeInPreview(m_draggedId, targetId))
        Q_EMIT previewChanged();
}

void DragController::applyDragOver(const DropTarget &target)
{
    const std::optional<QString> option = targetOption(target);
    if (!option || !m_preview)
        return;
    for (Card &card : *m_preview) {
        if (card.itemId != m_draggedId)
            continue;
        const FieldOption *found = m_board->findOption(*option);
        // When the option is unknown to the board, the card keeps its old Status name.
        moveCardToLane(card, option, found ? std::optional(found->name) : card.statusName);
    }
    Q_EMIT previewChanged();
}

void DragController::endDrag()
{
    m_pendingOver.reset();
    m_frame.stop();
    if (m_releaseHold)
        std::exchange(m_releaseHold, nullptr)();
    setOverLaneId(QString());
    setDraggedId(QString());
    setDragging(false);
    // The click guard set in `startDrag` outlives the drag by one turn of the event loop.
    releaseClickGuardLater();
}

void DragController::releaseClickGuardLater()
{
    // The release that ends the drag is still being delivered: it must not open a card.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<DragController>(this)] {
            // A drag started in the meantime keeps the guard on.
            if (self && !self->m_dragging)
                self->setClickGuard(false);
        },
        Qt::QueuedConnection);
}

void DragController::cancelDrag()
{
    if (!m_dragging)
        return;
    endDrag();
    m_target.reset();
    // With no preview, the screen falls back to the board's cards.
    m_preview.reset();
    Q_EMIT previewChanged();
}

void DragController::drop()
{
    if (!m_dragging)
        return;
    const QString draggedId = m_draggedId;
    const std::optional<DropTarget> target = std::exchange(m_target, std::nullopt);
    endDrag();

    // A move needs both the project and its Status field; without them the drop only discards the
    // preview.
    const bool hasBoard = !m_board->projectId().isEmpty() && !m_board->statusFieldId().isEmpty();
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
    if (m_board->boardCards() != m_dragStartList) {
        discardPreview();
        return;
    }
    std::optional<QString> current;
    for (const Card &card : m_board->boardCards())
        if (card.itemId == draggedId)
            current = card.statusOptionId;
    // The card counts as staying in its lane only if both the board and the preview already have
    // it under the target option.
    const bool sameLane = current == option && inPreview->statusOptionId == option;
    // Dropped on a card: it takes that card's place, in its own lane or in another one.
    const bool onCard = target->kind == DropTarget::Kind::Card && target->id != draggedId;
    if (onCard)
        placeInPreview(draggedId, target->id);
    // Nothing to send it through (a board without its mutations): the order changes on screen only.
    if (sameLane && (!onCard || !m_deps.mutations)) {
        Q_EMIT previewChanged();
        return;
    }
    if (!m_board->findOption(*option) || !m_deps.mutations) {
        discardPreview();
        return;
    }
    Q_EMIT previewChanged();
    placeCard(draggedId, *option,
              onCard ? std::optional<QString>(previewPredecessor(draggedId, *option)) : std::nullopt);
}

// Returns the last card before `itemId` in the preview whose option is `optionId`. Example: [X(a),
// Y(b), Z(a), D] with D dropped into a gives Z.
QString DragController::previewPredecessor(const QString &itemId, const QString &optionId) const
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

void DragController::placeCard(const QString &itemId, const QString &optionId, std::optional<QString> afterId)
{
    const FieldOption *found = m_board->findOption(optionId);
    if (!found || !m_deps.mutations || m_board->projectId().isEmpty())
        return;
    runMove(itemId, found->id, found->name, std::move(afterId));
}

QCoro::Task<> DragController::runMove(QString itemId, QString optionId, QString optionName,
                                      std::optional<QString> afterId)
{
    QPointer<DragController> self(this);
    // Captured before the awaits, to tell afterwards whether `boardChanged` ran meanwhile.
    const quint64 generation = m_generation;
    MutationContext context;
    context.token = m_deps.token ? m_deps.token() : QString();
    context.projectId = m_board->projectId();
    context.statusFieldId = m_board->statusFieldId();
    m_deps.mutations->setContext(context);
    setMoveFailed(false);
    // `m_saving` counts moves in flight; `savingChanged` fires only on the 0→1 and 1→0 steps.
    if (++m_saving == 1)
        Q_EMIT savingChanged();
    MoveCardInput input{itemId, optionId, optionName};
    std::optional<QString> current;
    for (const Card &card : m_board->boardCards())
        if (card.itemId == itemId)
            current = card.statusOptionId;
    QPointer<BoardMutations> mutations = m_deps.mutations;
    // The lane and the place are one step for undo.
    QPointer<UndoHistory> undo = m_board->undo();
    if (undo)
        undo->beginPlacing(itemId);
    bool ok = true;
    try {
        // A card already in the target lane skips the lane change and only gets its place.
        if (current != optionId) {
            QCoro::Task<MutationResult> moving = mutations->moveCard(input);
            const MutationResult result = co_await moving;
            Q_UNUSED(result);
        }
        // The place follows the lane, so GitHub never has it at a place in the old lane.
        if (afterId && mutations) {
            mutations->setContext(context);
            QCoro::Task<MutationResult> placing =
                mutations->positionCard(PositionCardInput{itemId, *afterId});
            const MutationResult result = co_await placing;
            Q_UNUSED(result);
        }
    } catch (...) {
        // Only a thrown exception marks the move as failed; the returned results are not
        // inspected.
        ok = false;
    }
    if (undo)
        undo->endPlacing(itemId);
    // The controller may have been destroyed while awaiting; no member is touched then.
    if (!self)
        co_return;
    if (--m_saving == 0)
        Q_EMIT savingChanged();
    // A newer board keeps its own state. Otherwise the preview is dropped, unless a new drag has
    // begun.
    if (generation == m_generation) {
        setMoveFailed(!ok);
        if (!m_dragging)
            m_preview.reset();
    }
    Q_EMIT previewChanged();
    Q_EMIT moveSettled(ok);
}

} // namespace quorvel
