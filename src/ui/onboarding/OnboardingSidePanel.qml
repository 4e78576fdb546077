import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Onboarding

// The wide layout's left panel: the product, the figure of the step, what Quorvel does and the
// list of setup steps.
Rectangle {
    id: panel
    required property OnboardingModel model
    property Component figure: null

    readonly property list<string> poses: ["hello", "carrying", "carrying", "celebrating"]
    color: Theme.card
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("About Quorvel")

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.border
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 40
        spacing: 20

        Wordmark { size: 30 }

        Loader {
            Layout.preferredWidth: 132
            Layout.preferredHeight: 132
            visible: panel.figure !== null
            sourceComponent: panel.figure
            onLoaded: {
                item.pose = Qt.binding(() => panel.poses[Math.max(0, panel.model.stepIndex)])
                item.size = 132
                item.animated = Qt.binding(() => panel.model.step === "welcome")
            }
        }

        Heading {
            text: qsTr("Boards for GitHub Projects")
            level: 1
            font.pixelSize: 22
            Layout.fillWidth: true
        }
        BodyText {
            muted: true
            text: qsTr("Move cards, edit issues and add notes, online or off. Your token stays in your %1.").arg(Platform.secureStoreName)
            Layout.fillWidth: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Setup steps")

            Repeater {
                model: panel.model.stepTitles
                RowLayout {
                    id: stepRow
                    required property string modelData
                    required property int index
                    readonly property bool done: index < panel.model.stepIndex
                    readonly property bool current: index === panel.model.stepIndex
                    spacing: 12
                    Accessible.role: Accessible.ListItem
                    Accessible.name: current ? qsTr("%1, current step").arg(modelData) : done ? qsTr("%1, done").arg(modelData) : modelData
                    Accessible.selected: current

                    Rectangle {
                        Layout.preferredWidth: 26
                        Layout.preferredHeight: 26
                        radius: 13
                        color: stepRow.current ? Theme.primary : stepRow.done ? Theme.secondary : "transparent"
                        border.width: stepRow.current || stepRow.done ? 0 : 1
                        border.color: Theme.border
                        Icon {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            name: "check"
                            color: Theme.primary
                            visible: stepRow.done
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            visible: !stepRow.done
                            text: stepRow.index + 1
                            color: stepRow.current ? Theme.primaryForeground : Theme.mutedForeground
                            font.family: Theme.font.family
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                    BodyText {
                        text: stepRow.modelData
                        muted: !stepRow.current
                        font.weight: stepRow.current ? Font.DemiBold : Font.Normal
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        BodyText {
            small: true
            muted: true
            text: qsTr("Quorvel: boards for GitHub Projects. Not affiliated with GitHub, Inc.")
            Layout.fillWidth: true
        }
    }
}
