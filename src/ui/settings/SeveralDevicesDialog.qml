import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// How the token gets to each device. Apple platforms hear about the iCloud Keychain; elsewhere
// the dialog keeps to what holds there: one token per device, signing out, revoking.
ModalDialog {
    id: dialog

    // Opens a link in the browser (the application's external-link opener).
    signal openLink(string url)
    property string webHost: "github.com"

    title: qsTr("Using Quorvel on several devices")
    description: qsTr("How your GitHub token gets to each device.")
    maxWidth: 448

    readonly property var sections: {
        const list = []
        if (Platform.apple) {
            list.push([qsTr("Mac, iPhone and iPad"), qsTr("On the same Apple ID, they share the token through iCloud Keychain. The switch must be on, and iCloud Keychain must be on in Settings.")])
            list.push([qsTr("Android"), qsTr("Android doesn't use iCloud. Paste a token there separately.")])
        }
        list.push([qsTr("Tip: one token per device"), qsTr("Make a separate token for each device, and name it, for example “Quorvel – %1”. Then you can revoke one on GitHub without touching the others. Set an expiry date you'll remember.").arg(Platform.apple ? qsTr("Android phone") : Platform.deviceName)])
        list.push([qsTr("Signing out"), Platform.apple
                   ? qsTr("Sign out only signs out the device you're using; your other devices stay signed in. To sign out all your Apple devices at once, turn sync on and use Sign out on all devices.")
                   : qsTr("Sign out only signs out the device you're using; your other devices stay signed in.")])
        list.push([qsTr("Revoking a token"), qsTr("On %1, go to Settings › Developer settings › Personal access tokens.").arg(webHost)])
        return list
    }

    Repeater {
        model: dialog.sections
        ColumnLayout {
            id: part
            required property var modelData
            Layout.fillWidth: true
            spacing: 2
            BodyText { text: part.modelData[0]; font.weight: Font.DemiBold; Layout.fillWidth: true }
            BodyText { text: part.modelData[1]; muted: true; Layout.fillWidth: true }
        }
    }

    AppButton {
        objectName: "openTokensButton"
        Layout.fillWidth: true
        variant: "outline"
        iconName: "external-link"
        text: qsTr("Open your tokens on GitHub")
        onClicked: dialog.openLink("https://" + dialog.webHost + "/settings/tokens")
    }
}
