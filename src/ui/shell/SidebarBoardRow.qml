import QtQuick
import QtQuick.Layouts
import Quorvel.Onboarding

// One row of the Boards section: the owner's login above the first board of each owner's group,
// then the board itself.
ColumnLayout {
    id: row
    required property int index
    required property string projectId
    required property string title
    required property string repoLine
    required property bool hasRepo
    required property string offlineLine
    required property bool savedOffline
    required property string toolTip
    required property bool current
    required property string groupTitle
    property bool online: true
    signal activated()
    signal stepUp()
    signal stepDown()
    spacing: 2

    function focusBoard() {
        entry.forceActiveFocus(Qt.TabFocusReason)
    }

    OwnerHeading {
        objectName: "ownerHeading"
        visible: row.groupTitle !== ""
        text: row.groupTitle
        leftPadding: 8
        topPadding: row.index > 0 ? 8 : 2
        Layout.fillWidth: true
    }
    BoardEntry {
        id: entry
        projectId: row.projectId
        title: row.title
        repoLine: row.repoLine
        hasRepo: row.hasRepo
        offlineLine: row.offlineLine
        savedOffline: row.savedOffline
        toolTip: row.toolTip
        current: row.current
        online: row.online
        Layout.fillWidth: true
        onActivated: row.activated()
        Keys.onUpPressed: row.stepUp()
        Keys.onDownPressed: row.stepDown()
    }
}
