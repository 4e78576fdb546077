import QtQuick
import Quorvel.Common
import Quorvel.Settings
import Quorvel.Support
import Quorvel.Shell

// The shell-wide dialogs: the several-devices explanation and the support dialog.
Item {
    id: root
    required property AppContext app

    // Each dialog is made the first time it is asked for, and kept for the next time.
    function openSeveralDevices() {
        severalDevices.active = true
        severalDevices.dialog.open()
    }
    function openSupport() {
        support.active = true
        support.dialog.open()
    }

    Loader {
        id: severalDevices
        property SeveralDevicesDialog dialog: null
        active: false
        sourceComponent: Item {
            SeveralDevicesDialog {
                id: severalDevicesDialog
                objectName: "severalDevicesDialog"
                Component.onCompleted: severalDevices.dialog = severalDevicesDialog
                onOpenLink: (url) => root.app.links.open(url)
            }
        }
    }

    Loader {
        id: support
        property SupportDialog dialog: null
        active: false
        sourceComponent: Item {
            SupportDialog {
                id: supportDialog
                objectName: "supportDialog"
                Component.onCompleted: support.dialog = supportDialog
                viewModel: root.app.support
            }
        }
    }
}
