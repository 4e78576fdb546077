import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// The strip over the content in demo mode.
Rectangle {
    id: banner
    objectName: "demoBanner"
    signal connectRequested()
    signal exitRequested()
    implicitHeight: row.implicitHeight + 16
    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, Theme.dark ? 0.14 : 0.08)
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Demo board")

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.border
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 10
        Icon {
            name: "flask"
            color: Theme.primary
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                Layout.fillWidth: true
                textFormat: Text.StyledText
                text: Platform.narrow ? qsTr("<b>Demo board</b>") : qsTr("<b>Demo board</b> — changes stay on this device")
                color: Theme.foreground
                font.family: Theme.font.family
                font.pixelSize: 14
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: Platform.narrow ? qsTr("Demo board") : qsTr("Demo board — changes stay on this device")
            }
            BodyText {
                visible: Platform.narrow
                text: qsTr("Changes stay on this device")
                small: true
                muted: true
            }
        }
        AppButton {
            objectName: "bannerConnectButton"
            size: "small"
            text: qsTr("Connect GitHub")
            onClicked: banner.connectRequested()
        }
        AppButton {
            objectName: "bannerExitDemoButton"
            size: "small"
            variant: "plain"
            text: qsTr("Exit demo")
            onClicked: banner.exitRequested()
        }
    }
}
