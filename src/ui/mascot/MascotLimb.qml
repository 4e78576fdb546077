import QtQuick
import QtQuick.Shapes

// An arm or a leg of the mascot on its 600 × 600 canvas: a thick rounded stroke through `points`,
// with a round hand or a foot at its end. It turns by `angle` around its first point (shoulder or hip).
Item {
    id: limb

    property list<point> points: [] // the first is the joint it turns around
    property color color: "#14213a"
    property real angle: 0
    property bool hand: true

    readonly property point joint: points.length > 0 ? points[0] : Qt.point(0, 0)
    readonly property point tip: points.length > 0 ? points[points.length - 1] : Qt.point(0, 0)

    width: 600
    height: 600
    transform: Rotation {
        origin.x: limb.joint.x
        origin.y: limb.joint.y
        angle: limb.angle
    }

    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: limb.color
            strokeWidth: 18
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathPolyline { path: limb.points }
        }
    }

    Rectangle {
        visible: limb.hand
        x: limb.tip.x - 14
        y: limb.tip.y - 14
        width: 28
        height: 28
        radius: 14
        color: limb.color
        antialiasing: true
    }
}
