import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Review

// The board's strip of Changes that could not sync, with "Review"/"Hide". The board view keeps
// `expanded` so that it survives the strip going away and coming back.
Rectangle {
    id: strip
    property ChangeRowList problems: null // with the titles of their cards
    property bool expanded: false
    signal discard(string id)
    signal retry(string id)
    signal useMine(string id)
    visible: problems !== null && problems.count > 0
    implicitHeight: visible ? column.implicitHeight + 12 : 0
    color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.10)
    Accessible.role: Accessible.AlertMessage

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 6; leftMargin: 12; rightMargin: 12 }
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Icon { name: "alert-triangle"; color: Theme.warning; width: 14; height: 14 }
            BodyText {
                Layout.fillWidth: true
                elide: Text.ElideRight
                small: true
                text: strip.problems.count === 1 ? qsTr("1 change couldn't sync to GitHub.")
                                                 : qsTr("%n changes couldn't sync to GitHub.", "", strip.problems.count)
            }
            AppButton {
                objectName: "reviewToggle"
                variant: "plain"; size: "small"
                text: strip.expanded ? qsTr("Hide") : qsTr("Review")
                iconName: strip.expanded ? "chevron-up" : "chevron-down"
                Accessible.role: Accessible.Button
                Accessible.checkable: true
                Accessible.checked: strip.expanded
                onClicked: strip.expanded = !strip.expanded
            }
        }
        Repeater {
            model: strip.expanded ? strip.problems : null
            delegate: ColumnLayout {
                id: problem
                required property changeRow change
                Layout.fillWidth: true
                Divider { Layout.fillWidth: true; color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.30) }
                ChangeRow {
                    Layout.fillWidth: true
                    change: problem.change
                    showCardTitle: true
                    onDiscard: (id) => strip.discard(id)
                    onRetry: (id) => strip.retry(id)
                    onUseMine: (id) => strip.useMine(id)
                }
            }
        }
    }
}
