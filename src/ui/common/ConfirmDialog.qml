import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// A question before something that cannot be undone: "Cancel" (focused first) and a destructive
// confirm button. While `busy`, both buttons are disabled and the dialog refuses to close.
ModalDialog {
    id: dialog

    property string confirmText: qsTr("Confirm")
    property bool busy: false
    property string error: ""
    property string bodyText: ""
    property string cancelText: qsTr("Cancel")
    signal confirmed()

    maxWidth: 384
    closable: !busy
    initialFocusItem: cancelButton
    onClosed: error = ""

    BodyText {
        text: dialog.bodyText
        visible: text !== ""
        muted: true
        Layout.fillWidth: true
    }

    Notice {
        kind: "error"
        text: dialog.error
        visible: dialog.error !== ""
        Layout.fillWidth: true
    }

    footer: [
        AppButton {
            id: confirmButton
            objectName: "confirmButton"
            variant: "destructive"
            text: dialog.confirmText
            enabled: !dialog.busy
            busy: dialog.busy
            onClicked: dialog.confirmed()
        },
        AppButton {
            id: cancelButton
            objectName: "cancelButton"
            variant: "plain"
            text: dialog.cancelText
            enabled: !dialog.busy
            onClicked: dialog.requestClose()
        }
    ]
}
