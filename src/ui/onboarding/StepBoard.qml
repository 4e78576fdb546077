import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Common
import Quorvel.Onboarding

// Step "board": the first board to open, or "Skip for now".
ColumnLayout {
    id: step
    required property OnboardingModel model
    property Component figure: null
    spacing: 16

    Component.onCompleted: heading.forceActiveFocus()

    Heading {
        id: heading
        objectName: "stepHeading"
        text: qsTr("Pick a board")
        Layout.fillWidth: true
    }
    BodyText {
        muted: true
        text: Platform.singleLane ? qsTr("You can switch boards any time from the menu.") : qsTr("You can switch boards any time in the sidebar.")
        Layout.fillWidth: true
    }

    ColumnLayout {
        visible: step.model.boardsLoading
        Layout.fillWidth: true
        spacing: 12
        Accessible.role: Accessible.StatusBar
        Accessible.name: qsTr("Fetching your boards…")
        Loader {
            Layout.alignment: Qt.AlignHCenter
            visible: step.figure !== null
            sourceComponent: step.figure
            onLoaded: {
                item.pose = "carrying"
                item.walking = true
                item.size = Platform.wide ? 208 : Platform.phone ? 156 : 168
            }
        }
        BusySpinner {
            visible: step.figure === null
            size: 28
            Layout.alignment: Qt.AlignHCenter
        }
        BodyText {
            text: qsTr("Fetching your boards…")
            muted: true
            Layout.alignment: Qt.AlignHCenter
        }
    }

    Notice {
        visible: !step.model.boardsLoading && step.model.boardsFailed
        kind: "warning"
        text: qsTr("Couldn't load your boards. You can pick one later from the board list.")
        Layout.fillWidth: true
    }
    BodyText {
        visible: !step.model.boardsLoading && !step.model.boardsFailed && step.model.boards.length === 0
        muted: true
        text: qsTr("No open boards yet. Make one on GitHub under Projects, then it shows up here.")
        Layout.fillWidth: true
    }

    ColumnLayout {
        objectName: "boardChoices"
        Layout.fillWidth: true
        spacing: 8
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Boards")
        Repeater {
            model: step.model.boardsLoading ? [] : step.model.boards
            T.AbstractButton {
                id: choice
                required property boardChoice modelData
                objectName: "boardChoice_" + modelData.id
                Layout.fillWidth: true
                // The first board of each owner carries the owner's login above it.
                topInset: modelData.groupTitle ? 26 : 0
                topPadding: topInset
                implicitHeight: 56 + topInset
                enabled: !step.model.saving
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                opacity: enabled ? 1 : 0.5
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.description: modelData.repoFullName !== "" ? modelData.repoFullName : qsTr("No repository")
                // Qt's button templates drop a screen reader's Press; it picks the board as a click does.
                Accessible.onPressAction: choice.clicked()
                Keys.onReturnPressed: choice.clicked()
                Keys.onEnterPressed: choice.clicked()
                onClicked: step.model.finish(modelData)
                OwnerHeading {
                    objectName: "ownerHeading"
                    visible: text !== ""
                    text: choice.modelData.groupTitle ?? ""
                    y: 4
                    width: choice.width
                }
                background: Rectangle {
                    radius: 8
                    color: choice.hovered ? Theme.accent : Theme.card
                    border.width: choice.visualFocus ? 2 : 1
                    border.color: choice.visualFocus ? Theme.focusRing : Theme.border
                }
                contentItem: RowLayout {
                    spacing: 12
                    Icon {
                        name: "grid"
                        color: Theme.primary
                        Layout.leftMargin: 14
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        BodyText {
                            text: choice.modelData.title
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            wrapMode: Text.NoWrap
                            Layout.fillWidth: true
                            Accessible.ignored: true
                        }
                        BodyText {
                            text: choice.modelData.repoFullName !== "" ? choice.modelData.repoFullName : qsTr("No repository")
                            font.italic: choice.modelData.repoFullName === ""
                            small: true
                            muted: true
                            elide: Text.ElideRight
                            wrapMode: Text.NoWrap
                            Layout.fillWidth: true
                            Accessible.ignored: true
                        }
                    }
                    Icon {
                        name: "chevron-right"
                        color: Theme.mutedForeground
                        Layout.rightMargin: 12
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                    }
                }
            }
        }
    }

    Repeater {
        model: step.model.boardsLoading ? [] : step.model.refusedOwners
        RefusedOwnerLine {
            required property refusedOwner modelData
            login: modelData.login
            reason: modelData.reason
            fixUrl: modelData.fixUrl
            links: step.model.boardAddress
            Layout.fillWidth: true
        }
    }

    Loader {
        active: step.model.boardAddress !== null
        visible: active && !step.model.boardsLoading
        Layout.fillWidth: true
        sourceComponent: BoardAddressField {
            model: step.model.boardAddress
            enabled: !step.model.saving
        }
    }

    Notice {
        objectName: "saveErrorNotice"
        visible: step.model.saveError !== ""
        kind: "error"
        text: step.model.saveError
        Layout.fillWidth: true
    }

    AppButton {
        objectName: "skipButton"
        Layout.fillWidth: true
        variant: "plain"
        text: qsTr("Skip for now")
        enabled: !step.model.saving
        busy: step.model.saving
        onClicked: step.model.finish(null)
    }
}
