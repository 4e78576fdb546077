import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Review

// One queued Change: its icon, what it does, whether it waits, its message, and its actions.
ColumnLayout {
    id: row
    property changeRow change
    property bool showCardTitle: false
    signal discard(string id)
    signal retry(string id)
    signal useMine(string id)
    spacing: 2

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Icon {
            name: row.change.pending ? "cloud-off" : "alert-triangle"
            color: row.change.pending ? Theme.mutedForeground : Theme.warning
            width: 14; height: 14
        }
        Text {
            Layout.fillWidth: true
            elide: Text.ElideRight
            textFormat: Text.StyledText
            font.family: Theme.font.family
            font.pixelSize: 13
            color: Theme.foreground
            readonly property string mutedHex: Theme.mutedForeground.toString()
            function escaped(s) { return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;") }
            text: escaped(row.change.text)
                  + (row.showCardTitle && row.change.cardTitle ? "<font color='" + mutedHex + "'> · " + escaped(row.change.cardTitle) + "</font>" : "")
                  + (row.change.pending ? "<font color='" + mutedHex + "'>" + qsTr(" · waiting to sync") + "</font>" : "")
        }
        ChangeActions {
            kind: row.change.actions
            changeId: row.change.id || ""
            onDiscard: (id) => row.discard(id)
            onRetry: (id) => row.retry(id)
            onUseMine: (id) => row.useMine(id)
        }
    }
    BodyText {
        visible: !!row.change.message
        text: row.change.message || ""
        small: true; muted: true
        Layout.leftMargin: 22
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }
}
