import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Quorvel.Common
import Quorvel.Review
import Quorvel.CardPanel

// The card's comments from GitHub, its queued comments, and the composer.
ColumnLayout {
    id: section
    property CardCommentsViewModel model: null
    property string offlineText: ""
    signal openLink(string url)
    // Rich text takes its link colour from a style sheet, not from linkColor; the theme's primary
    // colour keeps links readable in the dark.
    readonly property string linkStyle: "<style>a { color: " + Theme.primary + "; }</style>"
    spacing: 10

    RowLayout {
        SectionLabel { text: qsTr("Comments") }
        BodyText { text: section.model ? section.model.commentCount : ""; muted: true; small: true }
    }
    BodyText {
        visible: section.model && section.model.commentsLoading
        text: qsTr("Loading comments…"); muted: true; small: true
    }
    BodyText {
        visible: section.model && section.model.commentsError !== ""
        text: section.model ? section.model.commentsError : ""
        color: Theme.destructive; small: true
    }
    BodyText {
        visible: section.model && !section.model.commentsLoading && section.model.commentsError === ""
                 && section.model.comments.length === 0 && section.model.pendingComments.count === 0
        text: qsTr("No comments yet"); muted: true; small: true; font.italic: true
    }

    Repeater {
        model: section.model ? section.model.comments : []
        delegate: ColumnLayout {
            id: comment
            required property commentRow modelData
            readonly property bool editing: section.model.editingCommentId === modelData.id
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Avatar { source: comment.modelData.avatarUrl; name: comment.modelData.login; size: 18 }
                BodyText { text: comment.modelData.login; small: true; font.weight: Font.DemiBold }
                BodyText { text: comment.modelData.time; small: true; muted: true; Layout.fillWidth: true; elide: Text.ElideRight }
                AppButton {
                    visible: comment.modelData.url !== ""
                    variant: "plain"; size: "icon"; iconName: "external-link"
                    toolTipText: qsTr("Open on GitHub"); Accessible.name: qsTr("Open on GitHub")
                    onClicked: section.openLink(comment.modelData.url)
                }
                AppButton {
                    objectName: "editComment"
                    variant: "plain"; size: "icon"; iconName: "pencil"
                    opacity: section.model.blocked ? 0.5 : 1
                    toolTipText: section.model.blocked ? section.offlineText : qsTr("Edit comment")
                    Accessible.name: section.model.blocked ? section.offlineText : qsTr("Edit comment")
                    onClicked: section.model.beginEditComment(comment.modelData.id)
                }
                AppButton {
                    objectName: "deleteComment"
                    variant: "plain"; size: "icon"; iconName: "trash"
                    opacity: section.model.blocked ? 0.5 : 1
                    toolTipText: section.model.blocked ? section.offlineText : qsTr("Delete comment")
                    Accessible.name: section.model.blocked ? section.offlineText : qsTr("Delete comment")
                    onClicked: section.model.askDeleteComment(comment.modelData.id)
                }
            }
            Text {
                visible: !comment.editing
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: comment.modelData.html !== "" ? Text.RichText : Text.PlainText
                text: comment.modelData.html !== "" ? section.linkStyle + comment.modelData.html : comment.modelData.body
                color: Theme.foreground
                font.family: Theme.font.family
                font.pixelSize: 14
                // Links open only through the shell's external-link handler.
            onLinkActivated: (url) => section.openLink(url)
            }
            AppTextArea {
                visible: comment.editing
                Layout.fillWidth: true
                Layout.preferredHeight: 4 * 20 + 16
                accessibleName: qsTr("Edit comment")
                text: comment.editing ? section.model.editCommentDraft : ""
                onTextChanged: if (comment.editing) section.model.editCommentDraft = text
            }
            RowLayout {
                visible: comment.editing
                AppButton {
                    text: qsTr("Save"); size: "small"
                    enabled: !section.model.blocked && !section.model.savingComment
                             && section.model.editCommentDraft.trim() !== ""
                    onClicked: section.model.saveComment()
                }
                AppButton { text: qsTr("Cancel"); size: "small"; variant: "plain"; onClicked: section.model.cancelEditComment() }
            }
        }
    }

    Repeater {
        model: section.model ? section.model.pendingComments : null
        delegate: PendingCommentBox {
            Layout.fillWidth: true
            onDiscard: (id) => section.model.review.discard(id)
            onRetry: (id) => section.model.review.retry(id)
            onUseMine: (id) => section.model.review.useMine(id)
        }
    }

    // Composer.
    RowLayout {
        spacing: 4
        AppButton {
            text: qsTr("Write"); size: "small"
            variant: section.model && section.model.commentMode === "write" ? "secondary" : "plain"
            onClicked: section.model.commentMode = "write"
        }
        AppButton {
            objectName: "previewButton"
            text: section.model && section.model.rendering ? qsTr("Rendering…") : qsTr("Preview")
            size: "small"
            variant: section.model && section.model.commentMode === "preview" ? "secondary" : "plain"
            enabled: section.model && !section.model.blocked && !section.model.rendering
                     && section.model.commentText.trim() !== ""
            onClicked: section.model.preview()
        }
    }
    AppTextArea {
        id: composer
        objectName: "commentComposer"
        visible: section.model && section.model.commentMode === "write"
        Layout.fillWidth: true
        Layout.preferredHeight: 3 * 20 + 16
        placeholderText: qsTr("Add a comment…")
        text: section.model ? section.model.commentText : ""
        onTextChanged: if (section.model && section.model.commentText !== text) section.model.commentText = text
    }
    Rectangle {
        visible: section.model && section.model.commentMode === "preview"
        Layout.fillWidth: true
        implicitHeight: previewText.implicitHeight + 16
        radius: 6
        color: "transparent"
        border.color: Theme.border
        Text {
            id: previewText
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
            wrapMode: Text.Wrap
            textFormat: section.model && section.model.previewHtml !== "" ? Text.RichText : Text.PlainText
            text: section.model && section.model.previewHtml !== "" ? section.linkStyle + section.model.previewHtml : qsTr("Nothing to preview")
            color: section.model && section.model.previewHtml !== "" ? Theme.foreground : Theme.mutedForeground
            font.family: Theme.font.family
            font.pixelSize: 14
            onLinkActivated: (url) => section.openLink(url)
        }
    }
    AppButton {
        objectName: "postComment"
        Layout.alignment: Qt.AlignRight
        size: "small"; iconName: "send"
        text: section.model && section.model.posting ? qsTr("Posting…") : qsTr("Post comment")
        enabled: section.model && !section.model.posting && section.model.commentText.trim() !== ""
        toolTipText: section.model && section.model.offline ? qsTr("Offline: the comment is posted when you reconnect") : ""
        onClicked: section.model.postComment()
    }
    Repeater {
        model: section.model ? [section.model.postError, section.model.previewError, section.model.commentActionError] : []
        delegate: BodyText {
            required property string modelData
            visible: modelData !== ""; text: modelData; small: true; color: Theme.destructive
        }
    }

    // The dialog follows the comment awaiting confirmation; closing it in any way cancels.
    readonly property bool askingDelete: section.model !== null && section.model.commentAwaitingDelete !== 0
    onAskingDeleteChanged: askingDelete ? deleteDialog.open() : deleteDialog.close()

    ConfirmDialog {
        id: deleteDialog
        title: qsTr("Delete this comment?")
        confirmText: qsTr("Delete")
        onConfirmed: section.model.confirmDeleteComment()
        onClosed: if (section.askingDelete) section.model.cancelDeleteComment()
    }
}
