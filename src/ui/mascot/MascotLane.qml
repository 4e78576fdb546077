import QtQuick
import QtQuick.Shapes

// The blue lane the mascot carries its card along: a soft band with a dashed line whose dashes
// move by `offset` (in dash units: 10 is one 100 px step of the pattern).
Item {
    id: lane

    property real offset: 0
    property color color: "#2d6cbe"

    width: 600
    height: 600

    Rectangle {
        x: 36
        y: 506
        width: 528
        height: 52
        radius: 26
        color: lane.color
        opacity: 0.16
        antialiasing: true
    }

    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: lane.color
            strokeWidth: 10
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            strokeStyle: ShapePath.DashLine
            dashPattern: [6, 4]
            dashOffset: lane.offset
            startX: 60; startY: 532
            PathLine { x: 540; y: 532 }
        }
    }
}
