import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.CardPanel

// The panel's footer, by card type: close or reopen and delete for issues, convert and delete for
// drafts, remove from board for pull requests.
Rectangle {
    id: footer
    property CardPanelViewModel model: null
    property string offlineText: ""
    readonly property string type: model ? model.type : ""
    implicitHeight: column.implicitHeight + 24
    color: Theme.card
    Divider { anchors { left: parent.left; right: parent.right; top: parent.top } }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppButton {
                objectName: "toggleState"
                visible: footer.type === "ISSUE"
                variant: "outline"; size: "small"
                text: footer.model && footer.model.issueState === "OPEN" ? qsTr("Close issue") : qsTr("Reopen issue")
                enabled: footer.model && !footer.model.sendingIssueEdit
                onClicked: footer.model.toggleIssueState()
            }
            AppButton {
                objectName: "convertButton"
                visible: footer.type === "DRAFT_ISSUE"
                variant: "outline"; size: "small"
                text: !footer.model ? "" : footer.model.convertPhase === "waiting" ? qsTr("Waiting to convert…")
                      : footer.model.convertPhase === "running" ? qsTr("Converting…") : qsTr("Convert to issue")
                enabled: footer.model && footer.model.canConvert
                toolTipText: footer.model ? footer.model.convertToolTip : ""
                onClicked: footer.model.convert()
            }
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "deleteButton"
                visible: (footer.type === "ISSUE" || footer.type === "DRAFT_ISSUE") && footer.model && !footer.model.confirmingDelete
                variant: "plain"; size: "small"; iconName: "trash"
                textColor: Theme.destructive
                text: footer.type === "ISSUE" ? qsTr("Delete issue") : qsTr("Delete draft")
                enabled: footer.model && (footer.model.local || !footer.model.offline)
                toolTipText: footer.model && footer.model.offline && !footer.model.local ? footer.offlineText : ""
                onClicked: footer.model.askDelete()
            }
            AppButton {
                objectName: "confirmDelete"
                visible: footer.model && footer.model.confirmingDelete
                variant: "destructive"; size: "small"
                text: qsTr("Confirm delete")
                enabled: footer.model && (footer.model.local || !footer.model.offline) && !footer.model.deleting
                busy: footer.model ? footer.model.deleting : false
                onClicked: footer.model.confirmDelete()
            }
            AppButton {
                visible: footer.model && footer.model.confirmingDelete
                variant: "plain"; size: "small"; text: qsTr("Cancel")
                onClicked: footer.model.cancelDelete()
            }
            AppButton {
                objectName: "removeButton"
                visible: footer.type === "PULL_REQUEST"
                variant: "plain"; size: "small"; text: qsTr("Remove from board")
                enabled: footer.model && !footer.model.blocked && !footer.model.deleting
                toolTipText: footer.model && footer.model.blocked ? footer.offlineText : ""
                onClicked: footer.model.confirmDelete()
            }
        }
        BodyText {
            visible: footer.model && footer.model.convertError !== ""
            text: footer.model ? footer.model.convertError : ""
            small: true; color: Theme.destructive
        }
        BodyText {
            visible: footer.model && footer.model.deleteError !== ""
            text: footer.model ? footer.model.deleteError : ""
            small: true; color: Theme.destructive
        }
    }
}
