import QtQuick
import QtQuick.Controls as C
import QtQuick.Templates as T
import Quorvel.Common
import Quorvel.Board

// "Move to…" for one card: the top or bottom of its own lane, or another lane. Opened with the
// context menu key, Shift+F10 or a right click; every choice is a drop there.
T.Menu {
    id: menu
    objectName: "moveMenu"
    property BoardKeyboard keyboard: null
    property string itemId: ""
    property string cardTitle: ""
    property MoveTargetList lanes: null
    property CardDelegate returnFocus: null

    function openFor(card) {
        itemId = card.itemId
        cardTitle = card.title
        lanes = keyboard.moveTargets(itemId)
        returnFocus = card
        const p = card.mapToItem(parent, 16, Math.min(card.height, 40))
        x = p.x
        y = p.y
        open()
    }
    // Focus goes back to the card (or wherever it went) once the menu closes.
    onClosed: if (returnFocus && returnFocus.keyboardTarget) returnFocus.forceActiveFocus()

    function choose(laneId, top) {
        const id = itemId
        close()
        keyboard.moveTo(id, laneId, top)
        refocus.restart()
    }
    // The menu hands focus back as it closes; the moved card, drawn anew in its lane, takes it
    // after that.
    Timer {
        id: refocus
        interval: 50
        onTriggered: {
            const id = menu.itemId
            menu.keyboard.setFocusedId("")
            menu.keyboard.setFocusedId(id)
        }
    }
    readonly property string currentLane: lanes ? lanes.currentLaneId : ""

    modal: false
    focus: true
    padding: 4
    implicitWidth: 240
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    background: Rectangle {
        radius: 8
        color: Theme.card
        border.width: 1
        border.color: Theme.border
        Rectangle { z: -1; anchors.fill: parent; anchors.topMargin: 4; anchors.bottomMargin: -6; radius: 8; color: Qt.rgba(0, 0, 0, 0.12) }
    }
    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: false
        clip: true
        currentIndex: menu.currentIndex
    }

    component Choice: T.MenuItem {
        id: choice
        implicitWidth: menu.availableWidth
        implicitHeight: 30
        padding: 8
        font.family: Theme.font.family
        font.pixelSize: 13
        Accessible.name: text
        contentItem: Text {
            text: choice.text
            textFormat: Text.PlainText
            font: choice.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: choice.enabled ? Theme.foreground : Theme.mutedForeground
        }
        background: Rectangle {
            radius: 4
            color: choice.highlighted ? Theme.accent : "transparent"
            border.width: choice.visualFocus ? 1 : 0
            border.color: Theme.focusRing
        }
    }
    component Heading: T.MenuItem {
        id: head
        enabled: false
        implicitWidth: menu.availableWidth
        implicitHeight: 26
        padding: 8
        contentItem: Text {
            text: head.text
            textFormat: Text.PlainText
            font.family: Theme.font.family
            font.pixelSize: 11
            font.weight: Font.DemiBold
            verticalAlignment: Text.AlignVCenter
            color: Theme.mutedForeground
        }
        background: null
    }

    Heading { text: qsTr("Move to…") }
    Choice {
        objectName: "moveTop"
        text: qsTr("Top of lane")
        onTriggered: menu.choose(menu.currentLane, true)
    }
    Choice {
        objectName: "moveBottom"
        text: qsTr("Bottom of lane")
        onTriggered: menu.choose(menu.currentLane, false)
    }
    T.MenuSeparator {
        implicitWidth: menu.availableWidth
        implicitHeight: 9
        contentItem: Rectangle { implicitHeight: 1; color: Theme.border }
        topPadding: 4
        bottomPadding: 4
    }
    Instantiator {
        id: laneChoices
        // Qt 6.4's linter sees the document's root, from inside the delegate, as a plain Menu
        // without its functions; the choice goes out through this signal instead.
        signal chosen(string laneId)
        onChosen: laneId => menu.choose(laneId, false)
        model: menu.lanes
        delegate: Choice {
            required property moveTarget target
            objectName: "moveTo_" + target.name
            text: target.name
            enabled: !target.current
            onTriggered: laneChoices.chosen(target.laneId)
        }
        onObjectAdded: (index, object) => menu.insertItem(4 + index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
