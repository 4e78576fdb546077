import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Quorvel.Common
import Quorvel.Review

// The chip on a card in its lane: waiting, changed on GitHub or failed; nothing without a mark.
RowLayout {
    id: chip
    property int syncState: CardSync.None
    readonly property bool problem: syncState === CardSync.Conflict || syncState === CardSync.Failed
    visible: syncState !== CardSync.None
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
        text: chip.syncState === CardSync.Conflict ? qsTr("Changed on GitHub")
            : chip.syncState === CardSync.Failed ? qsTr("Couldn't sync") : qsTr("Waiting to sync")
        color: chip.problem ? Theme.warning : Theme.mutedForeground
        font.family: Theme.font.family
        font.pixelSize: 11
    }
}
