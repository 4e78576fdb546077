import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Onboarding

// Step "welcome": what Quorvel needs, and the three ways on.
ColumnLayout {
    id: step
    required property OnboardingModel model
    property Component figure: null
    signal supportRequested()
    spacing: 18

    Component.onCompleted: heading.forceActiveFocus()

    ColumnLayout {
        visible: !Platform.wide
        spacing: 12
        Wordmark { size: 30 }
        Loader {
            visible: step.figure !== null
            sourceComponent: step.figure
            onLoaded: {
                item.pose = "hello"
                item.size = Platform.phone ? 104 : 120
                item.animated = true
            }
        }
    }

    Heading {
        id: heading
        objectName: "stepHeading"
        text: qsTr("Your GitHub Projects, as a board")
        Layout.fillWidth: true
    }
    BodyText {
        muted: true
        text: qsTr("Quorvel shows your GitHub project boards so you can move cards, edit issues and add notes from your %1.").arg(Platform.deviceName)
        Layout.fillWidth: true
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14
        FeaturePoint {
            Layout.fillWidth: true
            iconName: "key"
            lead: qsTr("It needs a token from GitHub.")
            detail: qsTr("A token is a password just for this app. You choose what it can do and when it runs out.")
        }
        FeaturePoint {
            Layout.fillWidth: true
            iconName: "shield"
            lead: Platform.apple ? qsTr("It stays on your devices.") : qsTr("It stays on this %1.").arg(Platform.deviceName)
            detail: Platform.apple
                    ? qsTr("Saved in the %1 and only ever sent to GitHub. No account with us, no tracking. iCloud Keychain syncs it to your other Apple devices.").arg(Platform.secureStoreName)
                    : qsTr("Saved in the %1 and only ever sent to GitHub. No account with us, no tracking.").arg(Platform.secureStoreName)
        }
        FeaturePoint {
            Layout.fillWidth: true
            iconName: "cloud-off"
            lead: qsTr("It works offline.")
            detail: qsTr("Boards you've opened stay on this %1. Changes you make offline are kept and sync to GitHub when you're back online.").arg(Platform.deviceName)
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 10
        AppButton {
            objectName: "getStartedButton"
            Layout.fillWidth: true
            size: "large"
            text: qsTr("Get started")
            onClicked: step.model.goToStep("make")
        }
        AppButton {
            objectName: "tryDemoButton"
            Layout.fillWidth: true
            size: "large"
            variant: "outline"
            iconName: "sparkles"
            text: qsTr("Try a demo board")
            enabled: !step.model.demoStarting
            busy: step.model.demoStarting
            onClicked: step.model.tryDemo()
        }
        AppButton {
            objectName: "haveTokenButton"
            Layout.fillWidth: true
            size: "large"
            variant: "plain"
            text: qsTr("I already have a token")
            onClicked: step.model.goToStep("paste")
        }
    }

    BodyText {
        small: true
        muted: true
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("The demo board uses made-up cards and needs no GitHub account.")
        Layout.fillWidth: true
    }
    BodyText {
        visible: !Platform.wide
        small: true
        muted: true
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Quorvel: boards for GitHub Projects. Not affiliated with GitHub, Inc.")
        Layout.fillWidth: true
    }
    AppButton {
        objectName: "supportButton"
        Layout.alignment: Qt.AlignHCenter
        variant: "link"
        size: "small"
        iconName: "heart"
        text: qsTr("Support Quorvel")
        onClicked: step.supportRequested()
    }
}
