import QtQuick
import Quorvel.Common

// A heading, announced as one. Level 1 is a screen's title, 2 a dialog's, 3 a section's.
Text {
    property int level: 1
    color: Theme.foreground
    font.family: Theme.font.family
    font.pixelSize: level === 1 ? 24 : level === 2 ? 18 : 15
    font.weight: Font.DemiBold
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    Accessible.role: Accessible.Heading
    Accessible.name: text
    activeFocusOnTab: false
}
