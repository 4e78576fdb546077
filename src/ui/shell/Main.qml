import QtQuick
import QtQuick.Controls
import Quorvel.Common
import Quorvel.Mascot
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
        showScreen()
        if (shell)
            shell.start()
    }

    // The token screen is loaded by address (its documents are compiled only when it is shown);
    // the spinner and the main view are made from here.
    readonly property string shownScreen: shell ? shell.screen : "spinner"
    onShownScreenChanged: showScreen()
    property bool tokenSlotLoaded: false
    function showScreen() {
        if (shownScreen === "onboarding" || shownScreen === "changeToken") {
            // One token screen serves both: the first start and changing the token.
            if (!tokenSlotLoaded)
                root.setSource(Qt.resolvedUrl("TokenSlot.qml"), { app: window.app, dialogs: dialogs })
            tokenSlotLoaded = true
            return
        }
        tokenSlotLoaded = false
        root.sourceComponent = shownScreen === "main" ? mainView : spinner
    }

    Loader {
        id: root
        objectName: "rootScreen"
        anchors.fill: parent
        sourceComponent: spinner
        // A token screen that cannot be loaded stands behind the error boundary.
        onStatusChanged: if (status === Loader.Error) window.shell.reportLoadFailure(source)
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
