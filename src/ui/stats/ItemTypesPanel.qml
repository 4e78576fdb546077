import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Stats

// How many of the counted cards are issues, pull requests and drafts, each against the total.
StatsPanel {
    id: panel

    property StatsViewModel viewModel: null

    title: qsTr("Item Types")

    Repeater {
        model: panel.viewModel ? panel.viewModel.itemTypes : null
        delegate: RowLayout {
            id: row
            required property string key
            required property string name
            required property int count
            required property int percent
            readonly property color tone: key === "issue" ? Theme.success
                                        : key === "pull-request" ? Theme.pullRequest : Theme.mutedForeground

            spacing: 10
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: name + ": " + count

            Item {
                implicitWidth: 16
                implicitHeight: 16
                IssueIcon {
                    visible: row.key === "issue"
                    anchors.fill: parent
                    color: row.tone
                }
                Icon {
                    visible: row.key !== "issue"
                    anchors.fill: parent
                    name: row.key === "pull-request" ? "pull-request" : "file-text"
                    color: row.tone
                }
            }
            Text {
                textFormat: Text.PlainText
                text: row.name
                color: Theme.foreground
                font.family: Theme.font.family
                font.pixelSize: 13
                Layout.preferredWidth: 104
            }
            Rectangle {
                implicitHeight: 6
                radius: 3
                color: Theme.muted
                Layout.fillWidth: true
                Rectangle {
                    height: parent.height
                    radius: 3
                    width: parent.width * row.percent / 100
                    color: row.tone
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
