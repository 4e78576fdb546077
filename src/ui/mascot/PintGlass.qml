import QtQuick
import QtQuick.Shapes

// A pint glass, 66 × 118 in the mascot's canvas units: amber beer under a cap of foam.
Shape {
    width: 66
    height: 118
    antialiasing: true

    // Beer.
    ShapePath {
        strokeColor: "transparent"
        fillColor: "#F2B33D"
        startX: 4; startY: 30
        PathLine { x: 62; y: 30 }
        PathLine { x: 55; y: 112 }
        PathLine { x: 11; y: 112 }
    }
    // Foam, with a soft wavy top.
    ShapePath {
        strokeColor: "transparent"
        fillColor: "#FFF8EA"
        startX: 2; startY: 34
        PathLine { x: 2; y: 14 }
        PathQuad { x: 24; y: 10; controlX: 12; controlY: 0 }
        PathQuad { x: 46; y: 10; controlX: 35; controlY: 2 }
        PathQuad { x: 64; y: 14; controlX: 58; controlY: 2 }
        PathLine { x: 64; y: 34 }
    }
    // A glint on the glass.
    ShapePath {
        strokeColor: "#ffffff"
        strokeWidth: 6
        capStyle: ShapePath.RoundCap
        fillColor: "transparent"
        startX: 16; startY: 50
        PathLine { x: 20; y: 96 }
    }
    // The glass.
    ShapePath {
        strokeColor: "#14213A"
        strokeWidth: 8
        joinStyle: ShapePath.RoundJoin
        fillColor: "transparent"
        startX: 2; startY: 8
        PathLine { x: 64; y: 8 }
        PathLine { x: 56; y: 114 }
        PathLine { x: 10; y: 114 }
        PathLine { x: 2; y: 8 }
    }
}
