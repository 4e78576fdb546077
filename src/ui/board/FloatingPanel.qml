import QtQuick
import Quorvel.Common

// The card detail panel on touch platforms: a dialog floating over the right edge of the lanes,
// 440 px wide; on a phone the whole screen inside the safe area; on an open foldable's wide
// screen half the window. Presses inside never reach the board underneath.
Item {
    id: host
    objectName: "floatingCardPanel"
    required property string title
    property bool shown: false
    // Beside a phone's full screen, the panel lies over the lanes, under the header and strips,
    // as the desktop's column does.
    property real lanesTop: 0
    // The panel goes in here.
    property alias content: content
    readonly property bool fullScreen: Platform.phone

    visible: shown
    z: 100
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    // On a phone the host is parented to the window's content: the whole screen, inside the
    // insets. Elsewhere it hangs at the right edge of the board.
    x: fullScreen ? Platform.insetLeft : parent.width - width
    y: fullScreen ? Platform.insetTop : lanesTop
    width: fullScreen ? parent.width - Platform.insetLeft - Platform.insetRight
         : Platform.foldWide ? Math.max(0, Platform.windowWidth / 2 - Platform.insetRight)
         : Math.min(440, parent.width)
    height: fullScreen ? parent.height - Platform.insetTop - Platform.insetBottom : parent.height - lanesTop

    // A large soft shadow to the left, where the panel lies over the lanes.
    Repeater {
        model: host.fullScreen ? 0 : 6
        Rectangle {
            required property int index
            x: -(index + 1) * 4
            y: -(index + 1) * 2
            width: host.width + (index + 1) * 8
            height: host.height + (index + 1) * 4
            radius: (index + 1) * 4
            color: Qt.rgba(0, 0, 0, Theme.dark ? 0.08 : 0.035)
        }
    }

    // Full screen, the board does not show around the panel in the safe-area margins.
    Rectangle {
        visible: host.fullScreen
        x: -host.x
        y: -host.y
        width: host.parent ? host.parent.width : 0
        height: host.parent ? host.parent.height : 0
        color: Theme.background
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onPressed: mouse => mouse.accepted = true
        onWheel: wheel => wheel.accepted = true
    }
    Item {
        id: content
        anchors.fill: parent
    }
}
