import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Stats

// The most used labels: a chip in the label's colours, a bar against the first label's count and
// the count.
StatsPanel {
    id: panel

    property StatsViewModel viewModel: null
    readonly property StatsRowsModel labels: viewModel ? viewModel.topLabels : null
    // Wide enough for most label names, and well under 60 % of the narrowest panel.
    readonly property real chipColumn: 140

    title: qsTr("Top Labels")

    BodyText {
        visible: !panel.labels || panel.labels.count === 0
        text: qsTr("No labels found")
        muted: true
        Layout.fillWidth: true
    }

    Repeater {
        model: panel.labels
        delegate: RowLayout {
            id: row
            required property string name
            required property string colorHex
            required property int count
            required property int percent
            readonly property labelChipColors chipColors: Theme.labelColors(colorHex)

            spacing: 10
            Layout.fillWidth: true

            // The chips share one column so that every bar starts at the same place.
            Item {
                implicitHeight: chip.implicitHeight
                Layout.preferredWidth: panel.chipColumn
                Layout.minimumWidth: panel.chipColumn
                LabelChip {
                    id: chip
                    name: row.name
                    colorHex: row.colorHex
                    maxWidth: panel.chipColumn
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Item {
                implicitHeight: 8
                Layout.fillWidth: true
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    height: 6
                    radius: 3
                    width: parent.width * row.percent / 100
                    color: row.chipColors.text
                    opacity: 0.7
                }
            }
            Text {
                textFormat: Text.PlainText
                text: row.count
                color: Theme.mutedForeground
                font.family: Theme.font.family
                font.pixelSize: 13
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignRight
                Layout.minimumWidth: 24
            }
        }
    }
}
