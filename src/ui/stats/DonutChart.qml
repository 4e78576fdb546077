import QtQuick
import QtQuick.Shapes
import Quorvel.Common
import Quorvel.Stats

// A ring of slices over a total, drawn on a 100 × 100 canvas scaled to `size`: radius 36, ring
// width 14, clockwise from the top with flat ends. A slice holding the whole total closes the ring;
// slices that add up to less leave the rest of it open. The total stands in the centre.
Item {
    id: chart

    property StatsRowsModel model: null // rows with count, offset and color
    property int total: 0
    property real size: 128
    readonly property real unit: size / 100

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true // the legend beside it says the same in words

    Repeater {
        model: chart.model
        delegate: Shape {
            id: slice
            required property int count
            required property int offset
            required property color color

            anchors.fill: parent
            visible: count > 0 && chart.total > 0
            antialiasing: true

            ShapePath {
                strokeColor: slice.color
                strokeWidth: 14 * chart.unit
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                PathAngleArc {
                    centerX: 50 * chart.unit
                    centerY: 50 * chart.unit
                    radiusX: 36 * chart.unit
                    radiusY: 36 * chart.unit
                    startAngle: -90 + 360 * slice.offset / Math.max(1, chart.total)
                    sweepAngle: slice.count >= chart.total ? 360 : 360 * slice.count / Math.max(1, chart.total)
                }
            }
        }
    }

    Column {
        anchors.centerIn: parent
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: chart.total
            color: Theme.foreground
            font.family: Theme.font.family
            font.pixelSize: 14 * chart.unit
            font.weight: Font.Bold
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("items")
            color: Theme.mutedForeground
            font.family: Theme.font.family
            font.pixelSize: 7 * chart.unit
        }
    }
}
