import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls as C
import Quorvel.Common

// The header's refresh button: an icon button whose arrow turns while `spinning`.
T.AbstractButton {
    id: button

    property bool spinning: false
    property string toolTipText: ""

    implicitWidth: 36
    implicitHeight: 36
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.5

    Accessible.role: Accessible.Button
    Accessible.name: toolTipText
    Accessible.onPressAction: button.clicked()
    PlainToolTip { text: button.toolTipText; shown: button.hovered }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            width: 18
            height: 18
            name: "refresh"
            color: Theme.foreground
            RotationAnimator on rotation {
                running: button.spinning && !Theme.reducedMotion
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
    }

    background: Rectangle {
        radius: 6
        color: button.down ? Theme.secondary : button.hovered ? Theme.accent : "transparent"
        border.width: button.visualFocus ? 1 : 0
        border.color: Theme.focusRing
    }
}
