import QtQuick
import Quorvel.Common
import Quorvel.Settings
import Quorvel.Support

// The shell-wide dialogs: the several-devices explanation and the support dialog.
Item {
    id: root
    required property var app

    function openSeveralDevices() { severalDevices.open() }
    function openSupport() { support.open() }

    SeveralDevicesDialog {
        id: severalDevices
        objectName: "severalDevicesDialog"
        openLink: (url) => root.app.links.open(url)
    }

    SupportDialog {
        id: support
        objectName: "supportDialog"
        viewModel: root.app.support !== undefined ? root.app.support : null
    }
}
