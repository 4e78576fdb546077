import QtQuick
import Quorvel.Common

// The two sign-out confirmations, driven by the sign-out model: "Sign out anyway?" when changes
// are queued, and "Sign out on all devices?".
Item {
    id: root
    required property var signOut

    ConfirmDialog {
        id: anyway
        objectName: "signOutAnywayDialog"
        title: "Sign out anyway?"
        description: root.signOut ? root.signOut.confirmDescription : ""
        confirmText: "Sign out"
        busy: root.signOut ? root.signOut.busy : false
        error: root.signOut ? root.signOut.error : ""
        onConfirmed: root.signOut.confirmSignOut()
        onClosed: if (root.signOut && root.signOut.confirmOpen) root.signOut.dismiss()
    }

    ConfirmDialog {
        id: everywhere
        objectName: "signOutEverywhereDialog"
        title: "Sign out on all devices?"
        description: root.signOut ? root.signOut.everywhereDescription : ""
        bodyText: "To sign out on this device only, use Sign out instead."
        confirmText: "Sign out on all devices"
        busy: root.signOut ? root.signOut.busy : false
        error: root.signOut ? root.signOut.error : ""
        onConfirmed: root.signOut.confirmSignOutEverywhere()
        onClosed: if (root.signOut && root.signOut.everywhereOpen) root.signOut.dismiss()
    }

    Connections {
        target: root.signOut
        function onChanged() { root.sync() }
    }
    Component.onCompleted: sync()

    function sync() {
        if (!signOut)
            return
        if (signOut.confirmOpen && !anyway.opened) anyway.open()
        if (!signOut.confirmOpen && anyway.opened) anyway.close()
        if (signOut.everywhereOpen && !everywhere.opened) everywhere.open()
        if (!signOut.everywhereOpen && everywhere.opened) everywhere.close()
    }
}
