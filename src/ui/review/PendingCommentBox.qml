import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Quorvel.Common
import Quorvel.Review

// A queued comment in the card panel: dashed box, its state, its message and its text as typed.
Item {
    id: box
    required property changeRow change
    signal discard(string id)
    signal retry(string id)
    signal useMine(string id)
    implicitHeight: column.implicitHeight + 16

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.border
            strokeWidth: 1
            strokeStyle: ShapePath.DashLine
            fillColor: "transparent"
            startX: 0; startY: 0
            PathLine { x: box.width - 1; y: 0 }
            PathLine { x: box.width - 1; y: box.height - 1 }
            PathLine { x: 0; y: box.height - 1 }
            PathLine { x: 0; y: 0 }
        }
    }
    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Icon { visible: !!box.change.pending; name: "cloud-off"; width: 14; height: 14; color: Theme.mutedForeground }
            BodyText {
                text: box.change.pending ? qsTr("Waiting to sync") : qsTr("Couldn't post")
                small: true; muted: true; Layout.fillWidth: true
            }
            ChangeActions {
                kind: box.change.actions
                changeId: box.change.id || ""
                onDiscard: (id) => box.discard(id)
                onRetry: (id) => box.retry(id)
                onUseMine: (id) => box.useMine(id)
            }
        }
        BodyText { visible: !!box.change.message; text: box.change.message || ""; small: true; muted: true; wrapMode: Text.Wrap; Layout.fillWidth: true }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: box.change.body || ""
            color: Theme.foreground
            font.family: Theme.font.family
            font.pixelSize: 14
        }
    }
}
