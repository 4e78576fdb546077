import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Settings
import Quorvel.Shell

// The sidebar's footer: support, the token's actions (or the demo's), the version line.
ColumnLayout {
    id: footer
    objectName: "sidebarFooter"
    required property AppContext app
    signal supportRequested()
    signal leaveDemoRequested()
    signal severalDevicesRequested()

    readonly property bool demo: app.shell.demoMode
    readonly property TokenSyncModel sync: app.tokenSync
    spacing: 0

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 8
        spacing: 0

        FooterButton {
            objectName: "supportQuorvelButton"
            iconName: "heart"
            text: qsTr("Support Quorvel")
            onClicked: footer.supportRequested()
        }
        FooterButton {
            objectName: "connectGitHubButton"
            visible: footer.demo
            iconName: "key"
            text: qsTr("Connect GitHub")
            onClicked: footer.app.shell.tokenScreenOpen = true
        }
        FooterButton {
            objectName: "exitDemoButton"
            visible: footer.demo
            iconName: "log-out"
            text: qsTr("Exit demo")
            onClicked: footer.leaveDemoRequested()
        }
        FooterButton {
            objectName: "changeTokenButton"
            visible: !footer.demo
            iconName: "key"
            text: qsTr("Change token")
            onClicked: footer.app.shell.tokenScreenOpen = true
        }
        // Made only outside the demo: the switch asks the keyring for its setting as it is made,
        // and the demo never touches the keyring.
        Loader {
            active: !footer.demo
            visible: active && footer.sync && footer.sync.known
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            sourceComponent: TokenSyncSwitch {
                sync: footer.sync
                form: "menu"
                hasToken: true
                onSeveralDevicesRequested: footer.severalDevicesRequested()
            }
        }
        FooterButton {
            objectName: "signOutButton"
            visible: !footer.demo
            iconName: "log-out"
            text: qsTr("Sign out")
            enabled: !footer.app.signOut.busy
            onClicked: footer.app.signOut.requestSignOut()
        }
        BodyText {
            objectName: "signOutError"
            visible: !footer.demo && text !== "" && !footer.app.signOut.confirmOpen && !footer.app.signOut.everywhereOpen
            text: footer.app.signOut.error
            color: Theme.destructive
            small: true
            leftPadding: 10
            Layout.fillWidth: true
        }
        FooterButton {
            objectName: "signOutEverywhereButton"
            visible: !footer.demo && footer.sync && footer.sync.supported && footer.sync.enabled
            iconName: "log-out"
            text: qsTr("Sign out on all devices")
            onClicked: footer.app.signOut.requestSignOutEverywhere()
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 18
        Layout.rightMargin: 12
        Layout.bottomMargin: 12
        spacing: 2
        BodyText {
            objectName: "versionLine"
            text: qsTr("Version %1").arg(footer.app.shell.version)
            small: true
            muted: true
        }
        BodyText {
            text: qsTr("Not affiliated with GitHub, Inc.")
            small: true
            muted: true
            Layout.fillWidth: true
        }
    }
}
