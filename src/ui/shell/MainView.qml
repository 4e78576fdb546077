import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Settings

// The main window: the docked sidebar (or its rail) and the content area, inside the error
// boundary, with the leave-demo and sign-out dialogs.
Item {
    id: view
    objectName: "mainView"
    required property var app
    signal supportRequested()
    signal severalDevicesRequested()

    readonly property var shell: app.shell
    readonly property var sidebar: app.sidebar
    readonly property bool failed: shell.renderError !== "" || (boundaryLoader.status === Loader.Error)

    Loader {
        id: boundaryLoader
        anchors.fill: parent
        active: view.shell.renderError === ""
        // A new generation draws the window afresh ("Try again").
        property int generation: view.shell.renderGeneration
        onGenerationChanged: { active = false; active = Qt.binding(() => view.shell.renderError === "") }
        sourceComponent: RowLayout {
            spacing: 0

            Sidebar {
                visible: !view.sidebar.collapsed
                app: view.app
                Layout.fillHeight: true
                Layout.preferredWidth: 240
                onSupportRequested: view.supportRequested()
                onLeaveDemoRequested: leaveDemo.open()
                onSeveralDevicesRequested: view.severalDevicesRequested()
            }
            // The rail is made only while the sidebar is collapsed.
            Loader {
                active: view.sidebar.collapsed
                visible: active
                Layout.fillHeight: true
                Layout.preferredWidth: 40
                sourceComponent: SidebarRail { app: view.app }
            }

            ContentArea {
                app: view.app
                Layout.fillWidth: true
                Layout.fillHeight: true
                onLeaveDemoRequested: leaveDemo.open()
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: view.failed
        sourceComponent: ErrorBoundary {
            message: view.shell.renderError !== "" ? view.shell.renderError : boundaryLoader.sourceComponent ? boundaryLoader.sourceComponent.errorString() : ""
            onTryAgain: view.shell.retryRender()
            onBackToBoards: view.shell.backToBoards()
        }
    }

    // Made the first time it is asked for, and kept.
    Loader {
        id: leaveDemoLoader
        active: false
        sourceComponent: Item {
            property alias dialog: dialog
            LeaveDemoDialog {
                id: dialog
                shell: view.shell
            }
        }
    }
    QtObject {
        id: leaveDemo
        function open() {
            leaveDemoLoader.active = true
            leaveDemoLoader.item.dialog.open()
        }
    }

    SignOutDialogs {
        signOut: view.app.signOut
    }
}
