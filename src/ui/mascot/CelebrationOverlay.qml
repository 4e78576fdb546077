import QtQuick
import Quorvel.Common

// The cheer after a card reaches a done lane: the celebrating figure (88 px) rises in at the
// bottom-right corner and fades out over 1.2 s, and is gone after 1300 ms. A new `celebrate()`
// starts it over. Never shown when the user asks for less motion; it never takes the pointer.
Item {
    id: overlay

    property real insetRight: 0
    property real insetBottom: 0
    property bool reducedMotion: Theme.reducedMotion
    property int lifetime: 1300
    readonly property bool showing: figureLoader.active

    function celebrate() {
        if (overlay.reducedMotion)
            return
        figureLoader.active = false
        figureLoader.active = true
        removal.restart()
    }

    enabled: false
    Accessible.ignored: true

    Loader {
        id: figureLoader
        active: false
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 24 + overlay.insetRight
        anchors.bottomMargin: 24 + overlay.insetBottom
        sourceComponent: Item {
            id: riser
            implicitWidth: 88
            implicitHeight: 88
            opacity: 0
            Mascot {
                id: figure
                pose: "celebrating"
                size: 88
                transform: Translate { id: lift; y: 28 }
            }
            ParallelAnimation {
                running: true
                NumberAnimation { target: lift; property: "y"; from: 28; to: -10; duration: 1200; easing.type: Easing.OutCubic }
                SequentialAnimation {
                    NumberAnimation { target: riser; property: "opacity"; from: 0; to: 1; duration: 240 }
                    PauseAnimation { duration: 560 }
                    NumberAnimation { target: riser; property: "opacity"; from: 1; to: 0; duration: 400 }
                }
            }
        }
    }

    Timer {
        id: removal
        interval: overlay.lifetime
        onTriggered: figureLoader.active = false
    }
}
