import QtQuick
import QtQuick.Templates as T
import Quorvel.Common

// An on/off switch, "small" (36 × 20 px) or "medium" (44 × 24 px); 51 × 31 px on touch platforms.
// Screen readers hear it as a checkable control named by `label` and described by `description`.
T.Switch {
    id: control

    property string size: "medium"
    property string label: ""
    property string description: ""

    readonly property real trackWidth: Platform.touch ? 51 : size === "small" ? 36 : 44
    readonly property real trackHeight: Platform.touch ? 31 : size === "small" ? 20 : 24
    readonly property real knobSize: Platform.touch ? 27 : size === "small" ? 16 : 20

    implicitWidth: trackWidth
    implicitHeight: trackHeight
    padding: 0
    spacing: 0
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.6

    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.description: description
    Accessible.checkable: true
    Accessible.checked: checked
    // As a click does: the owner hears `toggled`, which toggle() alone does not send.
    Accessible.onToggleAction: control.activate()
    Accessible.onPressAction: control.activate()
    function activate() {
        control.toggle()
        control.toggled()
        control.clicked()
    }

    indicator: Rectangle {
        width: control.trackWidth
        height: control.trackHeight
        radius: height / 2
        color: control.checked ? Theme.primary : Theme.input
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.focusRing

        Rectangle {
            width: control.knobSize
            height: control.knobSize
            radius: width / 2
            y: (parent.height - height) / 2
            x: control.checked ? parent.width - width - y : y
            color: Theme.dark && !control.checked ? Theme.foreground : "#ffffff"
            Behavior on x {
                NumberAnimation { duration: Theme.reducedMotion ? 0 : 120 }
            }
        }
    }
    contentItem: Item {}
}
