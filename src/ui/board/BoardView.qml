import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Board
import Quorvel.CardPanel
import Quorvel.Review

// The open board: one of the waiting screens, or the header, the strips and the lanes. All state
// comes from the board view-model; this file lays it out and turns pointer moves into drag
// reports.
Rectangle {
    id: view
    objectName: "boardView"
    required property BoardViewModel model
    // "Open on GitHub" goes through the program's link opener, which opens only https addresses.
    property ExternalLinks links: null
    // The card panel is loaded from this document so that a broken one stands behind the error
    // boundary instead of taking the board with it.
    property string cardPanelUrl: ""
    property CardPanelViewModel cardPanel: null
    signal panelLoadFailed(url source)
    // The detail panel of another screen is placed here, beside the lanes.
    property alias panelSlot: panelSlot

    color: Theme.background

    // Made only while one of them shows.
    Loader {
        anchors.fill: parent
        active: view.model.screen !== BoardViewModel.Board
        sourceComponent: BoardScreens {
            model: view.model
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: view.model.screen === BoardViewModel.Board

        BoardHeader {
            id: header
            model: view.model
            Layout.fillWidth: true
            Layout.fillHeight: false
        }
        BoardStrips {
            model: view.model
            Layout.fillWidth: true
            // A layout fills by default; with every strip hidden it would take half the board.
            Layout.fillHeight: false
        }
        // One lane at a time: the pills that name the lanes and move between them.
        Loader {
            active: Platform.singleLane
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: false
            sourceComponent: ColumnNavigation {
                board: view.model
                row: lanesRow
            }
        }
        RowLayout {
            id: lanesArea
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            LanesRow {
                id: lanesRow
                board: view.model
                onOpenLinkRequested: url => { if (view.links) view.links.open(url) }
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            // On desktops the panel is a column beside the lanes.
            Item {
                id: panelSlot
                objectName: "cardPanelSlot"
                visible: !Platform.touch && view.panelOpen
                Layout.preferredWidth: visible ? 420 : 0
                Layout.fillHeight: true
            }
        }
    }

    // On touch platforms it floats over the board instead (over the whole screen on phones).
    FloatingPanel {
        id: floatingPanel
        parent: Platform.phone && view.Window.window ? view.Window.window.contentItem : view
        shown: Platform.touch && view.panelOpen
        lanesTop: lanesArea.y
        title: view.model.openCardTitle
    }

    readonly property bool panelOpen: panelLoader.status === Loader.Ready && view.model.openCardId !== ""
    Loader {
        id: panelLoader
        objectName: "cardPanelLoader"
        parent: Platform.touch ? floatingPanel.content : panelSlot
        anchors.fill: parent
        active: view.cardPanelUrl !== "" && view.model.openCardId !== ""
        onActiveChanged: if (active) setSource(view.cardPanelUrl, { model: view.cardPanel, links: view.links })
        Component.onCompleted: if (active) setSource(view.cardPanelUrl, { model: view.cardPanel, links: view.links })
        onStatusChanged: if (status === Loader.Error) view.panelLoadFailed(source)
        Binding {
            target: panelLoader.item
            when: panelLoader.item !== null
            property: "projectId"
            value: view.model.projectId
        }
        Binding {
            target: panelLoader.item
            when: panelLoader.item !== null
            property: "itemId"
            value: view.model.openCardId
        }
        Connections {
            target: panelLoader.item
            ignoreUnknownSignals: true
            function onCloseRequested() { view.model.closeCard() }
        }
    }

    // Drags: a press on a card becomes a drag once the pointer is more than 8 px away; a release
    // without a drag is a click. Presses elsewhere go to what lies underneath.
    MouseArea {
        id: dragArea
        objectName: "dragArea"
        anchors.fill: parent
        enabled: view.model.screen === BoardViewModel.Board
        preventStealing: true
        cursorShape: view.model.drag.dragging ? Qt.ClosedHandCursor : Qt.ArrowCursor
        property CardDelegate pressedCard: null
        property point pressPoint
        property point grabOffset

        function cardAt(x, y) {
            for (let i = 0; i < lanesRow.repeater.count; ++i) {
                const lane = lanesRow.repeater.itemAt(i)
                if (!lane || !lane.item || lane.collapsed) continue
                const list = lane.item.list
                const p = dragArea.mapToItem(list, x, y)
                if (p.x < 0 || p.y < 0 || p.x > list.width || p.y > list.height) continue
                const card = list.itemAt(p.x + list.contentX, p.y + list.contentY)
                if (card && card.isCard) {
                    const q = dragArea.mapToItem(card, x, y)
                    return card.inNoDragZone(q.x, q.y) ? null : card
                }
            }
            return null
        }
        function targets() {
            const out = []
            for (let i = 0; i < lanesRow.repeater.count; ++i) {
                const lane = lanesRow.repeater.itemAt(i)
                if (!lane || !lane.item) continue
                const r = lane.mapToItem(dragArea, 0, 0, lane.width, lane.height)
                if (!lane.noStatus)
                    out.push({ kind: "lane", id: lane.laneId, x: r.x, y: r.y, width: r.width, height: r.height })
                if (lane.collapsed) continue
                const list = lane.item.list
                const kids = list.contentItem.children
                for (let k = 0; k < kids.length; ++k) {
                    const c = kids[k]
                    if (!c.isCard || c.itemId === view.model.drag.draggedId) continue
                    const cr = c.mapToItem(dragArea, 0, 0, c.width, c.height)
                    out.push({ kind: "card", id: c.itemId, x: cr.x, y: cr.y, width: cr.width, height: cr.height })
                }
            }
            return out
        }

        onPressed: mouse => {
            // A press anywhere outside the card panel closes its label picker.
            const inPanel = (panelSlot.visible && panelSlot.contains(dragArea.mapToItem(panelSlot, mouse.x, mouse.y)))
                || (floatingPanel.visible && floatingPanel.contains(dragArea.mapToItem(floatingPanel, mouse.x, mouse.y)))
            if (!inPanel && view.cardPanel)
                view.cardPanel.labelPicker.close()
            pressedCard = mouse.button === Qt.LeftButton ? cardAt(mouse.x, mouse.y) : null
            if (!pressedCard) { mouse.accepted = false; return }
            pressPoint = Qt.point(mouse.x, mouse.y)
            const origin = pressedCard.mapToItem(dragArea, 0, 0)
            grabOffset = Qt.point(mouse.x - origin.x, mouse.y - origin.y)
        }
        onPositionChanged: mouse => {
            // Once dragging, the pressed card's delegate may be gone: the preview moves the card
            // into another lane's list, which makes it a new delegate there.
            if (!view.model.drag.dragging && !pressedCard) return
            if (!view.model.drag.dragging) {
                const dx = mouse.x - pressPoint.x, dy = mouse.y - pressPoint.y
                if (Math.sqrt(dx * dx + dy * dy) <= 8) return
                overlay.showFaceOf(pressedCard)
                overlay.width = pressedCard.width
                view.model.drag.startDrag(pressedCard.itemId)
            }
            overlay.x = mouse.x - grabOffset.x
            overlay.y = mouse.y - grabOffset.y
            view.model.drag.dragMove(targets(), Qt.rect(overlay.x, overlay.y, overlay.width, overlay.height), mouse.x)
            autoScroll.pointer = Qt.point(mouse.x, mouse.y)
        }
        onReleased: mouse => {
            const card = pressedCard
            pressedCard = null
            if (view.model.drag.dragging) {
                const id = view.model.drag.draggedId
                view.model.drag.drop()
                overlay.returnTo(id)
            } else if (card && !view.model.drag.clickGuard) {
                view.model.openCard(card.itemId)
            }
        }
        onCanceled: {
            pressedCard = null
            const id = view.model.drag.draggedId
            view.model.drag.cancelDrag()
            overlay.returnTo(id)
        }
    }

    // Near the edges while dragging, the lanes row and the lane under the pointer scroll.
    Timer {
        id: autoScroll
        property point pointer
        interval: 16
        repeat: true
        // A keyboard move has no pointer near an edge.
        running: view.model.drag.dragging && !view.model.keyboard.moving
        onTriggered: {
            const p = dragArea.mapToItem(lanesRow, pointer.x, pointer.y)
            const edge = 48
            if (p.x < edge) lanesRow.contentX = Math.max(0, lanesRow.contentX - 12)
            else if (p.x > lanesRow.width - edge)
                lanesRow.contentX = Math.min(Math.max(0, lanesRow.contentWidth - lanesRow.width), lanesRow.contentX + 12)
            // The card list of the lane under the pointer, near its top or bottom.
            for (let i = 0; i < lanesRow.repeater.count; ++i) {
                const lane = lanesRow.repeater.itemAt(i)
                if (!lane || !lane.item || lane.collapsed || !lane.item.list) continue
                const list = lane.item.list
                const q = dragArea.mapToItem(list, pointer.x, pointer.y)
                if (q.x < 0 || q.x > list.width || q.y < -edge || q.y > list.height + edge) continue
                const top = list.originY
                const bottom = Math.max(top, list.originY + list.contentHeight - list.height)
                if (q.y < edge) list.contentY = Math.max(top, list.contentY - 12)
                else if (q.y > list.height - edge) list.contentY = Math.min(bottom, list.contentY + 12)
                break
            }
        }
    }

    CardDelegate {
        id: overlay
        objectName: "dragOverlay"
        property bool returning: false
        // A card lifted by the keyboard is shown in its place, not under a pointer.
        visible: (view.model.drag.dragging && !view.model.keyboard.moving) || returning
        // When a drag ends, the overlay glides to where the card now rests, then goes.
        function returnTo(itemId) {
            let rest = null
            for (let i = 0; i < lanesRow.repeater.count && !rest; ++i) {
                const lane = lanesRow.repeater.itemAt(i)
                if (!lane || !lane.item || lane.collapsed || !lane.item.list) continue
                const kids = lane.item.list.contentItem.children
                for (let k = 0; k < kids.length; ++k) {
                    if (kids[k].isCard && kids[k].itemId === itemId && kids[k].visible) { rest = kids[k]; break }
                }
            }
            if (!rest || Theme.reducedMotion) return
            const p = rest.mapToItem(dragArea, 0, 0)
            returnX.to = p.x
            returnY.to = p.y
            returning = true
            returnAnimation.restart()
        }
        ParallelAnimation {
            id: returnAnimation
            NumberAnimation { id: returnX; target: overlay; property: "x"; duration: 200; easing.type: Easing.OutCubic }
            NumberAnimation { id: returnY; target: overlay; property: "y"; duration: 200; easing.type: Easing.OutCubic }
            onFinished: overlay.returning = false
        }
        overlay: true
        // Filled from the lifted card when a drag starts.
        itemId: ""
        title: ""
        type: ""
        issueNumber: 0
        url: ""
        repoName: ""
        repoFullName: ""
        labelNames: []
        labelColors: []
        assigneeLogins: []
        assigneeAvatars: []
        commentCount: 0
        syncState: CardSync.None
        showRepoChip: view.model.showRepoChip
    }

    Shortcut {
        sequence: "Escape"
        // A card lifted by the keyboard hears Escape itself, and says that it went back.
        enabled: view.model.drag.dragging && !view.model.keyboard.moving
        onActivated: {
            dragArea.pressedCard = null
            const id = view.model.drag.draggedId
            view.model.drag.cancelDrag()
            overlay.returnTo(id)
        }
    }
    // What the keyboard did with the cards, said to screen readers as it happens; drawn only
    // for them, a pixel wide.
    Text {
        objectName: "boardAnnouncement"
        text: view.model.keyboard.announcement
        textFormat: Text.PlainText
        width: 1
        height: 1
        clip: true
        color: "transparent"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    UndoNotice {
        history: view.model.undo
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        z: 5
    }
    // Ctrl+Z and Ctrl+Shift+Z take board actions back and forth; in a text field they are the
    // field's own.
    readonly property bool typing: view.Window.activeFocusItem instanceof TextInput
                                   || view.Window.activeFocusItem instanceof TextEdit
    Shortcut {
        sequences: ["Ctrl+Z"]
        enabled: view.model.screen === BoardViewModel.Board && view.model.undo.canUndo && !view.model.drag.dragging && !view.typing
        onActivated: view.model.undo.undo()
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Z"]
        enabled: view.model.screen === BoardViewModel.Board && view.model.undo.canRedo && !view.model.drag.dragging && !view.typing
        onActivated: view.model.undo.redo()
    }
    // Made the first time a card asks for it, then kept (it hands the focus back after closing).
    Loader {
        id: moveMenuLoader
        anchors.fill: parent
        active: false
        sourceComponent: MoveMenu {
            keyboard: view.model.keyboard
        }
    }
    readonly property MoveMenu moveMenu: moveMenuLoader.item as MoveMenu
    Connections {
        target: view.model.keyboard
        function onMenuRequested(itemId) {
            const focused = view.Window.activeFocusItem as CardDelegate
            if (!focused || focused.itemId !== itemId)
                return
            moveMenuLoader.active = true
            view.moveMenu.openFor(focused)
        }
    }
    // Focus that goes to a control (the search, a button, the panel) leaves the cards; focus that
    // falls to no control (a moved card's old delegate went away) does not.
    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() {
            const item = view.Window.activeFocusItem
            const holder = item as CollapsedLane
            if (item && !(item instanceof CardDelegate) && !(holder && holder.holdsFocusedCard)
                    && item.activeFocusOnTab && !(view.moveMenu && view.moveMenu.visible))
                view.model.keyboard.setFocusedId("")
        }
    }
    Shortcut {
        sequences: [StandardKey.Find]
        onActivated: header.focusSearch()
    }
}
