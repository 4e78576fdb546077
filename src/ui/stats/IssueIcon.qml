import QtQuick

// GitHub's issue mark: a ring with a dot in its middle.
Item {
    id: icon
    property color color: "#22c55e"
    implicitWidth: 16
    implicitHeight: 16
    Accessible.ignored: true

    Rectangle {
        anchors.centerIn: parent
        width: icon.width * 0.84
        height: width
        radius: width / 2
        color: "transparent"
        border.width: Math.max(1.5, icon.width * 0.12)
        border.color: icon.color
    }
    Rectangle {
        anchors.centerIn: parent
        width: icon.width * 0.26
        height: width
        radius: width / 2
        color: icon.color
    }
}
