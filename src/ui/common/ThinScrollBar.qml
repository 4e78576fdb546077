import QtQuick
import QtQuick.Templates as T
import Quorvel.Common

// The 6 px scrollbar: a transparent track and a thumb in the border colour, darker on hover.
T.ScrollBar {
    id: bar
    implicitWidth: orientation === Qt.Vertical ? 6 : 0
    implicitHeight: orientation === Qt.Horizontal ? 6 : 0
    padding: 0
    minimumSize: 0.05
    hoverEnabled: true
    visible: size < 1.0
    policy: T.ScrollBar.AsNeeded

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: 3
        color: bar.hovered || bar.pressed
               ? Qt.rgba(Theme.mutedForeground.r, Theme.mutedForeground.g, Theme.mutedForeground.b, 0.5)
               : Theme.border
    }
}
