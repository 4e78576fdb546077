import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Board

// "Moved to Done · Undo": after each board action, for five seconds (longer while the pointer or
// the keyboard is on it), a small bar that takes the action back. Its text is announced; Tab
// reaches its button.
Rectangle {
    id: bar
    objectName: "undoNotice"
    // The board's UndoHistory (a type from below the interface, not yet known to QML by name).
    required property UndoHistory history
    readonly property bool held: hover.hovered || undoButton.activeFocus || closeButton.activeFocus

    visible: history.notice !== ""
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 44
    radius: 8
    color: Theme.foreground
    Accessible.role: Accessible.AlertMessage
    Accessible.name: history.notice

    Timer {
        id: expiry
        interval: 5000
        running: bar.visible && !bar.held
        onTriggered: bar.history.dismissNotice()
    }
    // Each new action gives the notice its full five seconds again.
    Connections {
        target: bar.history
        function onNoticeChanged() { if (expiry.running) expiry.restart() }
    }
    HoverHandler { id: hover }

    // Undoing a posted comment deletes it on GitHub, for everyone: the user says so first.
    // The dialog is made the first time it is needed and then kept: it closes with an animation,
    // and may be asked again.
    readonly property bool confirming: bar.history.confirming
    onConfirmingChanged: {
        if (bar.confirming)
            undoConfirm.active = true
        const dialog = undoConfirm.item as ConfirmDialog
        if (dialog)
            bar.confirming ? dialog.open() : dialog.close()
    }
    Loader {
        id: undoConfirm
        active: false
        sourceComponent: ConfirmDialog {
            objectName: "undoConfirm"
            title: qsTr("Delete this comment?")
            bodyText: qsTr("Undo deletes the comment on GitHub, for everyone who reads the issue.")
            confirmText: qsTr("Delete")
            cancelText: qsTr("Keep")
            onConfirmed: bar.history.confirmUndo()
            onClosed: if (bar.history.confirming) bar.history.cancelUndo()
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 6
        spacing: 6
        Text {
            objectName: "undoNoticeText"
            text: bar.history.notice
            textFormat: Text.PlainText
            color: Theme.background
            font.family: Theme.font.family
            font.pixelSize: 13
            elide: Text.ElideRight
            Layout.maximumWidth: 360
        }
        Text {
            text: "·"
            textFormat: Text.PlainText
            color: Theme.background
            opacity: 0.6
            font.pixelSize: 13
            Accessible.ignored: true
        }
        AppButton {
            id: undoButton
            objectName: "undoNoticeAction"
            variant: "link"
            size: "small"
            // The history names the action in English; the button says it in the reader's language.
            text: bar.history.noticeAction === "Undo" ? qsTr("Undo") : qsTr("Redo")
            textColor: Theme.background
            Accessible.name: bar.history.noticeAction === "Undo" ? qsTr("Undo (Ctrl+Z)") : qsTr("Redo (Ctrl+Shift+Z)")
            onClicked: bar.history.noticeAction === "Undo" ? bar.history.undo() : bar.history.redo()
        }
        AppButton {
            id: closeButton
            variant: "ghost"; size: "icon"; iconName: "x"
            textColor: Theme.background
            toolTipText: qsTr("Dismiss")
            Accessible.name: qsTr("Dismiss")
            onClicked: bar.history.dismissNotice()
        }
    }
}
