import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// One figure of the row of tiles: a small upper-case label, the figure, an optional note.
Rectangle {
    id: tile

    property string label: ""
    property string value: ""
    property string note: ""
    property string accent: "" // a colour, or empty for the ordinary text colour

    implicitHeight: column.implicitHeight + 32
    implicitWidth: 160
    radius: 8
    color: Theme.card
    border.width: 1
    border.color: Theme.border

    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value + (note !== "" ? " " + note : "")

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 4

        Text {
            textFormat: Text.PlainText
            text: tile.label.toUpperCase()
            color: Theme.mutedForeground
            font.family: Theme.font.family
            font.pixelSize: 11
            font.weight: Font.Medium
            font.letterSpacing: 0.6
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Text {
            textFormat: Text.PlainText
            text: tile.value
            color: tile.accent !== "" ? tile.accent : Theme.foreground
            font.family: Theme.font.family
            font.pixelSize: 28
            font.weight: Font.Bold
            Layout.fillWidth: true
        }
        Text {
            textFormat: Text.PlainText
            visible: tile.note !== ""
            text: tile.note
            color: Theme.mutedForeground
            font.family: Theme.font.family
            font.pixelSize: 12
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
