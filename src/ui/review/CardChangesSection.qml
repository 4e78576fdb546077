import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Review

// "Changes not yet on GitHub": the card's queued Changes other than comments, at the top of the
// card panel.
Rectangle {
    id: section
    property ChangeRowList changes: null
    property bool hasProblem: false
    signal discard(string id)
    signal retry(string id)
    signal useMine(string id)
    implicitHeight: column.implicitHeight + 16
    radius: 6
    color: hasProblem ? Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.08) : Theme.muted
    border.color: hasProblem ? Theme.warning : Theme.border
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Changes not yet on GitHub")

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        spacing: 6
        Repeater {
            model: section.changes
            delegate: ColumnLayout {
                id: entry
                required property changeRow change
                required property int index
                Layout.fillWidth: true
                Divider { visible: entry.index > 0; Layout.fillWidth: true }
                ChangeRow {
                    Layout.fillWidth: true
                    change: entry.change
                    onDiscard: (id) => section.discard(id)
                    onRetry: (id) => section.retry(id)
                    onUseMine: (id) => section.useMine(id)
                }
            }
        }
    }
}
