import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Settings
import Quorvel.Onboarding

// Step "paste": the token field, its check with GitHub, the sync switch and where the token is kept.
ColumnLayout {
    id: step
    required property OnboardingModel model
    required property TokenSyncModel sync
    signal severalDevicesRequested()
    spacing: 16

    readonly property bool passed: model.checkPassed
    readonly property string storeNote: {
        let note
        if (Platform.apple) {
            const syncOn = sync && sync.supported && sync.enabled
            note = syncOn ? qsTr("Saved in your Keychain. Sign out only signs out this %1. Your other Apple devices stay signed in.").arg(Platform.deviceName)
                          : qsTr("Saved in your Keychain on this %1 only. Sign out removes it from this %1 only.").arg(Platform.deviceName)
        } else {
            note = qsTr("Saved in the %1 on this %2. To remove it, use Sign out.").arg(Platform.secureStoreName).arg(Platform.deviceName)
        }
        return note + " " + qsTr("You can also revoke it on GitHub any time under Settings › Developer settings › Personal access tokens.")
    }

    Component.onCompleted: heading.forceActiveFocus()

    Heading {
        id: heading
        objectName: "stepHeading"
        text: qsTr("Paste your token")
        Layout.fillWidth: true
    }
    Text {
        Layout.fillWidth: true
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        color: Theme.mutedForeground
        font.family: Theme.font.family
        font.pixelSize: 14
        text: qsTr("It starts with %1. We'll check it with GitHub before saving it.").arg("<span style=\"font-family: '" + Theme.monoFamily + "'\">ghp_</span>")
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("It starts with ghp_. We'll check it with GitHub before saving it.")
    }

    // The form: the field and its submit button.
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Accessible.role: Accessible.Form
        Accessible.name: qsTr("Token")

        BodyText {
            text: qsTr("Token")
            font.weight: Font.Medium
            Accessible.ignored: true
        }
        AppTextField {
            id: field
            objectName: "tokenField"
            Layout.fillWidth: true
            iconName: "key"
            placeholderText: qsTr("ghp_…")
            accessibleName: qsTr("Token")
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            text: step.model.tokenText
            onTextEdited: step.model.tokenText = text
            onAccepted: step.model.submitToken()
            Component.onCompleted: forceActiveFocus()
        }
        AppButton {
            objectName: "checkTokenButton"
            visible: !step.passed
            Layout.fillWidth: true
            text: step.model.checking ? qsTr("Checking with GitHub…") : qsTr("Check token")
            busy: step.model.checking
            enabled: !step.model.checking && step.model.tokenText.trim() !== ""
            onClicked: step.model.submitToken()
        }
    }

    // What the check and the lookup found, read out as it arrives.
    ColumnLayout {
        objectName: "checkResults"
        Layout.fillWidth: true
        spacing: 8
        Accessible.role: Accessible.Grouping
        Accessible.name: qsTr("Token check")

        RowLayout {
            visible: step.model.lookupState === "found"
            spacing: 8
            Icon { name: "key"; color: Theme.primary; Layout.preferredWidth: 16; Layout.preferredHeight: 16 }
            BodyText { text: qsTr("Found your token in iCloud Keychain."); Layout.fillWidth: true }
        }
        Notice {
            objectName: "checkErrorNotice"
            visible: step.model.checkError !== ""
            kind: "error"
            text: step.model.checkError
            Layout.fillWidth: true
        }
        Repeater {
            model: step.model.checkErrors
            Notice {
                required property string modelData
                kind: "error"
                text: modelData
                Layout.fillWidth: true
            }
        }
        Rectangle {
            objectName: "checkSuccessCard"
            visible: step.passed
            Layout.fillWidth: true
            implicitHeight: 64
            radius: 8
            color: Theme.card
            border.width: 1
            border.color: Theme.border
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Avatar {
                    size: 40
                    name: step.model.checkLogin
                    source: step.model.checkAvatarUrl
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    BodyText { text: step.model.checkDisplayName; font.weight: Font.DemiBold; elide: Text.ElideRight; wrapMode: Text.NoWrap; Layout.fillWidth: true }
                    BodyText { text: qsTr("Signed in as @%1").arg(step.model.checkLogin); muted: true; small: true; elide: Text.ElideRight; wrapMode: Text.NoWrap; Layout.fillWidth: true }
                }
                Icon {
                    name: "check-circle"
                    color: Theme.success
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    Accessible.ignored: false
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Token works")
                }
            }
        }
        Repeater {
            model: step.model.checkWarnings
            Notice {
                required property string modelData
                kind: "warning"
                text: modelData
                Layout.fillWidth: true
            }
        }
        Repeater {
            model: step.model.checkNotes
            Notice {
                required property string modelData
                kind: "info"
                text: modelData
                Layout.fillWidth: true
            }
        }
        BodyText {
            visible: step.model.showScopeHint
            muted: true
            text: qsTr("Make a new token with the right scopes, or edit this one on GitHub, then check again.")
            Layout.fillWidth: true
        }
    }

    TokenSyncSwitch {
        Layout.fillWidth: true
        sync: step.sync
        form: "card"
        hasToken: false
        onSeveralDevicesRequested: step.severalDevicesRequested()
        onChangeSucceeded: (enabled) => step.model.syncChanged(enabled)

        RowLayout {
            visible: step.model.lookupState === "looking"
            spacing: 8
            BusySpinner { size: 14 }
            BodyText { text: qsTr("Looking in iCloud Keychain…"); small: true; muted: true }
        }
        BodyText {
            visible: step.model.lookupState === "empty"
            small: true
            muted: true
            text: qsTr("No token in iCloud Keychain yet. Paste one, or sign in on another Apple device first.")
            Layout.fillWidth: true
        }
        BodyText {
            visible: step.model.lookupState === "unavailable"
            small: true
            muted: true
            text: qsTr("iCloud Keychain can't be read on this %1 right now. Check that iCloud Keychain is on in Settings, or paste a token.").arg(Platform.deviceName)
                  + (step.model.lookupCode !== "" ? " " + qsTr("(code %1)").arg(step.model.lookupCode) : "")
            Layout.fillWidth: true
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Icon {
            name: "shield"
            color: Theme.mutedForeground
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Layout.alignment: Qt.AlignTop
        }
        BodyText {
            objectName: "storageNote"
            small: true
            muted: true
            text: step.storeNote
            Layout.fillWidth: true
        }
    }

    AppButton {
        objectName: "continueButton"
        visible: step.passed
        Layout.fillWidth: true
        size: "large"
        text: qsTr("Continue")
        onClicked: step.model.goToStep("board")
    }
}
