import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Stats

// One of the two charts of the first panel: its heading, the donut and the legend of its slices.
ColumnLayout {
    id: block

    property string title: ""
    property StatsRowsModel model: null
    property int total: 0
    property real chartSize: 128

    spacing: 12

    Text {
        textFormat: Text.PlainText
        text: block.title
        color: Theme.mutedForeground
        font.family: Theme.font.family
        font.pixelSize: 13
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    RowLayout {
        spacing: 16
        Layout.fillWidth: true

        DonutChart {
            model: block.model
            total: block.total
            size: block.chartSize
            Layout.alignment: Qt.AlignTop
        }

        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter

            Repeater {
                model: block.model
                delegate: RowLayout {
                    id: entry
                    required property string name
                    required property int count
                    required property color color

                    spacing: 8
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: name + ": " + count

                    Rectangle {
                        implicitWidth: 10
                        implicitHeight: 10
                        radius: 5
                        color: parent.color
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: entry.name
                        color: Theme.foreground
                        font.family: Theme.font.family
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: entry.count
                        color: Theme.mutedForeground
                        font.family: Theme.font.family
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        horizontalAlignment: Text.AlignRight
                    }
                }
            }
        }
    }
}
