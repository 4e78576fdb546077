import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Common
import Quorvel.Shell

// The docked sidebar: header, the "View" group, the Boards and Labels sections and the footer.
Rectangle {
    id: sidebar
    objectName: "sidebar"
    required property AppContext app
    signal supportRequested()
    signal leaveDemoRequested()
    signal severalDevicesRequested()

    readonly property SidebarModel model: app.sidebar
    readonly property SelectionState selection: app.selection
    color: Theme.card
    clip: true

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.border
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            Layout.leftMargin: 14
            Layout.rightMargin: 8
            spacing: 8
            Wordmark { size: 22 }
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "collapseSidebarButton"
                variant: "plain"
                size: "icon"
                implicitHeight: 32
                iconName: "panel-left-close"
                toolTipText: qsTr("Collapse sidebar")
                onClicked: sidebar.model.collapsed = true
            }
        }

        ViewSwitch {
            visible: sidebar.selection.selectedProjectId !== ""
            selection: sidebar.selection
            views: sidebar.app.views
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 6
        }

        Divider { Layout.fillWidth: true }

        Flickable {
            id: navigation
            objectName: "sidebarNavigation"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: sections.implicitHeight + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThinScrollBar {}
            Accessible.role: Accessible.Pane
            Accessible.name: qsTr("Sidebar")

            ColumnLayout {
                id: sections
                width: navigation.width - 16
                x: 8
                y: 8
                spacing: 14
                SidebarBoards {
                    app: sidebar.app
                    Layout.fillWidth: true
                }
                SidebarLabels {
                    app: sidebar.app
                    Layout.fillWidth: true
                }
            }
        }

        Divider { Layout.fillWidth: true }

        SidebarFooter {
            app: sidebar.app
            Layout.fillWidth: true
            onSupportRequested: sidebar.supportRequested()
            onLeaveDemoRequested: sidebar.leaveDemoRequested()
            onSeveralDevicesRequested: sidebar.severalDevicesRequested()
        }
    }
}
