import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Review

// The buttons at the end of a change row: " Syncing…" while it is sent, "Undo" while it waits,
// "Use mine"/"Keep GitHub's" after a conflict, "Retry"/"Discard" after a failure.
RowLayout {
    id: actions
    property int kind: ChangeOffers.Undo
    property string changeId: ""
    signal discard(string id)
    signal retry(string id)
    signal useMine(string id)
    spacing: 8

    BusySpinner { visible: actions.kind === ChangeOffers.Busy; size: 12; color: Theme.mutedForeground }
    BodyText { visible: actions.kind === ChangeOffers.Busy; text: qsTr(" Syncing…"); small: true; muted: true }
    AppButton { visible: actions.kind === ChangeOffers.Undo; variant: "link"; text: qsTr("Undo"); onClicked: actions.discard(actions.changeId) }
    AppButton { visible: actions.kind === ChangeOffers.Conflict; variant: "link"; text: qsTr("Use mine"); onClicked: actions.useMine(actions.changeId) }
    AppButton { visible: actions.kind === ChangeOffers.Conflict; variant: "link"; text: qsTr("Keep GitHub's"); onClicked: actions.discard(actions.changeId) }
    AppButton { visible: actions.kind === ChangeOffers.Failed; variant: "link"; text: qsTr("Retry"); onClicked: actions.retry(actions.changeId) }
    AppButton { visible: actions.kind === ChangeOffers.Failed; variant: "link"; text: qsTr("Discard"); onClicked: actions.discard(actions.changeId) }
}
