import QtQuick
import QtQuick.Templates as T
import Quorvel.Shell

// The shell-wide dialogs: the several-devices explanation and the support dialog. Each is loaded
// by address the first time it is asked for (a start compiles neither), and kept for the next time.
Item {
    id: root
    required property AppContext app

    function openSeveralDevices() {
        open(severalDevices, "SeveralDevicesSlot.qml")
    }
    function openSupport() {
        open(support, "SupportSlot.qml")
    }
    function open(loader: Loader, document: string) {
        if (!loader.item)
            loader.setSource(Qt.resolvedUrl(document), { app: root.app })
        const dialog = loader.item as T.Popup
        if (dialog)
            dialog.open()
        else
            root.app.shell.reportLoadFailure(Qt.resolvedUrl(document))
    }

    Loader {
        id: severalDevices
    }
    Loader {
        id: support
    }
}
