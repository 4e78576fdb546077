import QtQuick
import QtQuick.Controls
import Quorvel.Common
import Quorvel.Mascot
import Quorvel.Onboarding
import Quorvel.Settings
import Quorvel.Shell

// The one window. Shows the spinner while starting, the token screen without a token (or over
// the main window while changing it), and the main window otherwise.
ApplicationWindow {
    id: window
    objectName: "main"
    title: "Quorvel"
    width: 1400
    height: 900
    minimumWidth: 900
    minimumHeight: 600
    visible: true
    color: Theme.background

    // The interface's objects by name: shell, selection, connectivity, sidebar, onboarding,
    // tokenSync, signOut, links, and whatever other screens add (boardViewUrl, statsViewUrl, ...).
    required property AppContext app
    readonly property AppShell shell: app.shell

    font: Theme.font
    palette.toolTipBase: Theme.foreground
    palette.toolTipText: Theme.background
    palette.window: Theme.background
    palette.windowText: Theme.foreground
    palette.base: Theme.card
    palette.text: Theme.foreground
    palette.highlight: Theme.primary

    onWidthChanged: Platform.windowWidth = width
    onHeightChanged: Platform.windowHeight = height
    onActiveChanged: if (active && window.app.onboarding) window.app.onboarding.windowBecameVisible()
    Component.onCompleted: {
        Platform.windowWidth = width
        Platform.windowHeight = height
        if (shell)
            shell.start()
    }

    Loader {
        id: root
        objectName: "rootScreen"
        anchors.fill: parent
        sourceComponent: {
            switch (window.shell ? window.shell.screen : "spinner") {
            case "onboarding":
            case "changeToken":
                return tokenScreen
            case "main":
                return mainView
            default:
                return spinner
            }
        }
    }

    Component {
        id: spinner
        Item {
            objectName: "bootSpinner"
            BusySpinner {
                anchors.centerIn: parent
                size: 32
            }
        }
    }

    Component {
        id: tokenScreen
        TokenScreen {
            model: window.app.onboarding
            sync: window.app.tokenSync
            figure: mascotFigure
            onSupportRequested: dialogs.openSupport()
            onSeveralDevicesRequested: dialogs.openSeveralDevices()
            Component.onCompleted: window.app.onboarding.start(window.shell.screen === "changeToken")
            Connections {
                target: window.app.onboarding
                function onCancelled() { window.shell.tokenScreenOpen = false }
                function onDone() { window.shell.tokenScreenOpen = false }
            }
        }
    }

    // The token screen's figures: the mascot in the pose of each step.
    Component {
        id: mascotFigure
        Mascot {}
    }

    Component {
        id: mainView
        MainView {
            app: window.app
            onSupportRequested: dialogs.openSupport()
            onSeveralDevicesRequested: dialogs.openSeveralDevices()
        }
    }

    // The cheer when a card reaches a done lane; above everything, never taking the pointer.
    CelebrationOverlay {
        id: celebration
        objectName: "celebration"
        anchors.fill: parent
        z: 100
    }
    Connections {
        target: window.app.mutations
        function onCelebrate() { celebration.celebrate() }
    }

    // Dialogs every screen can open.
    ShellDialogs {
        id: dialogs
        app: window.app
    }
}
