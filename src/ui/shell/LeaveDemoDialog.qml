import QtQuick
import Quorvel.Common
import Quorvel.Shell

// "Leave the demo?": removing the demo board and its changes. Cannot be closed while leaving.
ModalDialog {
    id: dialog
    objectName: "leaveDemoDialog"
    required property AppShell shell

    title: qsTr("Leave the demo?")
    description: qsTr("The demo board and the changes you made to it are removed from this device.")
    maxWidth: 384
    closable: !shell.leavingDemo
    initialFocusItem: keepButton

    footer: [
        AppButton {
            objectName: "confirmExitDemoButton"
            variant: "destructive"
            text: qsTr("Exit demo")
            enabled: !dialog.shell.leavingDemo
            busy: dialog.shell.leavingDemo
            onClicked: dialog.shell.leaveDemo()
        },
        AppButton {
            id: keepButton
            objectName: "keepTryingButton"
            variant: "plain"
            text: qsTr("Keep trying it")
            enabled: !dialog.shell.leavingDemo
            onClicked: dialog.requestClose()
        }
    ]
}
