import QtQuick
import Quorvel.Common

// The login a group of boards belongs to (the user's own, or an organisation's).
Text {
    textFormat: Text.PlainText
    color: Theme.mutedForeground
    font.family: Theme.font.family
    font.pixelSize: 11
    font.weight: Font.DemiBold
    font.letterSpacing: 0.3
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
