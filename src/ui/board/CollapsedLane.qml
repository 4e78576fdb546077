import QtQuick
import QtQuick.Controls as C
import Quorvel.Common
import Quorvel.Board

// A collapsed lane: one narrow button with the name and total written vertically. Still a drop
// target for dragged cards.
C.AbstractButton {
    id: strip
    required property var lane
    required property BoardViewModel board
    readonly property bool over: board.dragging && board.overLaneId === lane.laneId && !lane.noStatus
    readonly property string countText: lane.shownCount === lane.total
        ? (lane.total === 1 ? "1 item" : lane.total + " items")
        : "Showing " + lane.shownCount + " of " + lane.total + " items"

    width: 40
    Accessible.name: "Expand " + lane.name + " column, " + countText
    // Qt's button templates drop a screen reader's Press; it expands the lane as a click does.
    Accessible.onPressAction: strip.clicked()
    Keys.onReturnPressed: strip.clicked()
    Keys.onEnterPressed: strip.clicked()
    PlainToolTip { text: "Expand " + strip.lane.name + " (" + strip.countText + ")"; shown: strip.hovered }
    onClicked: board.setLaneCollapsed(lane.laneId, false)

    background: Rectangle {
        radius: 10
        color: strip.over ? Qt.tint(Theme.muted, Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12))
                          : strip.hovered ? Qt.darker(Theme.muted, 1.04) : Theme.muted
        border.width: strip.over || strip.visualFocus ? 1 : 0
        border.color: strip.visualFocus ? Theme.focusRing : Theme.primary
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
