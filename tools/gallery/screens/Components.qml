import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// Every shared building block on one page, for checking both themes at a glance.
Rectangle {
    id: page
    color: Theme.background
    property string state: "controls"

    Flickable {
        anchors.fill: parent
        anchors.margins: 24
        contentHeight: column.implicitHeight
        clip: true

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 18

            Heading { text: "Buttons"; level: 2 }
            Repeater {
                model: ["default", "small", "large"]
                RowLayout {
                    required property string modelData
                    spacing: 10
                    Repeater {
                        model: ["primary", "destructive", "outline", "secondary", "plain", "link"]
                        AppButton {
                            required property string modelData
                            variant: modelData
                            size: parent.modelData
                            text: modelData.charAt(0).toUpperCase() + modelData.slice(1)
                        }
                    }
                    AppButton { size: parent.modelData; text: "With icon"; iconName: "external-link"; variant: "outline" }
                    AppButton { size: parent.modelData; text: "Disabled"; enabled: false }
                    AppButton { size: parent.modelData; text: "Checking…"; busy: true }
                }
            }
            RowLayout {
                spacing: 10
                AppButton { size: "icon"; variant: "plain"; iconName: "refresh"; toolTipText: "Refresh board" }
                AppButton { size: "icon"; variant: "outline"; iconName: "search"; toolTipText: "Search" }
                AppButton { size: "icon"; variant: "secondary"; iconName: "kanban"; toolTipText: "Board"; checkable: true; checked: true }
                AppButton { size: "icon"; variant: "plain"; iconName: "bar-chart"; toolTipText: "Stats" }
                AppSwitch { size: "small"; label: "Small switch" }
                AppSwitch { size: "small"; checked: true; label: "Small switch on" }
                AppSwitch { size: "medium"; label: "Medium switch" }
                AppSwitch { size: "medium"; checked: true; label: "Medium switch on" }
                AppSwitch { size: "medium"; checked: true; enabled: false; label: "Disabled switch" }
                AppCheckBox { text: "Public repositories only" }
                AppCheckBox { text: "Ticked"; checked: true }
            }
            RowLayout {
                spacing: 10
                AppTextField { placeholderText: "Filter"; Layout.preferredWidth: 200 }
                AppTextField { placeholderText: "ghp_…"; iconName: "key"; echoMode: TextInput.Password; Layout.preferredWidth: 240 }
                AppTextField { text: "Some text"; Layout.preferredWidth: 200 }
                BusySpinner { size: 24 }
                Skeleton { Layout.preferredWidth: 140 }
            }

            Heading { text: "Avatars, labels and options"; level: 2 }
            RowLayout {
                spacing: 10
                Avatar { name: "jane.doe"; size: 40 }
                Avatar { name: "octocat"; size: 40 }
                Avatar { name: "monalisa"; size: 24 }
                Avatar { name: "hubot-bot"; size: 20 }
                Avatar { name: ""; size: 24 }
                Avatar { name: "broken"; source: "file:///nonexistent.png"; size: 32 }
                Repeater {
                    model: [["bug", "d73a4a"], ["enhancement", "a2eeef"], ["documentation", "0075ca"],
                            ["good first issue", "7057ff"], ["wontfix", "ffffff"], ["help wanted", "008672"],
                            ["bad colour", "fff"], ["a very long label name that needs cutting", "fbca04"]]
                    LabelChip {
                        required property var modelData
                        name: modelData[0]
                        colorHex: modelData[1]
                    }
                }
                LabelChip { name: "toggled"; colorHex: "d73a4a"; checkable: true; checked: true; small: false }
            }
            RowLayout {
                spacing: 14
                Repeater {
                    model: ["BLUE", "GREEN", "YELLOW", "ORANGE", "RED", "PINK", "PURPLE", "GRAY", "TEAL", "UNKNOWN"]
                    RowLayout {
                        required property string modelData
                        spacing: 6
                        ColorDot { colorName: modelData }
                        BodyText { text: modelData; small: true; muted: true }
                    }
                }
            }

            Heading { text: "Notices"; level: 2 }
            Notice { kind: "error"; text: "Couldn't reach GitHub. Check your connection and try again."; Layout.preferredWidth: 460 }
            Notice { kind: "warning"; text: "This token expires in 3 days."; Layout.preferredWidth: 460 }
            Notice { kind: "info"; text: "Your organisations' boards need read:org."; Layout.preferredWidth: 460 }

            Heading { text: "Icons"; level: 2 }
            Flow {
                Layout.fillWidth: true
                spacing: 14
                Repeater {
                    model: ["grid", "key", "shield", "shield-check", "cloud-off", "wifi-off", "sparkles", "external-link",
                            "check", "check-circle", "alert-circle", "alert-triangle", "info", "flask", "chevron-down",
                            "chevron-right", "chevron-left", "chevron-up", "arrow-left", "x", "panel-left-close",
                            "panel-left-open", "kanban", "bar-chart", "search", "refresh", "plus", "log-out", "heart",
                            "pull-request", "file-text", "message", "maximize", "link", "tag", "user", "menu", "trash",
                            "clock", "upload-cloud", "eye", "loader", "app-icon"]
                    Icon {
                        required property string modelData
                        name: modelData
                        width: 24
                        height: 24
                        color: Theme.foreground
                    }
                }
            }
        }
    }

    ModalDialog {
        id: dialog
        objectName: "sampleDialog"
        title: "Using Quorvel on several devices"
        description: "How your GitHub token gets to each device."
        BodyText { text: "Tip: one token per device"; font.weight: Font.DemiBold; Layout.fillWidth: true }
        BodyText { muted: true; Layout.fillWidth: true; text: "Make a separate token for each device, and name it, for example “Quorvel – Android phone”. Then you can revoke one on GitHub without touching the others." }
        AppButton { text: "Open your tokens on GitHub"; variant: "outline"; iconName: "external-link"; Layout.fillWidth: true }
    }

    ConfirmDialog {
        id: confirm
        objectName: "sampleConfirm"
        title: "Sign out anyway?"
        description: "3 changes haven't synced to GitHub yet. Signing out deletes them."
        confirmText: "Sign out"
        error: page.state === "confirm-error" ? "Couldn't sign out. Try again." : ""
    }

    // Called once the page stands in a window; popups need one.
    function openState() {
        if (state === "dialog")
            dialog.open()
        else if (state.startsWith("confirm"))
            confirm.open()
    }
}
