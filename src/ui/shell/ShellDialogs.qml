import QtQuick
import Quorvel.Common
import Quorvel.Settings
import Quorvel.Support

// The shell-wide dialogs: the several-devices explanation and the support dialog.
Item {
    id: root
    required property var app

    // Each dialog is made the first time it is asked for, and kept for the next time.
    function openSeveralDevices() {
        severalDevices.active = true
        severalDevices.item.dialog.open()
    }
    function openSupport() {
        support.active = true
        support.item.dialog.open()
    }

    Loader {
        id: severalDevices
        active: false
        sourceComponent: Item {
            property alias dialog: dialog
            SeveralDevicesDialog {
                id: dialog
                objectName: "severalDevicesDialog"
                openLink: (url) => root.app.links.open(url)
            }
        }
    }

    Loader {
        id: support
        active: false
        sourceComponent: Item {
            property alias dialog: dialog
            SupportDialog {
                id: dialog
                objectName: "supportDialog"
                viewModel: root.app.support !== undefined ? root.app.support : null
            }
        }
    }
}
