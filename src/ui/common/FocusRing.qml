import QtQuick
import Quorvel.Common

// The keyboard focus ring around its parent, for things a click acts on that are not buttons:
// a heading or a text that turns into a field, a small link icon.
Rectangle {
    property bool shown: false
    objectName: "focusRing"
    visible: shown
    anchors.fill: parent
    anchors.margins: -3
    radius: 4
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
}
