import QtQuick
import Quorvel.Common
import Quorvel.Settings

// The shell-wide dialogs: the several-devices explanation and the support dialog (when the
// program has one under `app.supportDialog`, a Component with `open()`).
Item {
    id: root
    required property var app

    function openSeveralDevices() { severalDevices.open() }
    function openSupport() {
        if (supportLoader.item)
            supportLoader.item.open()
    }

    SeveralDevicesDialog {
        id: severalDevices
        objectName: "severalDevicesDialog"
        openLink: (url) => root.app.links.open(url)
    }

    Loader {
        id: supportLoader
        active: root.app.supportDialog !== undefined && root.app.supportDialog !== null
        sourceComponent: root.app.supportDialog !== undefined ? root.app.supportDialog : null
    }
}
