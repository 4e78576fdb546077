import QtQuick
import QtQuick.Controls as C
import Quorvel.Common
import Quorvel.Board

// A collapsed lane: one narrow button with the name and total written vertically. Still a drop
// target for dragged cards.
C.AbstractButton {
    id: strip
    required property laneRow lane
    required property BoardViewModel board
    readonly property bool over: board.drag.dragging && board.drag.overLaneId === lane.laneId && !lane.noStatus
    readonly property string countText: lane.shownCount === lane.total
        ? (lane.total === 1 ? qsTr("1 item") : qsTr("%n items", "", lane.total))
        : qsTr("Showing %1 of %n items", "", lane.total).arg(lane.shownCount)

    width: 40
    // GitHub's lane name goes in last: a "%1" of its own must not take the count.
    Accessible.name: qsTr("Expand %2 column, %1").arg(countText).arg(lane.name)
    // Qt's button templates drop a screen reader's Press; it expands the lane as a click does.
    Accessible.onPressAction: strip.clicked()
    PlainToolTip { text: qsTr("Expand %2 (%1)").arg(strip.countText).arg(strip.lane.name); shown: strip.hovered }
    onClicked: board.setLaneCollapsed(lane.laneId, false)

    // The keyboard's card went into this lane (a keyboard move, "Move to…"): with no card drawn to
    // take the focus, the lane takes it, so the keyboard and a screen reader stay where the card
    // went. Enter expands the lane, and the card there takes the focus back.
    readonly property bool holdsFocusedCard: board.keyboard.focusedId !== "" && board.keyboard.focusedLaneId === lane.laneId
    onHoldsFocusedCardChanged: if (holdsFocusedCard) focusLater.restart()
    Component.onCompleted: if (holdsFocusedCard) focusLater.restart()
    Timer {
        id: focusLater
        interval: 0
        // Never from someone typing (a refresh may bring the card here).
        onTriggered: {
            const typing = strip.Window.activeFocusItem instanceof TextInput || strip.Window.activeFocusItem instanceof TextEdit
            if (strip.holdsFocusedCard && !strip.activeFocus && !typing) strip.forceActiveFocus(Qt.OtherFocusReason)
        }
    }
    // A card lifted into this lane goes on moving from here: the arrows carry it, Enter or Space
    // put it down, Escape puts it back. Otherwise Left and Right go to the cards beside it.
    Keys.onPressed: event => {
        const confirm = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
        const kb = board.keyboard
        if (!holdsFocusedCard || !kb.moving) {
            // Enter expands the lane as a click does (Space is the button's own).
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                strip.clicked()
                event.accepted = true
                return
            }
            if (!holdsFocusedCard) return
        }
        const dir = event.key === Qt.Key_Left ? BoardKeyboard.Left : event.key === Qt.Key_Right ? BoardKeyboard.Right
                  : event.key === Qt.Key_Up ? BoardKeyboard.Up : event.key === Qt.Key_Down ? BoardKeyboard.Down : -1
        if (kb.moving) {
            if (dir >= 0) kb.moveStep(dir)
            else if (confirm) kb.put()
            else if (event.key === Qt.Key_Escape) kb.cancel()
            else if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab) return
        } else if (dir === BoardKeyboard.Left || dir === BoardKeyboard.Right) {
            kb.step(dir)
        } else {
            return
        }
        event.accepted = true
    }

    background: Rectangle {
        radius: 10
        color: strip.over ? Qt.tint(Theme.muted, Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12))
                          : strip.hovered ? Qt.darker(Theme.muted, 1.04) : Theme.muted
        // The lane holding the keyboard's card shows the focus ring however the focus came.
        readonly property bool ringed: strip.visualFocus || (strip.activeFocus && strip.holdsFocusedCard)
        border.width: ringed ? 2 : strip.over ? 1 : 0
        border.color: ringed ? Theme.focusRing : Theme.primary
    }
    contentItem: Item {
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            spacing: 8
            Icon { name: "chevron-right"; color: Theme.mutedForeground; width: 14; height: 14; anchors.horizontalCenter: parent.horizontalCenter }
            ColorDot { colorName: strip.lane.colorName; anchors.horizontalCenter: parent.horizontalCenter }
            Item {
                width: 20
                height: label.implicitWidth
                anchors.horizontalCenter: parent.horizontalCenter
                Text {
                    id: label
                    textFormat: Text.PlainText
                    text: strip.lane.name + "  " + strip.lane.total
                    rotation: 90
                    anchors.centerIn: parent
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                }
            }
        }
    }
}
