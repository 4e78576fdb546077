import QtQuick
import Quorvel.Common

// Wobbet, the card-shaped mascot, in one of its poses: "hello" (waving), "carrying" (a card along a
// lane; `walking` makes it step), "resting", "celebrating" (cheering) and "holding" a `drink`
// ("coffee", "pint" or "round"). `animated` brings in the bob, wave, blink, steam and cheers. All
// motion stops when the user asks for less of it; a walking figure then only pulses its opacity.
// Without `accessibleLabel` the drawing is hidden from screen readers.
Item {
    id: root

    property string pose: "hello"
    property real size: 96
    property bool animated: false
    property bool walking: false
    property string drink: "coffee"
    property string accessibleLabel: ""
    property bool reducedMotion: Theme.reducedMotion

    readonly property bool moving: animated && !reducedMotion
    readonly property bool walkingNow: walking && pose === "carrying"
    readonly property bool stepping: walkingNow && !reducedMotion
    readonly property color limbColor: Theme.dark ? "#bdc8db" : "#14213a"

    // Animated phases; the drawing reads them only while their animation runs.
    property real bobY: 0
    property real waveAngle: 0
    property real eyeScale: 1
    property real steamPhase: 0
    property real cheersAngle: 0
    property real walkBobY: 0
    property real legAngle: 0
    property real swayAngle: 0
    property real laneOffset: 0
    property real pulse: 1

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleLabel
    Accessible.ignored: accessibleLabel === ""

    Item {
        id: canvas
        width: 600
        height: 600
        scale: root.size / 600
        transformOrigin: Item.TopLeft
        opacity: root.walkingNow && root.reducedMotion ? root.pulse : 1

        MascotLane {
            visible: root.pose === "carrying"
            offset: root.stepping ? root.laneOffset : 0
            color: Theme.dark ? "#719cd6" : "#2d6cbe"
        }

        Item {
            id: figure
            width: 600
            height: 600
            transform: [
                Rotation {
                    origin.x: 300
                    origin.y: 500
                    angle: root.stepping ? root.swayAngle : (root.pose === "resting" ? -4 : 0)
                },
                Translate {
                    y: (root.moving && !root.stepping ? root.bobY : 0) + (root.stepping ? root.walkBobY : 0)
                       + (root.pose === "resting" ? 24 : 0)
                }
            ]

            MascotPose {
                pose: root.pose
                drink: root.drink
                limbColor: root.limbColor
                eyeScale: root.moving ? root.eyeScale : 1
                waveAngle: root.moving ? root.waveAngle : 0
                legAngle: root.stepping ? root.legAngle : 0
                steamPhase: root.moving ? root.steamPhase : 0.3
                cheersAngle: root.moving ? root.cheersAngle : 0
                steamColor: Theme.dark ? "#cfd6e3" : "#9aa3b5"
            }
        }
    }

    SequentialAnimation {
        running: root.moving && !root.stepping
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "bobY"; from: 0; to: -10; duration: 800; easing.type: Easing.InOutSine }
        NumberAnimation { target: root; property: "bobY"; from: -10; to: 0; duration: 800; easing.type: Easing.InOutSine }
    }
    SequentialAnimation {
        running: root.moving && root.pose === "hello"
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "waveAngle"; from: 0; to: -18; duration: 600; easing.type: Easing.InOutSine }
        NumberAnimation { target: root; property: "waveAngle"; from: -18; to: 10; duration: 600; easing.type: Easing.InOutSine }
        NumberAnimation { target: root; property: "waveAngle"; from: 10; to: -12; duration: 600; easing.type: Easing.InOutSine }
        NumberAnimation { target: root; property: "waveAngle"; from: -12; to: 0; duration: 600; easing.type: Easing.InOutSine }
    }
    SequentialAnimation {
        running: root.moving && root.pose !== "resting"
        loops: Animation.Infinite
        PauseAnimation { duration: 3800 }
        NumberAnimation { target: root; property: "eyeScale"; from: 1; to: 0.1; duration: 90 }
        NumberAnimation { target: root; property: "eyeScale"; from: 0.1; to: 1; duration: 110 }
    }
    NumberAnimation {
        running: root.moving && root.pose === "holding" && root.drink === "coffee"
        loops: Animation.Infinite
        target: root
        property: "steamPhase"
        from: 0
        to: 1
        duration: 2400
    }
    SequentialAnimation {
        running: root.moving && root.pose === "holding" && root.drink === "round"
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "cheersAngle"; from: 0; to: 9; duration: 1800; easing.type: Easing.InOutSine }
        NumberAnimation { target: root; property: "cheersAngle"; from: 9; to: 0; duration: 1800; easing.type: Easing.InOutSine }
    }

    // Walking: the body bobs, the legs step in opposite phase, the figure sways, the lane moves.
    SequentialAnimation {
        running: root.stepping
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "walkBobY"; from: 0; to: -9; duration: 225; easing.type: Easing.OutSine }
        NumberAnimation { target: root; property: "walkBobY"; from: -9; to: 0; duration: 225; easing.type: Easing.InSine }
    }
    SequentialAnimation {
        running: root.stepping
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "legAngle"; from: 14; to: -14; duration: 450; easing.type: Easing.InOutSine }
        NumberAnimation { target: root; property: "legAngle"; from: -14; to: 14; duration: 450; easing.type: Easing.InOutSine }
    }
    SequentialAnimation {
        running: root.stepping
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "swayAngle"; from: -2.5; to: 2.5; duration: 900; easing.type: Easing.InOutSine }
        NumberAnimation { target: root; property: "swayAngle"; from: 2.5; to: -2.5; duration: 900; easing.type: Easing.InOutSine }
    }
    NumberAnimation {
        running: root.stepping
        loops: Animation.Infinite
        target: root
        property: "laneOffset"
        from: 0
        to: 10
        duration: 900
    }
    SequentialAnimation {
        running: root.walkingNow && root.reducedMotion
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "pulse"; from: 1; to: 0.6; duration: 1200; easing.type: Easing.InOutSine }
        NumberAnimation { target: root; property: "pulse"; from: 0.6; to: 1; duration: 1200; easing.type: Easing.InOutSine }
    }
}
