import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Stats

// A group of highlighted cards: a warning mark, the title and the number in a badge, the first
// cards one line each and "+n more" for the rest.
ColumnLayout {
    id: group

    property string title: ""
    property color tone: Theme.destructive
    property int count: 0
    property StatsRowsModel items: null
    property string moreText: ""

    spacing: 6
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    RowLayout {
        spacing: 8
        Icon {
            name: "alert-triangle"
            color: group.tone
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        Text {
            textFormat: Text.PlainText
            text: group.title
            color: Theme.foreground
            font.family: Theme.font.family
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Rectangle {
            implicitWidth: Math.max(20, badge.implicitWidth + 12)
            implicitHeight: 18
            radius: 9
            color: Qt.rgba(group.tone.r, group.tone.g, group.tone.b, Theme.dark ? 0.2 : 0.12)
            Text {
                id: badge
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: group.count
                color: group.tone
                font.family: Theme.font.family
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }

    Repeater {
        model: group.items
        delegate: Text {
            required property string name
            text: name
            color: Theme.foreground
            font.family: Theme.font.family
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.leftMargin: 24
        }
    }

    Text {
        textFormat: Text.PlainText
        visible: group.moreText !== ""
        text: group.moreText
        color: Theme.mutedForeground
        font.family: Theme.font.family
        font.pixelSize: 12
        Layout.leftMargin: 24
    }
}
