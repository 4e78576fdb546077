import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Shell

// The group "View": "Board" and "Stats", the active one pressed.
RowLayout {
    id: group
    required property SelectionState selection
    property bool iconsOnly: false
    spacing: 4
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("View")

    AppButton {
        objectName: "viewBoardButton"
        Layout.fillWidth: !group.iconsOnly
        variant: "plain"
        size: group.iconsOnly ? "icon" : "small"
        iconName: "kanban"
        text: group.iconsOnly ? "" : qsTr("Board")
        toolTipText: qsTr("Board")
        Accessible.name: qsTr("Board")
        checkable: true
        checked: group.selection.activeView === Views.Board
        onClicked: {
            group.selection.setActiveView(Views.Board)
            checked = Qt.binding(() => group.selection.activeView === Views.Board)
        }
    }
    AppButton {
        objectName: "viewStatsButton"
        Layout.fillWidth: !group.iconsOnly
        variant: "plain"
        size: group.iconsOnly ? "icon" : "small"
        iconName: "bar-chart"
        text: group.iconsOnly ? "" : qsTr("Stats")
        toolTipText: qsTr("Stats")
        Accessible.name: qsTr("Stats")
        checkable: true
        checked: group.selection.activeView === Views.Stats
        onClicked: {
            group.selection.setActiveView(Views.Stats)
            checked = Qt.binding(() => group.selection.activeView === Views.Stats)
        }
    }
}
