import QtQuick
import Quorvel.Common

// The app icon with the product name beside it, in the current text colour at 78 % of the icon's
// height and 0.32 × the height away from it.
Row {
    id: mark
    property real iconSize: 32

    spacing: iconSize * 0.32
    Accessible.role: Accessible.StaticText
    Accessible.name: "Quorvel"

    AppIcon {
        size: mark.iconSize
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        textFormat: Text.PlainText
        text: "Quorvel"
        color: Theme.foreground
        font.family: Theme.font.family
        font.pixelSize: mark.iconSize * 0.78
        font.weight: Font.Bold
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
    }
}
