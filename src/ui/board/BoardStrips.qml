import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Review
import Quorvel.Board

// The strips under the header: offline, sync problems, refresh error, active filters. Each is
// made only while it shows: most of the time none does.
ColumnLayout {
    id: strips
    required property BoardViewModel model
    // Kept here, so that it survives the sync problems strip going away and coming back.
    property bool problemsExpanded: false
    spacing: 0

    Loader {
        active: strips.model.reviewStrip.notice !== ""
        visible: active
        Layout.fillWidth: true
        sourceComponent: Rectangle {
            objectName: "boardNoticeStrip"
            color: Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.08)
            implicitHeight: noticeRow.implicitHeight + 12
            RowLayout {
                id: noticeRow
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                anchors.leftMargin: 16; anchors.rightMargin: 16
                Text {
                    objectName: "boardNotice"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.destructive
                    text: strips.model.reviewStrip.notice
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                AppButton {
                    objectName: "dismissBoardNotice"
                    variant: "link"; size: "small"
                    text: "Dismiss"
                    onClicked: strips.model.reviewStrip.dismissNotice()
                }
            }
        }
    }
    // The offline changes file: a write that failed (shown until one lands), a Change kept out of
    // it because it quotes the token, and a file that could not be read and was set aside.
    Loader {
        active: strips.model.reviewStrip.queue !== null && (strips.model.reviewStrip.queue.saveError !== ""
                || strips.model.reviewStrip.queue.heldCount > 0 || strips.model.reviewStrip.queue.setAsideFile !== "")
        visible: active
        Layout.fillWidth: true
        sourceComponent: Rectangle {
            id: queueStrip
            objectName: "queueFileStrip"
            readonly property ChangeQueue queue: strips.model.reviewStrip.queue
            color: Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.08)
            implicitHeight: queueFileColumn.implicitHeight + 12
            ColumnLayout {
                id: queueFileColumn
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                anchors.leftMargin: 16; anchors.rightMargin: 16
                spacing: 4
                Text {
                    objectName: "queueSaveError"
                    visible: queueStrip.queue.saveError !== ""
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.destructive
                    text: "Your offline changes could not be saved: " + queueStrip.queue.saveError
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                Text {
                    objectName: "queueHeldNotice"
                    visible: queueStrip.queue.heldCount > 0
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.foreground
                    text: (queueStrip.queue.heldCount === 1 ? "A change waiting to sync contains your GitHub token, so it isn't saved on this computer: it is kept only until you quit Quorvel."
                           : queueStrip.queue.heldCount + " changes waiting to sync contain your GitHub token, so they aren't saved on this computer: they are kept only until you quit Quorvel.")
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                RowLayout {
                    visible: queueStrip.queue.setAsideFile !== ""
                    Layout.fillWidth: true
                    Text {
                        objectName: "queueSetAsideNotice"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: Theme.foreground
                        text: "The file of offline changes could not be read, so it was kept as \"" + queueStrip.queue.setAsideFile
                              + "\" in Quorvel's data folder and a new one was started."
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                    AppButton {
                        objectName: "dismissSetAside"
                        variant: "link"; size: "small"
                        text: "Dismiss"
                        onClicked: queueStrip.queue.dismissSetAside()
                    }
                }
            }
        }
    }
    Loader {
        active: !strips.model.header.online
        visible: active
        Layout.fillWidth: true
        sourceComponent: Rectangle {
            objectName: "offlineStrip"
            color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.12)
            implicitHeight: offlineText.implicitHeight + 12
            Text {
                id: offlineText
                anchors.fill: parent
                anchors.leftMargin: 16; anchors.rightMargin: 16
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                font.pixelSize: 12
                color: Theme.foreground
                text: "<b>Offline</b> — "
                    + (strips.model.header.itemsUpdatedAt > 0 ? "showing the board as last loaded at " + Format.clockTime(new Date(strips.model.header.itemsUpdatedAt)) + ". " : "")
                    + (strips.model.reviewStrip.waitingCount === 1 ? "1 change is waiting to sync."
                       : strips.model.reviewStrip.waitingCount > 1 ? strips.model.reviewStrip.waitingCount + " changes are waiting to sync."
                       : "Changes you make are kept and sync when you reconnect.")
            }
        }
    }
    Loader {
        active: strips.model.reviewStrip.problems.length > 0
        visible: active
        Layout.fillWidth: true
        sourceComponent: SyncProblemsStrip {
            objectName: "syncProblemsStrip"
            problems: strips.model.reviewStrip.problems
            expanded: strips.problemsExpanded
            onExpandedChanged: strips.problemsExpanded = expanded
            onDiscard: (id) => strips.model.reviewStrip.review.discard(id)
            onRetry: (id) => strips.model.reviewStrip.review.retry(id)
            onUseMine: (id) => strips.model.reviewStrip.review.useMine(id)
        }
    }
    Loader {
        active: strips.model.header.refreshErrorText !== ""
        visible: active
        Layout.fillWidth: true
        sourceComponent: Rectangle {
            objectName: "refreshErrorStrip"
            color: Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.08)
            implicitHeight: 32
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16; anchors.rightMargin: 16
                Text {
                    textFormat: Text.PlainText
                    text: strips.model.header.refreshErrorText
                    font.pixelSize: 12
                    color: Theme.destructive
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    PlainToolTip { text: strips.model.header.refreshErrorToolTip; shown: errHover.hovered }
                    HoverHandler { id: errHover }
                }
                AppButton {
                    variant: "link"; size: "small"
                    text: strips.model.refreshing ? "Retrying…" : "Retry"
                    enabled: !strips.model.refreshing
                    onClicked: strips.model.refresh()
                }
            }
        }
    }
    Loader {
        active: strips.model.header.hiddenCount > 0 || strips.model.header.activeLabelCount > 0
        visible: active
        Layout.fillWidth: true
        sourceComponent: Rectangle {
            objectName: "filterStrip"
            color: Theme.muted
            implicitHeight: 32
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16; anchors.rightMargin: 16
                spacing: 10
                Text {
                    textFormat: Text.PlainText
                    visible: strips.model.header.hiddenCount > 0
                    text: strips.model.header.hiddenText + "  " + strips.model.header.hiddenBreakdown
                    font.pixelSize: 12
                    color: Theme.mutedForeground
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    PlainToolTip { text: strips.model.header.hiddenToolTip; shown: hidHover.hovered }
                    HoverHandler { id: hidHover }
                }
                Item { visible: strips.model.header.hiddenCount === 0; Layout.fillWidth: true }
                Text {
                    textFormat: Text.PlainText
                    visible: strips.model.header.activeLabelCount > 0
                    text: "Labels " + strips.model.header.activeLabelCount
                    font.pixelSize: 12
                    color: Theme.foreground
                }
                AppButton {
                    visible: strips.model.header.activeLabelCount > 0
                    variant: "link"; size: "small"
                    text: "Clear labels"
                    onClicked: strips.model.clearLabels()
                }
            }
        }
    }
}
