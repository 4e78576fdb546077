import QtQuick
import QtQuick.Shapes

// What the mascot holds, drawn on its 600 × 600 canvas by its right hand: a steaming cup
// ("coffee"), a pint glass ("pint") or two glasses raised in a toast ("round").
Item {
    id: drink

    property string kind: "coffee"
    property real steamPhase: 0.35 // 0…1 through one rise of the wisps
    property real cheersAngle: 0
    property color steamColor: "#9aa3b5"

    readonly property color navy: "#14213A"
    readonly property color amber: "#F2B33D"
    readonly property color foam: "#FFF8EA"

    width: 600
    height: 600

    // The cup, its amber sleeve and handle.
    Shape {
        visible: drink.kind === "coffee"
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: drink.navy
            strokeWidth: 9
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 505; startY: 318
            PathQuad { x: 526; y: 344; controlX: 536; controlY: 322 }
            PathQuad { x: 499; y: 360; controlX: 518; controlY: 362 }
        }
        ShapePath {
            strokeColor: drink.navy
            strokeWidth: 9
            joinStyle: ShapePath.RoundJoin
            fillColor: "#ffffff"
            startX: 434; startY: 300
            PathLine { x: 512; y: 300 }
            PathLine { x: 502; y: 374 }
            PathQuad { x: 490; y: 382; controlX: 500; controlY: 382 }
            PathLine { x: 456; y: 382 }
            PathQuad { x: 444; y: 374; controlX: 446; controlY: 382 }
            PathLine { x: 434; y: 300 }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: drink.amber
            startX: 439; startY: 326
            PathLine { x: 507; y: 326 }
            PathLine { x: 504; y: 350 }
            PathLine { x: 442; y: 350 }
        }
    }

    // Three wisps of steam, 0.8 s apart, each rising 40 px and fading.
    Repeater {
        model: drink.kind === "coffee" ? 3 : 0
        delegate: Shape {
            id: wisp
            required property int index
            readonly property real t: (drink.steamPhase + index / 3) % 1
            anchors.fill: parent
            antialiasing: true
            opacity: Math.sin(Math.PI * t) * 0.85
            transform: Translate { y: -40 * wisp.t }
            ShapePath {
                strokeColor: drink.steamColor
                strokeWidth: 7
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                startX: 454 + wisp.index * 19; startY: 284
                PathQuad { relativeX: 0; relativeY: -22; relativeControlX: -10; relativeControlY: -11 }
                PathQuad { relativeX: 0; relativeY: -22; relativeControlX: 10; relativeControlY: -11 }
            }
        }
    }

    // The pint: foam over amber beer in a glass that narrows a little towards its foot.
    Item {
        visible: drink.kind === "pint"
        width: 600
        height: 600
        PintGlass {
            x: 432
            y: 262
        }
    }

    // The round: two glasses clinking above the head, tilting further on a cheer.
    Item {
        visible: drink.kind === "round"
        width: 600
        height: 600
        PintGlass {
            x: 226
            y: 44
            scale: 0.9
            transform: Rotation { origin.x: 33; origin.y: 110; angle: 10 - drink.cheersAngle }
        }
        PintGlass {
            x: 308
            y: 44
            scale: 0.9
            transform: Rotation { origin.x: 33; origin.y: 110; angle: -10 + drink.cheersAngle }
        }
    }
}
