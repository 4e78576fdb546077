import QtQuick
import Quorvel.Common

// A turning ring that says "working". Stands still when the user asked for less motion.
Item {
    id: root
    property real size: 32
    property color color: Theme.mutedForeground
    property bool running: visible

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("Loading")

    Icon {
        id: ring
        anchors.fill: parent
        name: "loader"
        color: root.color
        RotationAnimator on rotation {
            running: root.running && !Theme.reducedMotion
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
