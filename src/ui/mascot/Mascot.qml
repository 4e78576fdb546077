import QtQuick
import Quorvel.Common

// Wobbet, the card-shaped mascot, in one of its poses: "hello" (waving), "carrying" (a card along a
// lane; `walking` makes it step), "resting", "celebrating" (cheering) and "holding" a `drink`
// ("coffee", "pint" or "round"). `animated` brings in the bob, wave, blink, steam and cheers. All
// motion stops when the user asks for less of it; a walking figure then only pulses its opacity.
// Without `accessibleLabel` the drawing is hidden from screen readers.
//
// Motion comes in short bursts with long rests between them, and only while the figure can be
// seen: shown, in a window that is on screen and in front. Every frame of motion repaints the
// window, which costs a whole core on a machine that draws without a GPU; a figure that moved all
// the time would burn that while the user only reads the screen. Each burst runs every motion
// through whole cycles, so the figure always comes to rest in its resting look.
Item {
    id: root

    property string pose: "hello"
    property real size: 96
    property bool animated: false
    property bool walking: false
    property string drink: "coffee"
    property string accessibleLabel: ""
    property bool reducedMotion: Theme.reducedMotion
    // The rest between two bursts: longer than half a minute, so that any half minute holds at
    // most one burst.
    property int restMs: 30000

    readonly property bool walkingNow: walking && pose === "carrying"
    readonly property color limbColor: Theme.dark ? "#bdc8db" : "#14213a"

    // Whether the figure can be seen: it and every item above it shown, and its window neither
    // hidden nor minimised, and the one the user works in.
    readonly property bool seen: visible && Window.window !== null && Window.active
                                 && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    // Whether it has any motion to show here (with less motion, only a walking figure's pulse).
    readonly property bool live: seen && (reducedMotion ? walkingNow : animated || walkingNow)
    // A burst starts as soon as the figure is seen, and again after every rest.
    property bool bursting: false
    onLiveChanged: bursting = live
    Component.onCompleted: bursting = live
    // One cycle of the pose's longest motion: a burst lasts that long.
    readonly property int burstMs: walkingNow ? (reducedMotion ? 2400 : 1800)
                                              : (pose === "holding" && drink === "round") ? 3600 : 2400
    // Frames per second during a burst. Drawn in software only the figure's corner is painted
    // again, so it can be smooth; with OpenGL every frame paints the whole window, which without
    // a GPU costs some 25 ms of processor time, so a burst is drawn in a few frames.
    property int framesPerSecond: GraphicsInfo.api === GraphicsInfo.Software ? 24 : 8
    // Time into the current burst.
    property int burstTime: 0

    readonly property bool moving: live && bursting && animated && !reducedMotion
    readonly property bool stepping: live && bursting && walkingNow && !reducedMotion

    // Phases of the motions, worked out from `burstTime`; at rest they hold their resting values.
    property real bobY: 0
    property real waveAngle: 0
    property real eyeScale: 1
    property real steamPhase: 0.3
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

    Timer {
        objectName: "mascotRest"
        interval: root.restMs
        running: root.live && !root.bursting
        onTriggered: root.bursting = true
    }
    // The frames of a burst. The window draws a frame only when a phase changes, so the frame
    // rate of the motion is the frame rate of the window.
    Timer {
        objectName: "mascotFrames"
        interval: Math.round(1000 / root.framesPerSecond)
        running: root.live && root.bursting
        repeat: true
        triggeredOnStart: true
        onRunningChanged: root.burstTime = 0
        onTriggered: {
            root.advance(root.burstTime)
            if (root.burstTime >= root.burstMs)
                root.bursting = false
            else
                root.burstTime = Math.min(root.burstMs, root.burstTime + interval)
        }
    }

    // Sets every phase for time `t` of a burst. Each motion runs through whole cycles of its
    // period and then holds its resting value, so a burst ends in the resting look.
    function advance(t) {
        const wave = (period, cycles) => t < period * cycles ? (1 - Math.cos(2 * Math.PI * t / period)) / 2 : 0
        const swing = (period, cycles) => t < period * cycles ? Math.sin(2 * Math.PI * t / period) : 0
        if (root.moving) {
            // Bob: up 10 px and back every 1.6 s.
            bobY = root.walkingNow ? 0 : -10 * wave(1600, Math.floor(root.burstMs / 1600))
            // Wave: −18°, +10°, −12° and back over 2.4 s.
            waveAngle = root.pose === "hello" ? keyframes(t, 600, [0, -18, 10, -12, 0]) : 0
            // One blink towards the end of the burst.
            const blink = root.burstMs - 600
            eyeScale = root.pose !== "resting" && t >= blink && t < blink + 200 ? 0.1 : 1
            // Steam: one rise of the wisps, ending where the still figure shows them.
            steamPhase = root.pose === "holding" && root.drink === "coffee" && t < 2400 ? 0.3 + t / 2400 : 0.3
            // Cheers: the glasses tilt to 9° and back over 3.6 s.
            cheersAngle = root.pose === "holding" && root.drink === "round" ? 9 * wave(3600, 1) : 0
        }
        if (root.stepping) {
            // Walking: the body bobs every 0.45 s, the legs step every 0.9 s, the figure sways
            // ±2.5° over 1.8 s and the lane's dashes move 100 px per 0.9 s.
            walkBobY = -9 * Math.abs(swing(900, 2))
            legAngle = 14 * swing(900, 2)
            swayAngle = 2.5 * swing(1800, 1)
            laneOffset = t < 1800 ? (t / 90) % 10 : 0
        }
        if (root.live && root.reducedMotion && root.walkingNow)
            pulse = 1 - 0.4 * wave(2400, 1)
    }

    // The value at time `t` of a motion through `values`, one every `step` ms, eased in and out.
    function keyframes(t, step, values) {
        const i = Math.floor(t / step)
        if (i >= values.length - 1)
            return values[values.length - 1]
        const x = (t - i * step) / step
        const eased = (1 - Math.cos(Math.PI * x)) / 2
        return values[i] + (values[i + 1] - values[i]) * eased
    }
}
