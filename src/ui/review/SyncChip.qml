import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Quorvel.Common

// The chip on a card in its lane: "waiting", "conflict" or "failed"; nothing for "".
RowLayout {
    id: chip
    property string syncState: ""
    readonly property bool problem: syncState === "conflict" || syncState === "failed"
    visible: syncState !== ""
    spacing: 4
    HoverHandler { id: hover }
    PlainToolTip {
        text: chip.problem ? qsTr("A change to this card couldn't sync. Open the card to review it.")
                           : qsTr("Saved on this device. It will sync to GitHub when you're online.")
        shown: hover.hovered
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Icon {
        name: chip.problem ? "alert-triangle" : "cloud-off"
        color: chip.problem ? Theme.warning : Theme.mutedForeground
        width: 12; height: 12
    }
    Text {
        id: label
        textFormat: Text.PlainText
        // On a narrow card the chip gives up its words before the comment count.
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        elide: Text.ElideRight
        text: chip.syncState === "conflict" ? qsTr("Changed on GitHub") : chip.syncState === "failed" ? qsTr("Couldn't sync") : qsTr("Waiting to sync")
        color: chip.problem ? Theme.warning : Theme.mutedForeground
        font.family: Theme.font.family
        font.pixelSize: 11
    }
}
