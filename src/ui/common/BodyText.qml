import QtQuick
import Quorvel.Common

// Running text in the interface font; `muted` for the quieter explanations.
Text {
    property bool muted: false
    property bool small: false
    color: muted ? Theme.mutedForeground : Theme.foreground
    font.family: Theme.font.family
    font.pixelSize: small ? 12 : 14
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    lineHeight: 1.15
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
