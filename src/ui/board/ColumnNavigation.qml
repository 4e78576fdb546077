import QtQuick
import QtQuick.Controls as C
import Quorvel.Common
import Quorvel.Board

// One lane at a time: a row of pills, one per lane with its name and total. The lane on screen
// is highlighted; a tap brings that lane smoothly into the centre.
Flickable {
    id: nav
    objectName: "columnNavigation"
    required property BoardViewModel board
    required property LanesRow row
    readonly property int currentLane: nav.row.tracker.currentLane

    implicitHeight: pills.implicitHeight + 16
    contentWidth: pills.implicitWidth
    contentHeight: height
    clip: true
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.ToolBar
    Accessible.name: qsTr("Columns")

    // The current pill stays in sight as the lanes are swiped.
    onCurrentLaneChanged: {
        const pill = pillRepeater.itemAt(currentLane)
        if (!pill) return
        if (pill.x < contentX) contentX = Math.max(0, pill.x - 16)
        else if (pill.x + pill.width > contentX + width)
            contentX = Math.min(Math.max(0, contentWidth - width), pill.x + pill.width - width + 16)
    }

    Row {
        id: pills
        y: 8
        leftPadding: 16
        rightPadding: 16
        spacing: 6
        Repeater {
            id: pillRepeater
            model: nav.board.lanes
            delegate: C.AbstractButton {
                id: pill
                objectName: "columnPill"
                required property int index
                required property laneRow lane
                readonly property string name: lane.name
                readonly property string colorName: lane.colorName
                readonly property int total: lane.total
                readonly property bool current: nav.currentLane === index
                height: 36
                leftPadding: 12
                rightPadding: 12
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: total === 1 ? qsTr("%1, 1 item").arg(name) : qsTr("%1, %n items", "", total).arg(name)
                Accessible.selected: current
                // Qt's button templates drop a screen reader's Press; it shows the lane as a tap does.
                Accessible.onPressAction: pill.clicked()
                Keys.onReturnPressed: pill.clicked()
                Keys.onEnterPressed: pill.clicked()
                onClicked: nav.row.showLane(index)

                background: Rectangle {
                    radius: height / 2
                    color: pill.current ? Theme.primary : pill.down ? Theme.accent : Theme.secondary
                    border.width: pill.visualFocus ? 2 : 0
                    border.color: Theme.focusRing
                }
                contentItem: Row {
                    spacing: 6
                    ColorDot {
                        colorName: pill.colorName
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: pill.name
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: pill.current ? Theme.primaryForeground : Theme.foreground
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: pill.total
                        font.pixelSize: 12
                        color: pill.current ? Theme.primaryForeground : Theme.mutedForeground
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
