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

    title: "Using Quorvel on several devices"
    description: "How your GitHub token gets to each device."
    maxWidth: 448

    readonly property var sections: {
        const list = []
        if (Platform.apple) {
            list.push(["Mac, iPhone and iPad", "On the same Apple ID, they share the token through iCloud Keychain. The switch must be on, and iCloud Keychain must be on in Settings."])
            list.push(["Android", "Android doesn't use iCloud. Paste a token there separately."])
        }
        list.push(["Tip: one token per device", "Make a separate token for each device, and name it, for example “Quorvel – " + (Platform.apple ? "Android phone" : Platform.deviceName) + "”. Then you can revoke one on GitHub without touching the others. Set an expiry date you'll remember."])
        list.push(["Signing out", Platform.apple
                   ? "Sign out only signs out the device you're using; your other devices stay signed in. To sign out all your Apple devices at once, turn sync on and use Sign out on all devices."
                   : "Sign out only signs out the device you're using; your other devices stay signed in."])
        list.push(["Revoking a token", "On " + webHost + ", go to Settings › Developer settings › Personal access tokens."])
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
        text: "Open your tokens on GitHub"
        onClicked: dialog.openLink("https://" + dialog.webHost + "/settings/tokens")
    }
}
