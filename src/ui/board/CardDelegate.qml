import QtQuick
import QtQuick.Controls as C
import Quorvel.Common
import Quorvel.Review
import Quorvel.Board

// One card in a lane (or the drag overlay): type icon and title, the number line, labels,
// assignees, the sync chip and the comment count. Opening and dragging are the board view's.
Rectangle {
    id: card
    readonly property bool isCard: !overlay
    // The card's face, as its lane's list serves it (role by role) or as the drag overlay copies it.
    required property string itemId
    required property string title
    required property string type
    // 0 for a draft, which has no number.
    required property int issueNumber
    required property string url
    required property string repoName
    required property string repoFullName
    // Each label's name and colour, and each assignee's login and picture, at the same index.
    required property list<string> labelNames
    required property list<string> labelColors
    required property list<string> assigneeLogins
    required property list<string> assigneeAvatars
    required property int commentCount
    // A CardSync value.
    required property int syncState
    property bool showRepoChip: false
    property bool overlay: false
    property bool dragSource: false
    // The board's keyboard: arrows move the focus, M or Ctrl+Shift+arrow lift the card, the
    // context menu key or Shift+F10 open "Move to…". The overlay has none.
    property BoardKeyboard keyboard: null
    readonly property bool lifted: keyboard !== null && keyboard.moving && keyboard.focusedId === itemId
    signal openRequested()
    signal openExternal(string url)

    readonly property bool hasNumber: issueNumber > 0
    readonly property bool isDraft: type === "DRAFT_ISSUE"
    readonly property bool hovered: hover.hovered

    // The overlay shows the card a drag lifted; the card's own delegate may go while the drag
    // lasts, so its face is copied.
    function showFaceOf(other: CardDelegate) {
        itemId = other.itemId
        title = other.title
        type = other.type
        issueNumber = other.issueNumber
        url = other.url
        repoName = other.repoName
        repoFullName = other.repoFullName
        labelNames = other.labelNames
        labelColors = other.labelColors
        assigneeLogins = other.assigneeLogins
        assigneeAvatars = other.assigneeAvatars
        commentCount = other.commentCount
        syncState = other.syncState
    }
    // The "Open on GitHub" icon never starts a drag.
    function inNoDragZone(x, y) {
        if (!linkIcon.visible) return false
        const p = linkIcon.mapFromItem(card, x, y)
        return p.x >= 0 && p.y >= 0 && p.x <= linkIcon.width && p.y <= linkIcon.height
    }

    implicitHeight: content.implicitHeight + 24
    height: implicitHeight
    radius: 8
    color: Theme.card
    // Lifted by the keyboard it stays solid: it is the card the user is looking at.
    border.width: dragSource || activeFocus ? 2 : 1
    border.color: lifted ? Theme.primary : dragSource ? Theme.primary : activeFocus ? Theme.focusRing : Theme.border
    opacity: dragSource && !lifted ? 0.4 : 1
    rotation: overlay ? 1 : 0
    scale: overlay ? 1.05 : 1
    activeFocusOnTab: !overlay
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: lifted ? qsTr("Lifted. Arrow keys move it, Enter drops it, Escape puts it back.")
                                   : qsTr("Enter opens it. M moves it with the arrow keys; Shift+F10 moves it to another column.")

    // The keyboard's focused card takes the focus wherever it is drawn (after a move it is a
    // new delegate in another lane).
    readonly property bool keyboardTarget: keyboard !== null && !overlay && keyboard.focusedId === itemId && itemId !== ""
    function takeFocus() { if (keyboardTarget && !activeFocus && visible) forceActiveFocus(Qt.OtherFocusReason) }
    // Once the lane has placed it; a timer of its own, as the delegate may be gone by then.
    Timer { id: focusLater; interval: 0; onTriggered: card.takeFocus() }
    onKeyboardTargetChanged: if (keyboardTarget) focusLater.restart()
    Component.onCompleted: if (keyboardTarget) focusLater.restart()
    onActiveFocusChanged: if (activeFocus && keyboard && !overlay) keyboard.setFocusedId(itemId)

    function direction(key) {
        switch (key) {
        case Qt.Key_Up: return BoardKeyboard.Up
        case Qt.Key_Down: return BoardKeyboard.Down
        case Qt.Key_Left: return BoardKeyboard.Left
        case Qt.Key_Right: return BoardKeyboard.Right
        case Qt.Key_Home: return BoardKeyboard.First
        case Qt.Key_End: return BoardKeyboard.Last
        }
        return -1
    }
    Keys.onPressed: event => {
        if (overlay) return
        const confirm = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
        const dir = direction(event.key)
        const mods = event.modifiers & (Qt.ControlModifier | Qt.ShiftModifier | Qt.AltModifier | Qt.MetaModifier)
        if (keyboard && keyboard.moving) {
            // While lifted, the card keeps the keyboard: Tab would leave it hanging.
            if (dir >= 0) keyboard.moveStep(dir)
            else if (confirm) keyboard.put()
            else if (event.key === Qt.Key_Escape) keyboard.cancel()
            else if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab) return
        } else if (confirm && mods === 0) {
            openRequested()
        } else if (!keyboard) {
            return
        } else if (dir >= 0 && mods === 0) {
            keyboard.step(dir)
        } else if (dir >= 0 && mods === (Qt.ControlModifier | Qt.ShiftModifier)) {
            keyboard.lift()
            keyboard.moveStep(dir)
        } else if (event.key === Qt.Key_M && mods === 0) {
            keyboard.lift()
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && mods === Qt.ShiftModifier)) {
            keyboard.requestMenu(itemId)
        } else {
            return
        }
        event.accepted = true
    }
    TapHandler {
        enabled: !card.overlay && card.keyboard !== null
        acceptedButtons: Qt.RightButton
        onTapped: { card.forceActiveFocus(Qt.MouseFocusReason); card.keyboard.requestMenu(card.itemId) }
    }
    // A screen reader's Press opens the card as a click does (Qt drops it unless told).
    Accessible.onPressAction: if (!overlay) openRequested()

    // Shadow: stronger on hover, large as the overlay, none as the faded source.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: card.overlay ? 6 : card.hovered ? 2 : 1
        anchors.bottomMargin: card.overlay ? -8 : card.hovered ? -3 : -1
        radius: card.radius
        color: Qt.rgba(0, 0, 0, card.overlay ? 0.18 : card.hovered ? 0.10 : 0.05)
        visible: !card.dragSource
    }
    HoverHandler { id: hover; cursorShape: Qt.OpenHandCursor }

    // Positioners and anchors rather than layouts: a lane makes a card for every row that
    // scrolls into view, and layouts cost several times more to create and to polish.
    Column {
        id: content
        x: 12
        y: 12
        width: card.width - 24
        spacing: 6

        Item {
            width: content.width
            height: Math.max(titleText.implicitHeight, typeIcon.visible ? 16 : 0)
            Icon {
                id: typeIcon
                visible: card.type === "PULL_REQUEST" || card.isDraft
                name: card.isDraft ? "file-text" : "pull-request"
                color: card.isDraft ? Theme.mutedForeground : Theme.pullRequest
                y: 2
                width: 14
                height: 14
            }
            Text {
                id: titleText
                textFormat: Text.PlainText
                x: typeIcon.visible ? 20 : 0
                width: parent.width - x - (maximize.active ? 20 : 0)
                text: card.title
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: Theme.foreground
                font.pixelSize: Platform.touch ? 15 : 14
                font.weight: Font.Medium
                PlainToolTip { text: card.title; shown: titleHover.hovered && titleText.truncated }
                HoverHandler { id: titleHover }
            }
            // Shown on hover or focus only, so made only then.
            Loader {
                id: maximize
                active: !Platform.touch && !card.overlay && (card.hovered || card.activeFocus)
                visible: active
                x: parent.width - 14
                width: 14
                height: 14
                sourceComponent: Icon {
                    name: "maximize"
                    color: Theme.mutedForeground
                }
            }
        }
        Row {
            visible: card.hasNumber || card.isDraft || (card.showRepoChip && card.repoName !== "")
            spacing: 6
            Text {
                textFormat: Text.PlainText
                visible: card.isDraft
                y: Math.round((parent.height - height) / 2)
                width: Math.ceil(implicitWidth)
                text: qsTr("Draft")
                font.pixelSize: 11
                color: Theme.mutedForeground
                padding: 2
                leftPadding: 6; rightPadding: 6
                Rectangle { z: -1; anchors.fill: parent; radius: 4; color: Theme.muted }
            }
            Text {
                textFormat: Text.PlainText
                visible: card.showRepoChip && card.repoName !== ""
                y: Math.round((parent.height - height) / 2)
                width: Math.min(Math.ceil(implicitWidth), 120)
                text: card.repoName
                font.pixelSize: 11
                color: Theme.mutedForeground
                elide: Text.ElideRight
                PlainToolTip { text: card.repoFullName; shown: repoHover.hovered }
                HoverHandler { id: repoHover }
            }
            Text {
                textFormat: Text.PlainText
                visible: card.hasNumber
                y: Math.round((parent.height - height) / 2)
                width: Math.ceil(implicitWidth)
                text: "#" + card.issueNumber
                font.pixelSize: 12
                color: Theme.mutedForeground
            }
            // A link of its own: Tab reaches it after its card, and Enter, Space or a screen
            // reader's Press open the browser without opening the card.
            Item {
                id: linkIcon
                objectName: "cardLink"
                // Desktops only: on touch screens a tap opens the card, and GitHub from there.
                visible: !Platform.touch && card.hasNumber && card.url !== "" && !card.overlay
                y: Math.round((parent.height - height) / 2)
                width: 12
                height: 12
                activeFocusOnTab: visible
                function open() { card.openExternal(card.url) }
                Accessible.role: Accessible.Link
                Accessible.name: qsTr("Open on GitHub")
                Accessible.onPressAction: linkIcon.open()
                Keys.onReturnPressed: linkIcon.open()
                Keys.onEnterPressed: linkIcon.open()
                Keys.onSpacePressed: linkIcon.open()
                Icon {
                    anchors.fill: parent
                    name: "external-link"
                    color: Theme.mutedForeground
                }
                FocusRing { shown: linkIcon.activeFocus }
                PlainToolTip { text: qsTr("Open on GitHub"); shown: linkHover.hovered }
                HoverHandler { id: linkHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: linkIcon.open() }
            }
        }
        Flow {
            visible: card.labelNames.length > 0
            spacing: 4
            width: content.width
            Repeater {
                model: Math.min(card.labelNames.length, 4)
                LabelTag {
                    required property int index
                    name: card.labelNames[index]
                    colorHex: card.labelColors[index] ?? ""
                    maxWidth: Math.min(160, content.width * 0.6)
                }
            }
            Text {
                textFormat: Text.PlainText
                visible: card.labelNames.length > 4
                text: "+" + (card.labelNames.length - 4)
                font.pixelSize: 11
                color: Theme.mutedForeground
            }
        }
        // Avatars, then the sync chip (eliding when short of room), and the comment count at the
        // right edge.
        Item {
            visible: card.assigneeLogins.length > 0 || card.commentCount > 0 || card.syncState !== CardSync.None
            width: content.width
            height: Math.max(avatars.height, syncChip.active ? syncChip.height : 0, comments.visible ? comments.height : 0)
            Row {
                id: avatars
                y: Math.round((parent.height - height) / 2)
                spacing: -6
                Repeater {
                    model: Math.min(card.assigneeLogins.length, 3)
                    Rectangle {
                        id: avatarRing
                        required property int index
                        width: 22; height: 22; radius: 11
                        color: Theme.card
                        Avatar {
                            anchors.centerIn: parent
                            size: 20
                            source: card.assigneeAvatars[avatarRing.index] ?? ""
                            name: card.assigneeLogins[avatarRing.index]
                        }
                    }
                }
            }
            // Most cards have nothing to sync: their chip is made only with a state to show.
            Loader {
                id: syncChip
                active: card.syncState !== CardSync.None
                visible: active
                y: Math.round((parent.height - height) / 2)
                x: avatars.width + 6
                width: Math.max(12, Math.min(implicitWidth, parent.width - x - (comments.visible ? comments.width + 6 : 0)))
                sourceComponent: SyncChip { objectName: "syncChip"; syncState: card.syncState }
            }
            Row {
                id: comments
                visible: card.commentCount > 0
                y: Math.round((parent.height - height) / 2)
                anchors.right: parent.right
                spacing: 3
                Icon { name: "message"; color: Theme.mutedForeground; width: 12; height: 12; y: Math.round((parent.height - height) / 2) }
                Text { textFormat: Text.PlainText; text: card.commentCount; font.pixelSize: 11; color: Theme.mutedForeground }
            }
        }
    }
}
