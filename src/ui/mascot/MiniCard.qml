import QtQuick
import QtQuick.Shapes

// The small card the mascot carries: white, with a blue band and two lines of text.
Item {
    width: 172
    height: 76

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "#ffffff"
        border.width: 9
        border.color: "#14213A"
        antialiasing: true
        clip: true
        Rectangle {
            x: 4
            y: 4
            width: parent.width - 8
            height: 18
            radius: 10
            color: "#3b82f6"
        }
    }
    Rectangle { x: 22; y: 36; width: 96; height: 9; radius: 4.5; color: "#c7ccd6" }
    Rectangle { x: 22; y: 52; width: 64; height: 9; radius: 4.5; color: "#c7ccd6" }
}
