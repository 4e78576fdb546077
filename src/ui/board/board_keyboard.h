#pragma once

#include "ui/board/board_models.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace quorvel {

class BoardViewModel;

// The board from the keyboard: which card has the focus and where the arrow keys take it, and
// moving a card without a pointer. A keyboard move is a drag: it lifts the card with the drag's
// start, shows it in its new place with the drag's preview and puts it down with the drag's drop,
// so both send the same edit. Every step is said in `announcement` for screen readers.
class BoardKeyboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board view")
    Q_PROPERTY(QString focusedId READ focusedId NOTIFY focusChanged)
    // Where the focused card sits on screen: its lane and its row there (-1: nowhere), so the
    // lanes can bring it into sight.
    Q_PROPERTY(QString focusedLaneId READ focusedLaneId NOTIFY focusChanged)
    Q_PROPERTY(int focusedRow READ focusedRow NOTIFY focusChanged)
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)
    Q_PROPERTY(QString announcement READ announcement NOTIFY announcementChanged)

public:
    enum class Direction { Up, Down, Left, Right, First, Last };
    Q_ENUM(Direction)

    explicit BoardKeyboard(BoardViewModel *board);

    [[nodiscard]] QString focusedId() const { return m_focusedId; }
    [[nodiscard]] QString focusedLaneId() const { return m_laneId; }
    [[nodiscard]] int focusedRow() const { return m_row; }
    [[nodiscard]] bool moving() const { return m_moving; }
    [[nodiscard]] QString announcement() const { return m_announcement; }

    // A card took the keyboard focus (Tab, a click); empty: the focus left the cards.
    Q_INVOKABLE void setFocusedId(const QString &itemId);
    // Moves the focus to the neighbouring card; false when there is none that way.
    Q_INVOKABLE bool step(Direction direction);

    // Move mode on the focused card: lift, step it through lanes and places, put it down or back.
    Q_INVOKABLE void lift();
    Q_INVOKABLE bool moveStep(Direction direction);
    Q_INVOKABLE void put();
    Q_INVOKABLE void cancel();

    // The "Move to…" menu: every lane the card can be moved to, filled for that card; the list
    // is the keyboard's own and stays the same object from one menu to the next.
    Q_INVOKABLE quorvel::MoveTargetList *moveTargets(const QString &itemId);
    // Moves the card to the lane, at its top or bottom, as a drag and drop there would.
    Q_INVOKABLE void moveTo(const QString &itemId, const QString &laneId, bool top);
    // The context menu key, Shift+F10 or a right click on a card: the view opens the menu.
    Q_INVOKABLE void requestMenu(const QString &itemId);

Q_SIGNALS:
    void focusChanged();
    void movingChanged();
    void announcementChanged();
    void menuRequested(const QString &itemId);

private:
    struct Spot {
        int lane = -1;
        int row = -1;
    };
    [[nodiscard]] std::optional<Spot> find(const QString &itemId) const;
    [[nodiscard]] QString titleOf(const QString &itemId) const;
    [[nodiscard]] QString placeText(const QString &itemId) const;
    // The Status lane next to `lane` that way (collapsed ones too: a drop may land there).
    [[nodiscard]] int neighbourLane(int lane, int delta) const;
    bool moveAcross(int delta);
    bool moveWithin(Direction direction);
    // What is said after a card's place when its lane is collapsed (empty otherwise).
    [[nodiscard]] QString collapsedNote(const QString &itemId, bool moving) const;
    void say(const QString &text);
    void setMoving(bool moving);
    void boardViewChanged();
    // Where a lift started, so that putting a card down where it was sends nothing.
    void markLift(const QString &itemId);
    // Ends the drag with the drag's own drop, on the card whose place it takes where it moved.
    void dropWhereShown(const QString &itemId);
    void setFocus(const QString &itemId);

    BoardViewModel *m_board;
    MoveTargetList *m_moveTargets;
    QString m_focusedId;
    QString m_laneId;
    int m_row = -1;
    bool m_moving = false;
    bool m_announcePlace = false; // say the card's place once the preview shows it
    QString m_liftLaneId;
    int m_liftRow = -1;
    QString m_announcement;
};

} // namespace quorvel
