import QtQuick

// The mascot's parts placed for one pose on the 600 × 600 canvas: legs and arms behind the card
// body, then what the pose holds, with the hand that holds it in front.
Item {
    id: parts

    property string pose: "hello"
    property string drink: "coffee"
    property color limbColor: "#14213a"
    property real eyeScale: 1
    property real waveAngle: 0
    property real legAngle: 0
    property real steamPhase: 0.3
    property real cheersAngle: 0
    property color steamColor: "#9aa3b5"

    readonly property bool resting: pose === "resting"
    readonly property bool holding: pose === "holding"
    readonly property bool round: holding && drink === "round"

    // Points of each limb per pose, first point at the joint.
    readonly property list<point> leftLeg: resting ? [Qt.point(262, 396), Qt.point(256, 452), Qt.point(226, 458)]
                                           : [Qt.point(262, 396), Qt.point(256, 496), Qt.point(226, 500)]
    readonly property list<point> rightLeg: resting ? [Qt.point(338, 396), Qt.point(344, 452), Qt.point(374, 458)]
                                            : [Qt.point(338, 396), Qt.point(344, 496), Qt.point(374, 500)]
    readonly property list<point> leftArm: {
        switch (pose) {
        case "celebrating": return [Qt.point(212, 304), Qt.point(140, 204)]
        case "carrying": return [Qt.point(206, 300), Qt.point(168, 206), Qt.point(234, 132)]
        case "resting": return [Qt.point(212, 330), Qt.point(182, 410)]
        default:
            return round ? [Qt.point(206, 300), Qt.point(168, 214), Qt.point(252, 150)]
                         : [Qt.point(210, 318), Qt.point(166, 396)]
        }
    }
    readonly property list<point> rightArm: {
        switch (pose) {
        case "hello": return [Qt.point(392, 304), Qt.point(454, 222)]
        case "celebrating": return [Qt.point(388, 304), Qt.point(460, 204)]
        case "carrying": return [Qt.point(394, 300), Qt.point(432, 206), Qt.point(366, 132)]
        case "resting": return [Qt.point(388, 330), Qt.point(418, 410)]
        case "holding":
            return round ? [Qt.point(394, 300), Qt.point(432, 214), Qt.point(348, 150)]
                         : [Qt.point(396, 318), Qt.point(424, 388), Qt.point(452, 356)]
        default: return [Qt.point(390, 318), Qt.point(434, 396)]
        }
    }

    width: 600
    height: 600

    MascotLimb { points: parts.leftLeg; color: parts.limbColor; hand: false; angle: parts.legAngle }
    MascotLimb { points: parts.rightLeg; color: parts.limbColor; hand: false; angle: -parts.legAngle }
    MascotLimb { points: parts.leftArm; color: parts.limbColor }
    MascotLimb {
        visible: !(parts.holding && !parts.round)
        points: parts.rightArm
        color: parts.limbColor
        angle: parts.pose === "hello" ? parts.waveAngle : 0
    }

    MascotBody {
        eyeScale: parts.eyeScale
        eyesClosed: parts.resting
        mouth: parts.pose === "celebrating" ? "open" : parts.resting ? "calm" : "smile"
    }

    // The card carried overhead.
    MiniCard {
        visible: parts.pose === "carrying"
        x: 214
        y: 62
    }

    // Confetti around a cheer.
    Repeater {
        model: parts.pose === "celebrating"
               ? [[120, 120, 20, "#F2B33D"], [470, 110, -25, "#3b82f6"], [180, 60, 40, "#ec4899"],
                  [420, 50, -10, "#22c55e"], [510, 190, 30, "#ec4899"], [90, 210, -35, "#3b82f6"],
                  [300, 40, 15, "#F2B33D"]]
               : []
        delegate: Rectangle {
            required property var modelData
            x: modelData[0]
            y: modelData[1]
            width: 22
            height: 12
            radius: 3
            rotation: modelData[2]
            color: modelData[3]
            antialiasing: true
        }
    }

    // Sleep marks while resting.
    Text {
        textFormat: Text.PlainText
        visible: parts.resting
        x: 412
        y: 92
        //: The small letter of the resting figure's snore; a language may snore with another letter.
        text: qsTr("z", "snore, small")
        color: parts.limbColor
        font.pixelSize: 54
        font.weight: Font.Bold
        Accessible.ignored: true
    }
    Text {
        textFormat: Text.PlainText
        visible: parts.resting
        x: 452
        y: 40
        text: qsTr("Z", "snore, large")
        color: parts.limbColor
        font.pixelSize: 70
        font.weight: Font.Bold
        Accessible.ignored: true
    }

    MascotDrink {
        visible: parts.holding
        kind: parts.drink
        steamPhase: parts.steamPhase
        cheersAngle: parts.cheersAngle
        steamColor: parts.steamColor
    }

    // The hand holding a cup or a pint, in front of it.
    MascotLimb {
        visible: parts.holding && !parts.round
        points: parts.rightArm
        color: parts.limbColor
    }
}
