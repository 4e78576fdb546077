import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Shell

// The collapsed sidebar: a 40 px rail with the app icon, "Expand sidebar" and the view buttons.
Rectangle {
    id: rail
    objectName: "sidebarRail"
    required property AppContext app
    color: Theme.card

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.border
    }

    ColumnLayout {
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 12
        spacing: 8

        Icon {
            name: "app-icon"
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            Layout.alignment: Qt.AlignHCenter
        }
        AppButton {
            objectName: "expandSidebarButton"
            variant: "plain"
            size: "icon"
            implicitHeight: 32
            iconName: "panel-left-open"
            toolTipText: qsTr("Expand sidebar")
            Layout.alignment: Qt.AlignHCenter
            onClicked: rail.app.sidebar.collapsed = false
        }
        Divider {
            visible: rail.app.selection.selectedProjectId !== ""
            Layout.preferredWidth: 24
            Layout.alignment: Qt.AlignHCenter
        }
        ViewSwitch {
            visible: rail.app.selection.selectedProjectId !== ""
            selection: rail.app.selection
            views: rail.app.views
            iconsOnly: true
            namePrefix: "railView"
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
