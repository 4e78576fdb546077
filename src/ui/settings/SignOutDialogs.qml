import QtQuick
import Quorvel.Common
import Quorvel.Settings

// The two sign-out confirmations, driven by the sign-out model: "Sign out anyway?" when changes
// are queued, and "Sign out on all devices?".
Item {
    id: root
    required property SignOutModel signOut

    Loader {
        id: anywayLoader
        property ConfirmDialog dialog: null
        active: false
        sourceComponent: Item {
            ConfirmDialog {
                id: anywayDialog
                objectName: "signOutAnywayDialog"
                Component.onCompleted: anywayLoader.dialog = anywayDialog
                title: qsTr("Sign out anyway?")
                description: root.signOut ? root.signOut.confirmDescription : ""
                confirmText: qsTr("Sign out")
                busy: root.signOut ? root.signOut.busy : false
                error: root.signOut ? root.signOut.error : ""
                onConfirmed: root.signOut.confirmSignOut()
                onClosed: if (root.signOut && root.signOut.confirmOpen) root.signOut.dismiss()
            }
        }
    }

    Loader {
        id: everywhereLoader
        property ConfirmDialog dialog: null
        active: false
        sourceComponent: Item {
            ConfirmDialog {
                id: everywhereDialog
                objectName: "signOutEverywhereDialog"
                Component.onCompleted: everywhereLoader.dialog = everywhereDialog
                title: qsTr("Sign out on all devices?")
                description: root.signOut ? root.signOut.everywhereDescription : ""
                bodyText: qsTr("To sign out on this device only, use Sign out instead.")
                confirmText: qsTr("Sign out on all devices")
                busy: root.signOut ? root.signOut.busy : false
                error: root.signOut ? root.signOut.error : ""
                onConfirmed: root.signOut.confirmSignOutEverywhere()
                onClosed: if (root.signOut && root.signOut.everywhereOpen) root.signOut.dismiss()
            }
        }
    }

    Connections {
        target: root.signOut
        function onChanged() { root.sync() }
    }
    Component.onCompleted: sync()

    // Each confirmation is made the first time it opens, and kept.
    function sync() {
        if (!signOut)
            return
        if (signOut.confirmOpen)
            anywayLoader.active = true
        if (signOut.everywhereOpen)
            everywhereLoader.active = true
        const anyway = anywayLoader.dialog
        const everywhere = everywhereLoader.dialog
        if (anyway && signOut.confirmOpen && !anyway.opened) anyway.open()
        if (anyway && !signOut.confirmOpen && anyway.opened) anyway.close()
        if (everywhere && signOut.everywhereOpen && !everywhere.opened) everywhere.open()
        if (everywhere && !signOut.everywhereOpen && everywhere.opened) everywhere.close()
    }
}
