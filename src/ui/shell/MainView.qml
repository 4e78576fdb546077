import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Settings
import Quorvel.Shell

// The main window: the docked sidebar (or its rail) and the content area, inside the error
// boundary, with the leave-demo and sign-out dialogs.
Item {
    id: view
    objectName: "mainView"
    required property AppContext app
    signal supportRequested()
    signal severalDevicesRequested()

    readonly property AppShell shell: app.shell
    readonly property SidebarModel sidebar: app.sidebar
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
        property LeaveDemoDialog dialog: null
        active: false
        sourceComponent: Item {
            LeaveDemoDialog {
                id: leaveDemoDialog
                shell: view.shell
                Component.onCompleted: leaveDemoLoader.dialog = leaveDemoDialog
            }
        }
    }
    QtObject {
        id: leaveDemo
        function open() {
            leaveDemoLoader.active = true
            leaveDemoLoader.dialog.open()
        }
    }

    SignOutDialogs {
        signOut: view.app.signOut
    }
}
