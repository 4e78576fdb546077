import QtQuick
import Quorvel.Common

// The app icon with the product's name beside it.
Row {
    property real size: 30
    spacing: Math.round(size * 0.35)
    Accessible.role: Accessible.StaticText
    Accessible.name: "Quorvel"

    Icon {
        name: "app-icon"
        width: parent.size
        height: parent.size
    }
    Text {
        textFormat: Text.PlainText
        text: "Quorvel"
        color: Theme.foreground
        font.family: Theme.font.family
        font.pixelSize: Math.round(parent.size * 0.72)
        font.weight: Font.Bold
        anchors.verticalCenter: parent.verticalCenter
    }
}
