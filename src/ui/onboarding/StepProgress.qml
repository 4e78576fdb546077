import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// Four segments, filled up to the current step (outside the wide layout).
RowLayout {
    id: progress
    property int index: 0
    spacing: 6
    Accessible.ignored: true
    Repeater {
        model: 4
        Rectangle {
            required property int index
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            radius: 2
            color: index <= progress.index ? Theme.primary : Theme.muted
        }
    }
}
