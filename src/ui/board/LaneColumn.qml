import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import QtQuick.Shapes
import Quorvel.Common
import Quorvel.Mascot
import Quorvel.Board

// An expanded lane: header with dot, name, count badge, "Add card" and collapse; the No status
// hint; the card list (one delegate per visible card); the empty box; the done-lane footer.
Rectangle {
    id: laneView
    required property laneRow lane
    required property BoardViewModel board
    property bool showRepoChip: false
    signal openLinkRequested(string url)
    // One lane at a time (phones) is never collapsed.
    property bool canCollapse: true
    property alias list: cardList
    property bool addOpen: false
    property bool complete: false
    Component.onCompleted: complete = true
    readonly property bool over: board.drag.dragging && board.drag.overLaneId === lane.laneId && !lane.noStatus
    readonly property bool allShown: lane.shownCount === lane.total
    readonly property string countTip: allShown ? (lane.total === 1 ? qsTr("1 item") : qsTr("%n items", "", lane.total))
                                                : qsTr("Showing %1 of %n items", "", lane.total).arg(lane.shownCount)

    radius: 10
    color: over ? Qt.tint(Theme.muted, Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10)) : Theme.muted
    border.width: lane.noStatus ? 0 : 1
    border.color: over ? Theme.primary : "transparent"
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("%1 column").arg(lane.name)

    // Dashed border of the No status lane.
    Loader {
        anchors.fill: parent
        active: laneView.lane.noStatus
        sourceComponent: Canvas {
            onPaint: {
                const ctx = getContext("2d")
                ctx.clearRect(0, 0, width, height)
                ctx.setLineDash([4, 4])
                ctx.strokeStyle = Theme.border
                ctx.lineWidth = 1
                ctx.strokeRect(0.5, 0.5, width - 1, height - 1)
            }
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            // As tall as its buttons even where it has none (the No status lane, one lane at a
            // time), so the cards of every lane start at the same height.
            Layout.minimumHeight: 36
            ColorDot { colorName: laneView.lane.colorName }
            Text {
                textFormat: Text.PlainText
                text: laneView.lane.name
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.foreground
                elide: Text.ElideRight
                Layout.fillWidth: true
                PlainToolTip { text: laneView.lane.name; shown: nameHover.hovered }
                HoverHandler { id: nameHover }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "countBadge"
                text: laneView.allShown ? laneView.lane.total : laneView.lane.shownCount + "/" + laneView.lane.total
                font.pixelSize: 11
                color: Theme.mutedForeground
                leftPadding: 6; rightPadding: 6; topPadding: 1; bottomPadding: 1
                Rectangle { z: -1; anchors.fill: parent; radius: height / 2; color: Theme.background }
                PlainToolTip { text: laneView.countTip; shown: badgeHover.hovered }
                HoverHandler { id: badgeHover }
            }
            AppButton {
                visible: !laneView.lane.noStatus
                variant: "ghost"; size: "icon"; iconName: "plus"
                toolTipText: qsTr("Add card")
                Accessible.name: qsTr("Add card to %1").arg(laneView.lane.name)
                onClicked: laneView.addOpen = true
            }
            AppButton {
                objectName: "collapseButton"
                visible: laneView.canCollapse
                variant: "ghost"; size: "icon"; iconName: "chevron-left"
                toolTipText: qsTr("Collapse column")
                Accessible.name: qsTr("Collapse %1 column").arg(laneView.lane.name)
                onClicked: laneView.board.setLaneCollapsed(laneView.lane.laneId, true)
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: laneView.lane.noStatus
            text: Platform.touch ? qsTr("No Status set on GitHub. Hold a card and drag it to a column, or open it and choose a status.")
                                 : qsTr("No Status set on GitHub. Drag a card to a column to set it.")
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.mutedForeground
            Layout.fillWidth: true
        }

        ListView {
            id: cardList
            objectName: "cardList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: laneView.lane.cards
            reuseItems: true
            // A form opened at the end of a long lane is scrolled into sight once the list has
            // measured it.
            property bool revealFooter: false
            onContentHeightChanged: if (revealFooter) { revealFooter = false; positionViewAtEnd() }
            boundsBehavior: Flickable.StopAtBounds
            C.ScrollBar.vertical: ThinScrollBar {}
            // The card the keyboard goes to is brought into sight, so that it exists to take focus.
            Connections {
                target: laneView.board.keyboard
                function onFocusChanged() {
                    const kb = laneView.board.keyboard
                    if (kb.focusedLaneId === laneView.lane.laneId && kb.focusedRow >= 0 && kb.focusedRow < cardList.count)
                        cardList.positionViewAtIndex(kb.focusedRow, ListView.Contain)
                }
            }
            // The card's face comes from the list's roles, into the delegate's required properties.
            delegate: CardDelegate {
                width: cardList.width - 4
                x: 2
                showRepoChip: laneView.showRepoChip
                dragSource: laneView.board.drag.dragging && laneView.board.drag.draggedId === itemId
                keyboard: laneView.board.keyboard
                onOpenRequested: laneView.board.openCard(itemId)
                onOpenExternal: url => laneView.openLinkRequested(url)
            }
            footer: Column {
                width: cardList.width
                topPadding: cardList.count > 0 ? 8 : 0
                spacing: 8
                // The form exists only while open. It takes focus when it turns visible, so it
                // is shown only once the loader has it, and its text goes with it on closing.
                Loader {
                    id: addFormLoader
                    active: laneView.addOpen
                    visible: active
                    width: parent.width
                    onLoaded: { cardList.revealFooter = true; cardList.positionViewAtEnd() }
                    sourceComponent: AddCardForm {
                        visible: addFormLoader.status === Loader.Ready
                        onClosed: laneView.addOpen = false
                        board: laneView.board
                        lane: laneView.lane
                    }
                }
                Loader {
                    active: laneView.lane.done && !laneView.lane.searching && laneView.lane.olderCount > 0
                    visible: active
                    width: parent.width
                    sourceComponent: AppButton {
                        objectName: "olderToggle"
                        variant: "ghost"; size: "small"
                        text: laneView.lane.showingOlder ? qsTr("Show recent only") : qsTr("Show %n older", "", laneView.lane.olderCount)
                        onClicked: laneView.board.toggleOlder(laneView.lane.laneId)
                    }
                }
            }

            // Placeholders while the cards load; the dashed empty box otherwise.
            Column {
                visible: laneView.board.itemsLoading
                width: parent.width
                spacing: 8
                Repeater { model: laneView.board.itemsLoading ? 3 : 0; Skeleton { width: cardList.width; height: 72 } }
            }
            // The dashed box of an empty lane, with the resting figure above its text unless
            // the lane is empty only because of the search or of its hidden older cards.
            Item {
                id: emptyBox
                objectName: "emptyBox"
                // A list counts its cards only once it is complete: until then every lane would
                // look empty and make its figure and outline only to drop them at once.
                readonly property bool empty: laneView.complete && !laneView.board.itemsLoading && cardList.count === 0
                readonly property bool showFigure: !laneView.lane.searching && laneView.lane.olderCount === 0
                visible: empty
                width: cardList.width
                height: emptyColumn.implicitHeight + 32

                Loader {
                    anchors.fill: parent
                    active: emptyBox.empty
                    sourceComponent: Shape {
                        ShapePath {
                            id: outline
                            readonly property real r: 8
                            readonly property real w: emptyBox.width - 0.5
                            readonly property real h: emptyBox.height - 0.5
                            strokeColor: Theme.border
                            strokeWidth: 1
                            strokeStyle: ShapePath.DashLine
                            dashPattern: [4, 3]
                            fillColor: "transparent"
                            startX: r; startY: 0.5
                            PathLine { x: outline.w - outline.r; y: 0.5 }
                            PathArc { x: outline.w; y: outline.r; radiusX: outline.r; radiusY: outline.r }
                            PathLine { x: outline.w; y: outline.h - outline.r }
                            PathArc { x: outline.w - outline.r; y: outline.h; radiusX: outline.r; radiusY: outline.r }
                            PathLine { x: outline.r; y: outline.h }
                            PathArc { x: 0.5; y: outline.h - outline.r; radiusX: outline.r; radiusY: outline.r }
                            PathLine { x: 0.5; y: outline.r }
                            PathArc { x: outline.r; y: 0.5; radiusX: outline.r; radiusY: outline.r }
                        }
                    }
                }
                Column {
                    id: emptyColumn
                    anchors.centerIn: parent
                    width: parent.width - 16
                    spacing: 6
                    // Made only in an empty lane: the other lanes pay nothing for it.
                    Loader {
                        objectName: "emptyFigure"
                        active: emptyBox.empty && emptyBox.showFigure
                        visible: active
                        anchors.horizontalCenter: parent.horizontalCenter
                        sourceComponent: Mascot { pose: "resting"; size: 56 }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "emptyText"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: laneView.lane.searching ? qsTr("No matches")
                            : (laneView.lane.olderCount > 0 && !laneView.lane.showingOlder) ? qsTr("Nothing in the last 14 days")
                            : laneView.over ? qsTr("Drop here") : qsTr("Nothing here yet")
                        font.pixelSize: 12
                        color: Theme.mutedForeground
                    }
                }
            }
        }
    }
}
