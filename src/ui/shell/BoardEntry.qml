import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Controls as C
import Quorvel.Common

// One board in the sidebar: grid icon, title, repository line and, offline, whether it was saved.
T.AbstractButton {
    id: entry
    required property string projectId
    required property string title
    required property string repoLine
    required property bool hasRepo
    required property string offlineLine
    required property bool savedOffline
    required property string toolTip
    required property bool current
    property bool online: true
    signal activated()

    objectName: "board_" + projectId
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: content.implicitHeight + 12
    padding: 6
    leftPadding: 8
    rightPadding: 8
    onClicked: activated()

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: offlineLine !== "" ? qsTr("Repository: %1, %2").arg(repoLine).arg(offlineLine)
                                               : qsTr("Repository: %1").arg(repoLine)
    Accessible.selectable: true
    Accessible.selected: current
    // Qt's button templates drop a screen reader's Press; it opens the board as a click does.
    Accessible.onPressAction: entry.clicked()
    Keys.onReturnPressed: entry.clicked()
    Keys.onEnterPressed: entry.clicked()

    PlainToolTip { text: entry.toolTip; shown: entry.hovered; delay: 600 }

    background: Rectangle {
        radius: 6
        color: entry.current ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, Theme.dark ? 0.18 : 0.10)
                             : entry.hovered ? Theme.accent : "transparent"
        border.width: entry.visualFocus ? 1 : 0
        border.color: Theme.focusRing
    }

    contentItem: RowLayout {
        id: content
        spacing: 8
        Icon {
            name: "grid"
            color: entry.current ? Theme.primary : Theme.mutedForeground
            Layout.preferredWidth: 15
            Layout.preferredHeight: 15
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                textFormat: Text.PlainText
                text: entry.title
                color: entry.current ? Theme.primary : Theme.foreground
                font.family: Theme.font.family
                font.pixelSize: 13
                font.weight: entry.current ? Font.DemiBold : Font.Medium
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                textFormat: Text.PlainText
                text: entry.repoLine
                color: Theme.mutedForeground
                font.family: Theme.font.family
                font.pixelSize: 11
                font.italic: !entry.hasRepo
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                textFormat: Text.PlainText
                visible: entry.offlineLine !== ""
                text: entry.offlineLine
                color: Theme.mutedForeground
                opacity: entry.savedOffline ? 1 : 0.6
                font.family: Theme.font.family
                font.pixelSize: 11
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
}
