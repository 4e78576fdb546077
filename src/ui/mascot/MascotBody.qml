import QtQuick
import QtQuick.Shapes

// The mascot's body on its 600 × 600 canvas: a card with rounded corners, cream with an amber
// top band and a navy outline, and its face. The face can blink (`eyeScale`), sleep or cheer.
Item {
    id: body

    property real eyeScale: 1
    property bool eyesClosed: false
    property string mouth: "smile" // "smile", "open" or "calm"

    readonly property color navy: "#14213A"
    readonly property color cream: "#F6F1E7"
    readonly property color amber: "#F2B33D"

    width: 600
    height: 600

    Shape {
        anchors.fill: parent
        antialiasing: true

        // The card itself.
        ShapePath {
            strokeColor: "transparent"
            fillColor: body.cream
            startX: 234; startY: 170
            PathLine { x: 366; y: 170 }
            PathArc { x: 400; y: 204; radiusX: 34; radiusY: 34 }
            PathLine { x: 400; y: 396 }
            PathArc { x: 366; y: 430; radiusX: 34; radiusY: 34 }
            PathLine { x: 234; y: 430 }
            PathArc { x: 200; y: 396; radiusX: 34; radiusY: 34 }
            PathLine { x: 200; y: 204 }
            PathArc { x: 234; y: 170; radiusX: 34; radiusY: 34 }
        }
        // The amber band across its top, following the rounded corners.
        ShapePath {
            strokeColor: "transparent"
            fillColor: body.amber
            startX: 200; startY: 236
            PathLine { x: 200; y: 204 }
            PathArc { x: 234; y: 170; radiusX: 34; radiusY: 34 }
            PathLine { x: 366; y: 170 }
            PathArc { x: 400; y: 204; radiusX: 34; radiusY: 34 }
            PathLine { x: 400; y: 236 }
            PathLine { x: 200; y: 236 }
        }
        // The band's lower edge.
        ShapePath {
            strokeColor: body.navy
            strokeWidth: 9
            fillColor: "transparent"
            startX: 204; startY: 236
            PathLine { x: 396; y: 236 }
        }
        // A title line on the band, like the first line of a card.
        ShapePath {
            strokeColor: body.cream
            strokeWidth: 12
            capStyle: ShapePath.RoundCap
            fillColor: "transparent"
            startX: 236; startY: 204
            PathLine { x: 306; y: 204 }
        }
        // The outline, drawn last so that it covers the edges of the band.
        ShapePath {
            strokeColor: body.navy
            strokeWidth: 13
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            startX: 234; startY: 170
            PathLine { x: 366; y: 170 }
            PathArc { x: 400; y: 204; radiusX: 34; radiusY: 34 }
            PathLine { x: 400; y: 396 }
            PathArc { x: 366; y: 430; radiusX: 34; radiusY: 34 }
            PathLine { x: 234; y: 430 }
            PathArc { x: 200; y: 396; radiusX: 34; radiusY: 34 }
            PathLine { x: 200; y: 204 }
            PathArc { x: 234; y: 170; radiusX: 34; radiusY: 34 }
        }
    }

    // Cheeks.
    Repeater {
        model: [232, 346]
        delegate: Rectangle {
            required property int modelData
            x: modelData
            y: 330
            width: 26
            height: 16
            radius: 8
            color: "#F2A08A"
            opacity: 0.75
            antialiasing: true
        }
    }

    // Open eyes, squashed by `eyeScale` for a blink.
    Repeater {
        model: [262, 338]
        delegate: Item {
            required property int modelData
            visible: !body.eyesClosed
            x: modelData - 14
            y: 282
            width: 28
            height: 36
            transform: Scale { origin.y: 18; yScale: body.eyeScale }
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: body.navy
                antialiasing: true
            }
            Rectangle {
                x: 14
                y: 7
                width: 9
                height: 9
                radius: 4.5
                color: "#ffffff"
                antialiasing: true
            }
        }
    }

    Shape {
        anchors.fill: parent
        antialiasing: true

        // Closed eyes: two gentle curves.
        ShapePath {
            strokeColor: body.eyesClosed ? body.navy : "transparent"
            strokeWidth: 8
            capStyle: ShapePath.RoundCap
            fillColor: "transparent"
            startX: 247; startY: 300
            PathQuad { x: 277; y: 300; controlX: 262; controlY: 316 }
            PathMove { x: 323; y: 300 }
            PathQuad { x: 353; y: 300; controlX: 338; controlY: 316 }
        }
        // The smile, or a calmer line while resting.
        ShapePath {
            strokeColor: body.mouth === "open" ? "transparent" : body.navy
            strokeWidth: 9
            capStyle: ShapePath.RoundCap
            fillColor: "transparent"
            startX: body.mouth === "calm" ? 282 : 270
            startY: 346
            PathQuad {
                x: body.mouth === "calm" ? 318 : 330
                y: 346
                controlX: 300
                controlY: body.mouth === "calm" ? 358 : 376
            }
        }
        // A cheering open mouth.
        ShapePath {
            strokeColor: body.mouth === "open" ? body.navy : "transparent"
            strokeWidth: 6
            joinStyle: ShapePath.RoundJoin
            fillColor: body.mouth === "open" ? body.navy : "transparent"
            startX: 266; startY: 340
            PathLine { x: 334; y: 340 }
            PathQuad { x: 266; y: 340; controlX: 300; controlY: 400 }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: body.mouth === "open" ? "#E86A5C" : "transparent"
            startX: 282; startY: 362
            PathQuad { x: 318; y: 362; controlX: 300; controlY: 348 }
            PathQuad { x: 282; y: 362; controlX: 300; controlY: 382 }
        }
    }
}
