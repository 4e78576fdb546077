import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// One point of the welcome step: an icon, a bold lead and a muted sentence.
RowLayout {
    id: point
    property string iconName: ""
    property string lead: ""
    property string detail: ""
    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: lead + " " + detail

    Rectangle {
        Layout.preferredWidth: 32
        Layout.preferredHeight: 32
        Layout.alignment: Qt.AlignTop
        radius: 8
        color: Theme.secondary
        Icon {
            anchors.centerIn: parent
            width: 16
            height: 16
            name: point.iconName
            color: Theme.primary
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        BodyText {
            text: point.lead
            font.weight: Font.DemiBold
            Layout.fillWidth: true
            Accessible.ignored: true
        }
        BodyText {
            text: point.detail
            muted: true
            Layout.fillWidth: true
            Accessible.ignored: true
        }
    }
}
