import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Quorvel.Common
import Quorvel.Review
import Quorvel.CardPanel

// The card detail panel: a 420 px column beside the lanes. The board passes the open card's item
// id and the project id; everything else comes from the panel's view-model.
Rectangle {
    id: panel

    property CardPanelViewModel model: null
    property ExternalLinks links: null
    property string itemId: ""
    property string projectId: ""
    readonly property string offlineText: qsTr("Offline — reconnect to make changes")
    signal closeRequested()

    implicitWidth: 420
    color: Theme.card
    border.color: Theme.border
    Accessible.role: Accessible.Pane
    Accessible.name: model ? model.title : ""

    onItemIdChanged: if (model) model.itemId = itemId
    onProjectIdChanged: if (model) model.projectId = projectId
    onModelChanged: if (model) { model.projectId = projectId; model.itemId = itemId }
    Component.onCompleted: if (model) { model.projectId = projectId; model.itemId = itemId }

    Connections {
        target: panel.model
        function onCloseRequested() { panel.closeRequested() }
    }

    // Clicks inside the panel never reach the board beneath.
    MouseArea { anchors.fill: parent; onPressed: (mouse) => mouse.accepted = true }

    // A press anywhere else in the window (the lanes, the sidebar, the panel itself) closes the
    // label picker; its toggle button opens and closes it by itself.
    PressOutside {
        active: panel.model !== null && panel.model.labelPicker.open
        inside: [labelPicker, editLabelsButton]
        onPressedOutside: panel.model.labelPicker.close()
    }

    function openLink(url) { if (links) links.open(url) }

    // Header: type icon, number, "Open on GitHub", "Close".
    RowLayout {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 8
        // Issue: a ring with a dot, green; pull request: violet; draft: a document, muted.
        Item {
            width: 16; height: 16
            readonly property string type: panel.model ? panel.model.type : ""
            Rectangle {
                visible: parent.type === "ISSUE"
                anchors.centerIn: parent
                width: 14; height: 14; radius: 7
                color: "transparent"
                border.width: 2
                border.color: Theme.success
                Rectangle { anchors.centerIn: parent; width: 4; height: 4; radius: 2; color: Theme.success }
            }
            Icon {
                visible: parent.type !== "ISSUE"
                anchors.fill: parent
                name: parent.type === "PULL_REQUEST" ? "pull-request" : "file-text"
                color: parent.type === "PULL_REQUEST" ? Theme.pullRequest : Theme.mutedForeground
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: panel.model && panel.model.number > 0
            text: panel.model ? "#" + panel.model.number : ""
            font.family: Theme.monoFamily
            font.pixelSize: 13
            color: Theme.mutedForeground
        }
        Item { Layout.fillWidth: true }
        AppButton {
            visible: panel.model && panel.model.url !== ""
            variant: "plain"; size: "icon"; iconName: "external-link"
            toolTipText: qsTr("Open on GitHub")
            Accessible.name: qsTr("Open on GitHub")
            onClicked: panel.openLink(panel.model.url)
        }
        AppButton {
            objectName: "closePanel"
            variant: "plain"; size: "icon"; iconName: "x"
            toolTipText: qsTr("Close")
            Accessible.name: qsTr("Close")
            onClicked: panel.closeRequested()
        }
    }

    C.ScrollView {
        id: scroll
        objectName: "panelScroll"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: footer.top; topMargin: 8 }
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroll.availableWidth - 24
            x: 12
            spacing: 16

            CardChangesSection {
                Layout.fillWidth: true
                visible: panel.model !== null && panel.model.cardChanges.count > 0
                changes: panel.model ? panel.model.cardChanges : null
                hasProblem: panel.model ? panel.model.cardChangesHaveProblem : false
                onDiscard: (id) => panel.model.review.discard(id)
                onRetry: (id) => panel.model.review.retry(id)
                onUseMine: (id) => panel.model.review.useMine(id)
            }

            // Why the last edit did not reach GitHub; the card is shown as it was.
            RowLayout {
                objectName: "editErrorRow"
                Layout.fillWidth: true
                visible: panel.model !== null && panel.model.editError !== ""
                spacing: 8
                Text {
                    objectName: "editError"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.destructive
                    text: panel.model ? panel.model.editError : ""
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                AppButton {
                    variant: "link"; size: "small"
                    text: qsTr("Dismiss")
                    onClicked: panel.model.dismissEditError()
                }
            }

            // Title.
            Text {
                textFormat: Text.PlainText
                objectName: "titleText"
                id: titleHeading
                visible: panel.model && !panel.model.editingTitle
                Layout.fillWidth: true
                text: panel.model ? panel.model.title : ""
                wrapMode: Text.Wrap
                font.family: Theme.font.family
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.foreground
                Accessible.role: Accessible.Heading
                // Editable by keyboard and screen reader as by a click: Tab reaches it, Enter,
                // Space or a Press edit it.
                readonly property bool editable: panel.model !== null && !panel.model.readOnlyText
                activeFocusOnTab: editable
                Accessible.description: editable ? qsTr("Edit title") : ""
                Accessible.onPressAction: if (editable) panel.model.beginTitleEdit()
                Keys.onReturnPressed: if (editable) panel.model.beginTitleEdit()
                Keys.onEnterPressed: if (editable) panel.model.beginTitleEdit()
                Keys.onSpacePressed: if (editable) panel.model.beginTitleEdit()
                FocusRing { shown: titleHeading.activeFocus }
                MouseArea {
                    anchors.fill: parent
                    enabled: panel.model && !panel.model.readOnlyText
                    cursorShape: enabled ? Qt.IBeamCursor : Qt.ArrowCursor
                    onClicked: panel.model.beginTitleEdit()
                }
            }
            AppTextField {
                id: titleField
                objectName: "titleField"
                visible: panel.model && panel.model.editingTitle
                Layout.fillWidth: true
                accessibleName: qsTr("Title")
                // Edited in the heading's own size, so the panel does not jump.
                font.pixelSize: 18
                font.weight: Font.DemiBold
                text: panel.model ? panel.model.titleDraft : ""
                onTextEdited: panel.model.titleDraft = text
                onVisibleChanged: if (visible) forceActiveFocus()
                // Enter and Escape hand the keyboard back to the title, where editing began.
                onAccepted: { panel.model.commitTitle(); titleHeading.forceActiveFocus(Qt.TabFocusReason) }
                onActiveFocusChanged: if (!activeFocus && visible) panel.model.commitTitle()
                Keys.onEscapePressed: { panel.model.cancelTitle(); titleHeading.forceActiveFocus(Qt.TabFocusReason) }
            }

            // Status.
            ColumnLayout {
                visible: panel.model && panel.model.statusOptions.length > 0
                Layout.fillWidth: true
                spacing: 6
                SectionLabel { text: qsTr("Status") }
                StatusSelect {
                    objectName: "statusSelect"
                    Layout.fillWidth: true
                    model: panel.model ? panel.model.statusOptions : []
                    currentIndex: panel.model ? panel.model.statusIndex : -1
                    Accessible.name: qsTr("Status (move to column)")
                    onActivated: (index) => panel.model.moveTo(index)
                }
            }

            // Labels.
            ColumnLayout {
                visible: panel.model && (panel.model.type === "ISSUE" || panel.model.type === "PULL_REQUEST")
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    SectionLabel { text: qsTr("Labels"); Layout.fillWidth: true }
                    AppButton {
                        id: editLabelsButton
                        objectName: "editLabels"
                        variant: "plain"; size: "small"; iconName: "plus"
                        text: qsTr("Edit labels")
                        onClicked: panel.model.labelPicker.toggle()
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: panel.model ? panel.model.labels : []
                        // Each pill is a button that Tab reaches, with a ring on keyboard focus.
                        delegate: LabelChip {
                            id: pill
                            required property labelRow modelData
                            objectName: "labelPill_" + modelData.name
                            name: modelData.name
                            colorHex: modelData.color
                            focusPolicy: Qt.StrongFocus
                            toolTipText: qsTr("Remove label")
                            toolTipShown: hovered
                            Accessible.role: Accessible.Button
                            Accessible.name: qsTr("Remove label %1").arg(modelData.name)
                            onClicked: panel.model.toggleLabel(pill.modelData.id)
                        }
                    }
                    BodyText {
                        visible: panel.model && panel.model.labels.length === 0
                        text: qsTr("None"); muted: true; font.italic: true
                    }
                }
                LabelPicker {
                    id: labelPicker
                    objectName: "labelPicker"
                    visible: panel.model && panel.model.labelPicker.open
                    Layout.fillWidth: true
                    model: panel.model ? panel.model.labelPicker : null
                }
            }

            // Assignees.
            ColumnLayout {
                visible: panel.model && panel.model.assignees.length > 0
                spacing: 6
                SectionLabel { text: qsTr("Assignees") }
                Repeater {
                    model: panel.model ? panel.model.assignees : []
                    delegate: RowLayout {
                        id: assignee
                        required property assigneeRow modelData
                        spacing: 6
                        Avatar { source: assignee.modelData.avatarUrl; name: assignee.modelData.login; size: 20 }
                        BodyText { text: assignee.modelData.login; small: true }
                    }
                }
            }

            // Description.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    SectionLabel { text: qsTr("Description"); Layout.fillWidth: true }
                    AppButton {
                        objectName: "editDescription"
                        visible: panel.model && !panel.model.readOnlyText && !panel.model.editingBody
                        variant: "plain"; size: "icon"; iconName: "pencil"
                        toolTipText: qsTr("Edit description")
                        Accessible.name: qsTr("Edit description")
                        onClicked: panel.model.beginBodyEdit()
                    }
                }
                // Leaving the box saves it: Tab leaves it (see AppTextArea), Escape hands the
                // keyboard back to the description unsaved.
                AppTextArea {
                    id: bodyField
                    objectName: "bodyField"
                    visible: panel.model && panel.model.editingBody
                    Layout.fillWidth: true
                    Layout.preferredHeight: 8 * 20 + 16
                    placeholderText: qsTr("Add a description…")
                    accessibleName: qsTr("Description")
                    text: panel.model ? panel.model.bodyDraft : ""
                    onTextChanged: if (visible && panel.model) panel.model.bodyDraft = text
                    onVisibleChanged: if (visible) forceActiveFocus()
                    onActiveFocusChanged: if (!activeFocus && visible) panel.model.commitBody()
                    Keys.onEscapePressed: { panel.model.cancelBody(); bodyText.forceActiveFocus(Qt.TabFocusReason) }
                }
                Text {
                    objectName: "bodyText"
                    id: bodyText
                    visible: panel.model && !panel.model.editingBody
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    text: panel.model && panel.model.body !== "" ? panel.model.body : qsTr("No description")
                    font.italic: panel.model && panel.model.body === ""
                    font.family: Theme.font.family
                    font.pixelSize: 14
                    color: panel.model && panel.model.body === "" ? Theme.mutedForeground : Theme.foreground
                    // Editable by keyboard and screen reader as by a click.
                    readonly property bool editable: panel.model !== null && !panel.model.readOnlyText
                    activeFocusOnTab: editable
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.description: editable ? qsTr("Edit description") : ""
                    Accessible.onPressAction: if (editable) panel.model.beginBodyEdit()
                    Keys.onReturnPressed: if (editable) panel.model.beginBodyEdit()
                    Keys.onEnterPressed: if (editable) panel.model.beginBodyEdit()
                    Keys.onSpacePressed: if (editable) panel.model.beginBodyEdit()
                    FocusRing { shown: bodyText.activeFocus }
                    MouseArea {
                        anchors.fill: parent
                        enabled: panel.model && !panel.model.readOnlyText
                        onClicked: panel.model.beginBodyEdit()
                    }
                }
            }

            CommentsSection {
                visible: panel.model && panel.model.hasThread
                Layout.fillWidth: true
                model: panel.model ? panel.model.commentThread : null
                offlineText: panel.offlineText
                onOpenLink: (url) => panel.openLink(url)
            }
            Item { Layout.preferredHeight: 8 }
        }
    }

    CardPanelFooter {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        model: panel.model
        offlineText: panel.offlineText
    }
}
