import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// A titled box of the stats view. Content goes into `body`, laid out top to bottom.
Rectangle {
    id: panel

    property string title: ""
    default property alias body: content.data

    implicitHeight: content.implicitHeight + 32
    implicitWidth: 280
    radius: 8
    color: Theme.card
    border.width: 1
    border.color: Theme.border

    Accessible.role: Accessible.Grouping
    Accessible.name: title

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        Heading {
            visible: panel.title !== ""
            text: panel.title
            level: 3
            Layout.fillWidth: true
        }
    }
}
