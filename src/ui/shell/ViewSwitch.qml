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
    Accessible.name: "View"

    AppButton {
        objectName: "viewBoardButton"
        Layout.fillWidth: !group.iconsOnly
        variant: "plain"
        size: group.iconsOnly ? "icon" : "small"
        iconName: "kanban"
        text: group.iconsOnly ? "" : "Board"
        toolTipText: "Board"
        Accessible.name: "Board"
        checkable: true
        checked: group.selection.activeView === "board"
        onClicked: {
            group.selection.setActiveView("board")
            checked = Qt.binding(() => group.selection.activeView === "board")
        }
    }
    AppButton {
        objectName: "viewStatsButton"
        Layout.fillWidth: !group.iconsOnly
        variant: "plain"
        size: group.iconsOnly ? "icon" : "small"
        iconName: "bar-chart"
        text: group.iconsOnly ? "" : "Stats"
        toolTipText: "Stats"
        Accessible.name: "Stats"
        checkable: true
        checked: group.selection.activeView === "stats"
        onClicked: {
            group.selection.setActiveView("stats")
            checked = Qt.binding(() => group.selection.activeView === "stats")
        }
    }
}
