import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Common
import Quorvel.Onboarding

// Step "make": how to make a classic token with the right scopes on GitHub.
ColumnLayout {
    id: step
    required property OnboardingModel model
    property Component figure: null
    spacing: 16

    readonly property string code: "font-family: '" + Theme.monoFamily + "'; background-color: " + Theme.muted
    function codeSpan(text) {
        return "<span style=\"" + code + "\">&nbsp;" + text + "&nbsp;</span>"
    }

    Component.onCompleted: heading.forceActiveFocus()

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Heading {
            id: heading
            objectName: "stepHeading"
            text: qsTr("Make a token on GitHub")
            Layout.fillWidth: true
        }
        Loader {
            visible: !Platform.wide && step.figure !== null
            active: !Platform.wide
            sourceComponent: step.figure
            onLoaded: {
                item.pose = "carrying"
                item.size = 64
            }
        }
    }
    BodyText {
        muted: true
        text: qsTr("We'll open GitHub with the right boxes already ticked. Sign in if asked, then:")
        Layout.fillWidth: true
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        Accessible.role: Accessible.List
        Repeater {
            model: [
                qsTr("Leave the ticked scopes as they are: %1 for issues, %2 for boards and %3 for your organisations' boards.")
                    .arg(step.codeSpan(step.model.publicOnly ? "public_repo" : "repo")).arg(step.codeSpan("project"))
                    .arg(step.codeSpan("read:org")),
                qsTr("Set <b>Expiration</b> to 90 days. GitHub emails you before it runs out, and you can make a new one here in a minute."),
                Platform.touch ? qsTr("Tap <b>Generate token</b> at the bottom and copy it. GitHub only shows it once.")
                               : qsTr("Click <b>Generate token</b> at the bottom and copy it. GitHub only shows it once.")
            ]
            // Plain anchors, not a row layout: rich text must wrap at the width it finally gets.
            Item {
                id: makeItem
                required property string modelData
                required property int index
                Layout.fillWidth: true
                implicitHeight: Math.max(badge.height, itemText.height)
                Accessible.role: Accessible.ListItem
                Accessible.name: (index + 1) + ". " + itemText.text.replace(/<[^>]*>/g, "").replace(/&nbsp;/g, "")
                Rectangle {
                    id: badge
                    width: 22
                    height: 22
                    radius: 11
                    color: Theme.secondary
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: makeItem.index + 1
                        color: Theme.foreground
                        font.family: Theme.font.family
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
                Text {
                    id: itemText
                    objectName: "makeStepItem" + makeItem.index
                    x: 32
                    width: parent.width - 32
                    text: makeItem.modelData
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    color: Theme.foreground
                    font.family: Theme.font.family
                    font.pixelSize: 14
                    lineHeight: 1.2
                    Accessible.ignored: true
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: publicBox.implicitHeight + 24
        radius: 8
        color: Theme.card
        border.width: 1
        border.color: Theme.border
        ColumnLayout {
            id: publicBox
            anchors.fill: parent
            anchors.margins: 12
            spacing: 4
            AppCheckBox {
                objectName: "publicOnlyBox"
                text: qsTr("Public repositories only")
                checked: step.model.publicOnly
                onToggled: step.model.publicOnly = checked
                Layout.fillWidth: true
            }
            BodyText {
                small: true
                muted: true
                leftPadding: 28
                text: qsTr("Tick this if your boards only use public repositories. The token can then see less.")
                Layout.fillWidth: true
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        T.AbstractButton {
            id: why
            objectName: "whyClassicToken"
            checkable: true
            focusPolicy: Qt.StrongFocus
            Layout.fillWidth: true
            implicitHeight: 28
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Why a classic token, not fine-grained?")
            Accessible.checkable: true
            Accessible.checked: checked
            // Qt's button templates drop a screen reader's Press; it opens and closes as a click does.
            Accessible.onPressAction: why.toggle()
            Keys.onReturnPressed: why.toggle()
            Keys.onEnterPressed: why.toggle()
            contentItem: RowLayout {
                spacing: 6
                Icon {
                    name: why.checked ? "chevron-down" : "chevron-right"
                    color: Theme.mutedForeground
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                }
                BodyText {
                    text: qsTr("Why a classic token, not fine-grained?")
                    font.weight: Font.Medium
                    font.underline: why.hovered || why.visualFocus
                    Layout.fillWidth: true
                    Accessible.ignored: true
                }
            }
        }
        BodyText {
            visible: why.checked
            muted: true
            leftPadding: 22
            text: qsTr("GitHub's fine-grained tokens can't open project boards owned by your personal account yet, and each one reaches only one organisation. A classic token with these three scopes is the smallest token that works for every board.")
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        AppButton {
            objectName: "openGitHubButton"
            Layout.fillWidth: true
            size: "large"
            iconName: "external-link"
            text: qsTr("Open GitHub")
            onClicked: step.model.openGitHub()
        }
        AppButton {
            objectName: "madeOneButton"
            Layout.fillWidth: true
            size: "large"
            variant: "outline"
            text: qsTr("I've made one")
            onClicked: step.model.goToStep("paste")
        }
    }
}
