import QtQuick
import QtQuick.Controls as C
import Quorvel.Common
import Quorvel.Board

// The horizontal row of lanes. On desktops expanded lanes share the row; on phones one lane at a
// time fills the window and the row stops at every lane; on an open foldable lanes are fitted to
// the screen and snap by their start. Which lane the row is on lives in the tracker.
Flickable {
    id: row
    objectName: "lanesRow"
    required property BoardViewModel board
    // "Open on GitHub" on a card.
    signal openLinkRequested(string url)
    property alias repeater: lanesRepeater
    readonly property alias tracker: tracker

    readonly property bool touch: Platform.touch
    readonly property bool singleLane: Platform.singleLane
    readonly property bool fold: Platform.fold && !singleLane
    readonly property real padding: fold ? 12 : 16
    readonly property real maxContentX: Math.max(0, contentWidth - width)

    clip: true
    contentWidth: lanesLayout.implicitWidth + 2 * padding
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    interactive: !board.drag.dragging
    // One lane at a time, the column navigation shows where the row is.
    C.ScrollBar.horizontal: ThinScrollBar { visible: !row.singleLane && size < 1.0 }

    LaneTracker { id: tracker }

    // The lane of the card the keyboard goes to scrolls into sight.
    Connections {
        target: row.board.keyboard
        function onFocusChanged() {
            const id = row.board.keyboard.focusedLaneId
            for (let i = 0; i < lanesRepeater.count; ++i) {
                const it = lanesRepeater.itemAt(i)
                if (!it || it.laneId !== id) continue
                const left = lanesLayout.x + it.x, right = left + it.width
                if (left < row.contentX) row.contentX = Math.max(0, left - row.padding)
                else if (right > row.contentX + row.width) row.contentX = Math.min(row.maxContentX, right - row.width + row.padding)
                return
            }
        }
    }

    readonly property int expandedCount: {
        let n = 0
        for (let i = 0; i < lanesRepeater.count; ++i) {
            const it = lanesRepeater.itemAt(i)
            if (it && !it.collapsed) ++n
        }
        return n
    }
    readonly property real collapsedWidth: tracker.collapsedWidth(touch)
    readonly property real laneWidth: tracker.expandedWidth(touch, singleLane, fold, width, Platform.windowWidth,
        Platform.insetLeft, Platform.insetRight, lanesRepeater.count, lanesRepeater.count - expandedCount,
        tracker.foldWidth)

    // Where each lane sits in the row's content, for the tracker.
    function spans() {
        const out = []
        for (let i = 0; i < lanesRepeater.count; ++i) {
            const it = lanesRepeater.itemAt(i)
            out.push(it ? Qt.rect(lanesLayout.x + it.x, 0, it.width, 1) : Qt.rect(0, 0, 0, 0))
        }
        return out
    }

    // The fold layout measures its row whenever the row or its strips change.
    function measureFold() {
        if (!fold) return
        tracker.rowResized(width - 2 * padding, expandedCount, (lanesRepeater.count - expandedCount) * collapsedWidth,
                           lanesRepeater.count)
    }
    onWidthChanged: measureFold()
    onFoldChanged: measureFold()
    onExpandedCountChanged: measureFold()

    onContentXChanged: if (touch) tracker.rowScrolled(spans(), contentX, width, singleLane)

    // Single-lane mode switching on or off: the lanes change size under the user, so the row
    // returns to the open card's lane or to the lane it was on.
    onSingleLaneChanged: {
        if (!touch) return
        tracker.holdTracking()
        Qt.callLater(realign)
    }
    // On iPhones every resize (turning the phone, opening a foldable) re-aligns in the then
    // current layout.
    Connections {
        target: Platform
        enabled: Platform.iphoneClass
        function onModesChanged() {
            row.tracker.holdTracking()
            Qt.callLater(row.realign)
        }
    }
    function realign() {
        lanesLayout.forceLayout()
        const x = tracker.realign(spans(), board.openCardLane(), width, singleLane, maxContentX, padding)
        settleAnimation.stop()
        contentX = x
        tracker.realigned()
    }

    // A pill of the column navigation: that lane, smoothly into the centre.
    function showLane(index) {
        glide(tracker.showLane(spans(), index, width, maxContentX))
    }

    // Snapping: a flick in single-lane mode moves one lane; letting go settles on the nearest
    // lane (single-lane) or a near lane start (fold). Never while a card is dragged.
    property real movementStartX: 0
    property int movementStartLane: -1
    onMovementStarted: {
        settleAnimation.stop()
        movementStartX = contentX
        movementStartLane = tracker.centredLaneAt(spans(), contentX, width)
    }
    onFlickStarted: {
        if (!singleLane || board.drag.dragging) return
        const direction = contentX >= movementStartX ? 1 : -1
        cancelFlick()
        settle(direction)
    }
    onMovementEnded: if (!settleAnimation.running) settle(0)
    function settle(direction) {
        if (board.drag.dragging) return
        const x = tracker.snapTo(spans(), singleLane, fold, contentX, width, maxContentX, direction, movementStartLane)
        if (x !== undefined) glide(x)
    }
    function glide(x) {
        if (Math.abs(x - contentX) < 0.5) return
        // The lane the row is going to is already the current one; the lanes it passes on
        // the way are not.
        tracker.holdTracking()
        if (Theme.reducedMotion) {
            contentX = x
            tracker.realigned()
            return
        }
        settleAnimation.to = x
        settleAnimation.restart()
    }
    NumberAnimation {
        id: settleAnimation
        target: row
        property: "contentX"
        duration: 250
        easing.type: Easing.OutCubic
        onRunningChanged: if (!running) {
            row.tracker.realigned()
            if (row.touch) row.tracker.rowScrolled(row.spans(), row.contentX, row.width, row.singleLane)
        }
    }
    Connections {
        target: row.board.drag
        // Snapping is off while a card is dragged, and the row settles again once it is dropped.
        function onDraggingChanged() {
            if (row.board.drag.dragging) settleAnimation.stop()
            else row.settle(0)
        }
    }

    Row {
        id: lanesLayout
        x: row.padding
        y: 12
        height: row.height - 24
        spacing: 12
        Repeater {
            id: lanesRepeater
            model: row.board.lanes
            delegate: Loader {
                id: laneLoader
                required property int index
                required property laneRow lane
                // One lane at a time is never a strip.
                readonly property bool collapsed: lane.collapsed && !row.singleLane
                readonly property string laneId: lane.laneId
                readonly property bool noStatus: lane.noStatus
                height: lanesLayout.height
                sourceComponent: collapsed ? stripComponent : laneComponent
                Component {
                    id: laneComponent
                    LaneColumn {
                        width: row.laneWidth
                        lane: laneLoader.lane
                        board: row.board
                        onOpenLinkRequested: url => row.openLinkRequested(url)
                        showRepoChip: row.board.showRepoChip
                        canCollapse: !row.singleLane
                    }
                }
                Component {
                    id: stripComponent
                    CollapsedLane {
                        width: row.collapsedWidth
                        lane: laneLoader.lane
                        board: row.board
                    }
                }
            }
        }
    }
}
