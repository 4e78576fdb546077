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
            SidebarRail {
                visible: view.sidebar.collapsed
                app: view.app
                Layout.fillHeight: true
                Layout.preferredWidth: 40
            }

            ContentArea {
                app: view.app
                Layout.fillWidth: true
                Layout.fillHeight: true
                onLeaveDemoRequested: leaveDemo.open()
            }
        }
    }

    ErrorBoundary {
        anchors.fill: parent
        visible: view.failed
        message: view.shell.renderError !== "" ? view.shell.renderError : boundaryLoader.sourceComponent ? boundaryLoader.sourceComponent.errorString() : ""
        onTryAgain: view.shell.retryRender()
        onBackToBoards: view.shell.backToBoards()
    }

    LeaveDemoDialog {
        id: leaveDemo
        shell: view.shell
    }

    SignOutDialogs {
        signOut: view.app.signOut
    }
}
