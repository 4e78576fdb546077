import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Review

// The strips under the header: offline, sync problems, refresh error, active filters.
ColumnLayout {
    id: strips
    required property var model
    spacing: 0

    Rectangle {
        objectName: "offlineStrip"
        visible: !strips.model.online
        color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.12)
        Layout.fillWidth: true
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
                + (strips.model.itemsUpdatedAt > 0 ? "showing the board as last loaded at " + Format.clockTime(new Date(strips.model.itemsUpdatedAt)) + ". " : "")
                + (strips.model.waitingCount === 1 ? "1 change is waiting to sync."
                   : strips.model.waitingCount > 1 ? strips.model.waitingCount + " changes are waiting to sync."
                   : "Changes you make are kept and sync when you reconnect.")
        }
    }
    SyncProblemsStrip {
        objectName: "syncProblemsStrip"
        Layout.fillWidth: true
        problems: strips.model.problems
        onDiscard: (id) => strips.model.discardChange(id)
        onRetry: (id) => strips.model.retryChange(id)
        onUseMine: (id) => strips.model.useMine(id)
    }

    Rectangle {
        objectName: "refreshErrorStrip"
        visible: strips.model.refreshErrorText !== ""
        color: Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.08)
        Layout.fillWidth: true
        implicitHeight: 32
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16; anchors.rightMargin: 16
            Text {
                text: strips.model.refreshErrorText
                font.pixelSize: 12
                color: Theme.destructive
                elide: Text.ElideRight
                Layout.fillWidth: true
                C.ToolTip.visible: errHover.hovered
                C.ToolTip.text: strips.model.refreshErrorToolTip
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
    Rectangle {
        objectName: "filterStrip"
        visible: strips.model.hiddenCount > 0 || strips.model.activeLabelCount > 0
        color: Theme.muted
        Layout.fillWidth: true
        implicitHeight: 32
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16; anchors.rightMargin: 16
            spacing: 10
            Text {
                visible: strips.model.hiddenCount > 0
                text: strips.model.hiddenText + "  " + strips.model.hiddenBreakdown
                font.pixelSize: 12
                color: Theme.mutedForeground
                elide: Text.ElideRight
                Layout.fillWidth: true
                C.ToolTip.visible: hidHover.hovered
                C.ToolTip.text: strips.model.hiddenToolTip
                HoverHandler { id: hidHover }
            }
            Item { visible: strips.model.hiddenCount === 0; Layout.fillWidth: true }
            Text {
                visible: strips.model.activeLabelCount > 0
                text: "Labels " + strips.model.activeLabelCount
                font.pixelSize: 12
                color: Theme.foreground
            }
            AppButton {
                visible: strips.model.activeLabelCount > 0
                variant: "link"; size: "small"
                text: "Clear labels"
                onClicked: strips.model.clearLabels()
            }
        }
    }
}
