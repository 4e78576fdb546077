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
                    text: qsTr("Dismiss")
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
                    text: qsTr("Your offline changes could not be saved: %1").arg(queueStrip.queue.saveError)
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
                    text: (queueStrip.queue.heldCount === 1 ? qsTr("A change waiting to sync contains your GitHub token, so it isn't saved on this computer: it is kept only until you quit Quorvel.")
                           : qsTr("%n changes waiting to sync contain your GitHub token, so they aren't saved on this computer: they are kept only until you quit Quorvel.", "", queueStrip.queue.heldCount))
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
                        text: qsTr("The file of offline changes could not be read, so it was kept as \"%1\" in Quorvel's data folder and a new one was started.").arg(queueStrip.queue.setAsideFile)
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                    AppButton {
                        objectName: "dismissSetAside"
                        variant: "link"; size: "small"
                        text: qsTr("Dismiss")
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
                text: qsTr("<b>Offline</b> — ")
                    + (strips.model.header.itemsUpdatedAt > 0 ? qsTr("showing the board as last loaded at %1.").arg(Format.clockTime(new Date(strips.model.header.itemsUpdatedAt))) + " " : "")
                    + (strips.model.reviewStrip.waitingCount === 1 ? qsTr("1 change is waiting to sync.")
                       : strips.model.reviewStrip.waitingCount > 1 ? qsTr("%n changes are waiting to sync.", "", strips.model.reviewStrip.waitingCount)
                       : qsTr("Changes you make are kept and sync when you reconnect."))
            }
        }
    }
    Loader {
        active: strips.model.reviewStrip.problems.count > 0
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
                    text: strips.model.refreshing ? qsTr("Retrying…") : qsTr("Retry")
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
                    text: qsTr("Labels %1").arg(strips.model.header.activeLabelCount)
                    font.pixelSize: 12
                    color: Theme.foreground
                }
                AppButton {
                    visible: strips.model.header.activeLabelCount > 0
                    variant: "link"; size: "small"
                    text: qsTr("Clear labels")
                    onClicked: strips.model.clearLabels()
                }
            }
        }
    }
}
