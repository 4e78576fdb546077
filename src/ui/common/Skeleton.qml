import QtQuick
import Quorvel.Common

// A placeholder block shown while something loads; it breathes unless motion is reduced.
Rectangle {
    id: block
    implicitHeight: 16
    implicitWidth: 120
    radius: 4
    color: Theme.muted
    Accessible.ignored: true

    SequentialAnimation on opacity {
        running: block.visible && !Theme.reducedMotion
        loops: Animation.Infinite
        NumberAnimation { from: 1; to: 0.5; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.5; to: 1; duration: 900; easing.type: Easing.InOutQuad }
    }
}
