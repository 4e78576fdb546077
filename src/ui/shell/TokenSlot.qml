import QtQuick
import Quorvel.Mascot
import Quorvel.Onboarding
import Quorvel.Shell

// The token screen in the window, handed the program's objects it works with. The window loads
// it by address, so a start that already has a token never compiles the onboarding.
TokenScreen {
    id: slot
    required property AppContext app
    required property ShellDialogs dialogs

    model: app.onboarding
    sync: app.tokenSync
    // The figures: the mascot in the pose of each step.
    figure: Component {
        Mascot {}
    }
    onSupportRequested: dialogs.openSupport()
    onSeveralDevicesRequested: dialogs.openSeveralDevices()
    Component.onCompleted: app.onboarding.start(app.shell.screen === "changeToken")
    Connections {
        target: slot.app.onboarding
        function onCancelled() { slot.app.shell.tokenScreenOpen = false }
        function onDone() { slot.app.shell.tokenScreenOpen = false }
    }
}
