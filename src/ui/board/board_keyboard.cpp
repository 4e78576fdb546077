#include "ui/board/board_keyboard.h"

#include "ui/board/board_models.h"
#include "ui/board/board_view_model.h"
#include "ui/board/drag_controller.h"

#include <QQmlEngine>
#include <algorithm>

namespace quorvel {

BoardKeyboard::BoardKeyboard(BoardViewModel *board)
    : QObject(board), m_board(board), m_moveTargets(new MoveTargetList(this))
{
    // Handed to QML by an invokable, which would otherwise give it to the JavaScript collector.
    QQmlEngine::setObjectOwnership(m_moveTargets, QQmlEngine::CppOwnership);
    connect(board, &BoardViewModel::viewChanged, this, &BoardKeyboard::boardViewChanged);
    // A drag that ends some other way (the board changed under it, the pointer) ends move mode.
    connect(board->drag(), &DragController::draggingChanged, this, [this] {
        if (m_moving && !m_board->drag()->dragging())
            setMoving(false);
    });
}

std::optional<BoardKeyboard::Spot> BoardKeyboard::find(const QString &itemId) const
{
    if (itemId.isEmpty())
        return std::nullopt;
    const LaneListModel *lanes = m_board->lanes();
    for (int i = 0; i < lanes->count(); ++i) {
        const CardList &cards = lanes->cardsAt(i)->cards();
        for (int r = 0; r < cards.size(); ++r)
            if (cards[r].itemId == itemId)
                return Spot{i, r};
    }
    return std::nullopt;
}

QString BoardKeyboard::titleOf(const QString &itemId) const
{
    if (const auto spot = find(itemId))
        return m_board->lanes()->cardsAt(spot->lane)->cards().at(spot->row).title;
    return {};
}

QString BoardKeyboard::placeText(const QString &itemId) const
{
    const auto spot = find(itemId);
    if (!spot)
        return {};
    const LaneListModel *lanes = m_board->lanes();
    // One arg() for all three: a lane named with a "%2" of its own must not take the position.
    return tr("%1, position %2 of %3")
        .arg(lanes->row(spot->lane).column.name, QString::number(spot->row + 1),
             QString::number(lanes->cardsAt(spot->lane)->cards().size()));
}

QString BoardKeyboard::collapsedNote(const QString &itemId, bool moving) const
{
    const auto spot = find(itemId);
    if (!spot || !m_board->lanes()->row(spot->lane).collapsed)
        return {};
    // No card is drawn there: the lane's button holds the focus, and says so.
    return moving ? tr(", in a collapsed column") : tr(". The column is collapsed; Enter expands it.");
}

void BoardKeyboard::say(const QString &text)
{
    // The same words twice in a row are still news ("Moved to Done" after going and coming back).
    if (text == m_announcement)
        m_announcement.clear();
    m_announcement = text;
    Q_EMIT announcementChanged();
}

void BoardKeyboard::setMoving(bool moving)
{
    if (moving == m_moving)
        return;
    m_moving = moving;
    m_announcePlace = false;
    Q_EMIT movingChanged();
}

void BoardKeyboard::setFocus(const QString &itemId)
{
    const auto spot = find(itemId);
    const QString laneId = spot ? m_board->lanes()->row(spot->lane).column.id : QString();
    const int row = spot ? spot->row : -1;
    if (itemId == m_focusedId && laneId == m_laneId && row == m_row)
        return;
    m_focusedId = itemId;
    m_laneId = laneId;
    m_row = row;
    Q_EMIT focusChanged();
}

void BoardKeyboard::setFocusedId(const QString &itemId)
{
    // While a card is lifted the focus stays with it.
    if (m_moving)
        return;
    setFocus(itemId);
}

void BoardKeyboard::boardViewChanged()
{
    // The focused card may have moved (a keyboard move, a refresh): follow it.
    setFocus(m_focusedId);
    if (m_moving && m_announcePlace) {
        const QString place = placeText(m_focusedId);
        if (!place.isEmpty()) {
            m_announcePlace = false;
            say(tr("Moved to %1").arg(place) + collapsedNote(m_focusedId, true));
        }
    }
}

bool BoardKeyboard::step(Direction direction)
{
    const LaneListModel *lanes = m_board->lanes();
    const auto spot = find(m_focusedId);
    if (!spot) {
        // Nothing focused yet: the first card of the board.
        for (int i = 0; i < lanes->count(); ++i)
            if (!lanes->row(i).collapsed && !lanes->cardsAt(i)->cards().isEmpty()) {
                setFocus(lanes->cardsAt(i)->cards().constFirst().itemId);
                return true;
            }
        return false;
    }
    const CardList &cards = lanes->cardsAt(spot->lane)->cards();
    int lane = spot->lane;
    int row = spot->row;
    switch (direction) {
    case Direction::Up:
        row -= 1;
        break;
    case Direction::Down:
        row += 1;
        break;
    case Direction::First:
        row = 0;
        break;
    case Direction::Last:
        row = int(cards.size()) - 1;
        break;
    case Direction::Left:
    case Direction::Right: {
        // The next lane that shows cards; the row is kept where that lane has one.
        const int delta = direction == Direction::Left ? -1 : 1;
        lane = -1;
        for (int i = spot->lane + delta; i >= 0 && i < lanes->count(); i += delta)
            if (!lanes->row(i).collapsed && !lanes->cardsAt(i)->cards().isEmpty()) {
                lane = i;
                break;
            }
        if (lane < 0)
            return false;
        row = std::min(row, int(lanes->cardsAt(lane)->cards().size()) - 1);
        break;
    }
    }
    const CardList &target = lanes->cardsAt(lane)->cards();
    if (row < 0 || row >= target.size() || (lane == spot->lane && row == spot->row))
        return false;
    setFocus(target.at(row).itemId);
    return true;
}

void BoardKeyboard::lift()
{
    if (m_moving || m_board->drag()->dragging() || !find(m_focusedId))
        return;
    const QString title = titleOf(m_focusedId);
    markLift(m_focusedId);
    m_board->drag()->startDrag(m_focusedId);
    setMoving(true);
    say(tr("Picked up %1, in %2. Arrow keys move it, Enter drops it, Escape puts it back.")
            .arg(title, placeText(m_focusedId)));
}

void BoardKeyboard::markLift(const QString &itemId)
{
    const auto spot = find(itemId);
    m_liftLaneId = spot ? m_board->lanes()->row(spot->lane).column.id : QString();
    m_liftRow = spot ? spot->row : -1;
}

int BoardKeyboard::neighbourLane(int lane, int delta) const
{
    const LaneListModel *lanes = m_board->lanes();
    for (int i = lane + delta; i >= 0 && i < lanes->count(); i += delta)
        if (!lanes->row(i).noStatus)
            return i;
    return -1;
}

bool BoardKeyboard::moveAcross(int delta)
{
    const auto spot = find(m_focusedId);
    if (!spot)
        return false;
    const int lane = neighbourLane(spot->lane, delta);
    if (lane < 0)
        return false;
    m_announcePlace = true;
    m_board->drag()->dragOver(DropTarget{DropTarget::Kind::Lane, m_board->lanes()->row(lane).column.id, {}});
    return true;
}

bool BoardKeyboard::moveWithin(Direction direction)
{
    const auto spot = find(m_focusedId);
    const LaneListModel *lanes = m_board->lanes();
    // The No status lane takes no drops, so it has no places to choose between.
    if (!spot || lanes->row(spot->lane).noStatus)
        return false;
    const CardList &cards = lanes->cardsAt(spot->lane)->cards();
    int row = spot->row;
    if (direction == Direction::Up)
        row -= 1;
    else if (direction == Direction::Down)
        row += 1;
    else
        row = direction == Direction::First ? 0 : int(cards.size()) - 1;
    if (row < 0 || row >= cards.size() || row == spot->row)
        return false;
    m_announcePlace = true;
    m_board->drag()->reorderPreview(cards.at(row).itemId);
    return true;
}

bool BoardKeyboard::moveStep(Direction direction)
{
    if (!m_moving)
        return false;
    if (direction == Direction::Left || direction == Direction::Right)
        return moveAcross(direction == Direction::Left ? -1 : 1);
    return moveWithin(direction);
}

void BoardKeyboard::dropWhereShown(const QString &itemId)
{
    const auto spot = find(itemId);
    const LaneListModel *lanes = m_board->lanes();
    const QString laneId = spot ? lanes->row(spot->lane).column.id : QString();
    const bool moved = spot && (laneId != m_liftLaneId || spot->row != m_liftRow);
    DropTarget target{DropTarget::Kind::Lane, laneId, {}};
    if (moved) {
        // A drop on a card takes that card's place (and tells GitHub where). The card shown
        // before its lower neighbour is stepped past it, so that the drop on that neighbour puts it
        // back where it is shown; the last card of a lane the same way over its upper neighbour.
        const CardList &cards = lanes->cardsAt(spot->lane)->cards();
        QString neighbour;
        if (spot->row + 1 < cards.size())
            neighbour = cards.at(spot->row + 1).itemId;
        else if (spot->row > 0)
            neighbour = cards.at(spot->row - 1).itemId;
        if (!neighbour.isEmpty()) {
            m_board->drag()->reorderPreview(neighbour);
            target = DropTarget{DropTarget::Kind::Card, neighbour, {}};
        }
    }
    m_board->drag()->dragOver(target);
    m_board->drag()->drop();
}

void BoardKeyboard::put()
{
    if (!m_moving)
        return;
    const QString itemId = m_focusedId;
    setMoving(false);
    dropWhereShown(itemId);
    const QString place = placeText(itemId);
    say(place.isEmpty() ? tr("Dropped") : tr("Dropped in %1").arg(place) + collapsedNote(itemId, false));
}

void BoardKeyboard::cancel()
{
    if (!m_moving)
        return;
    setMoving(false);
    m_board->drag()->cancelDrag();
    say(tr("Move cancelled, back in %1").arg(placeText(m_focusedId)));
}

MoveTargetList *BoardKeyboard::moveTargets(const QString &itemId)
{
    const auto spot = find(itemId);
    const LaneListModel *lanes = m_board->lanes();
    QList<MoveTargetData> out;
    for (int i = 0; i < lanes->count(); ++i) {
        if (lanes->row(i).noStatus)
            continue;
        out << MoveTargetData{lanes->row(i).column.id, lanes->row(i).column.name, spot && spot->lane == i};
    }
    m_moveTargets->setRows(out);
    return m_moveTargets;
}

void BoardKeyboard::moveTo(const QString &itemId, const QString &laneId, bool top)
{
    if (m_moving || m_board->drag()->dragging() || !find(itemId))
        return;
    setFocus(itemId);
    markLift(itemId);
    m_board->drag()->startDrag(itemId);
    const auto spot = find(itemId);
    if (spot && m_board->lanes()->row(spot->lane).column.id != laneId)
        m_board->drag()->dragOver(DropTarget{DropTarget::Kind::Lane, laneId, {}});
    if (const auto there = find(itemId)) {
        const CardList &cards = m_board->lanes()->cardsAt(there->lane)->cards();
        const QString &end = top ? cards.constFirst().itemId : cards.constLast().itemId;
        if (end != itemId)
            m_board->drag()->reorderPreview(end);
    }
    dropWhereShown(itemId);
    const QString place = placeText(itemId);
    say(place.isEmpty() ? tr("Moved") : tr("Moved to %1").arg(place) + collapsedNote(itemId, false));
}

void BoardKeyboard::requestMenu(const QString &itemId)
{
    if (m_moving || !find(itemId))
        return;
    setFocus(itemId);
    Q_EMIT menuRequested(itemId);
}

} // namespace quorvel
