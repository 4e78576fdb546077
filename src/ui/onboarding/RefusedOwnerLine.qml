import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Onboarding

// An organisation that refuses the token, in place of its boards: its login, GitHub's reason, and
// a link to where it is put right (its single sign-on, or its app settings).
ColumnLayout {
    id: line
    required property string login
    required property string reason
    required property string fixUrl
    required property BoardAddressModel links // opens the link; may be null in previews
    property bool compact: false
    objectName: "refusedOwner_" + login
    spacing: 2

    OwnerHeading {
        objectName: "ownerHeading"
        // Without a login the token may not list the organisations at all.
        text: line.login !== "" ? line.login : qsTr("Organisations")
        Layout.fillWidth: true
    }
    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        Icon {
            name: "shield"
            color: Theme.mutedForeground
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
        }
        BodyText {
            id: reasonText
            objectName: "refusedReason"
            text: line.reason
            small: true
            muted: true
            maximumLineCount: line.compact ? 3 : 4
            elide: Text.ElideRight
            Layout.fillWidth: true
            HoverHandler { id: reasonHover }
            // GitHub's whole reason when the line cuts it short.
            PlainToolTip { text: line.reason; shown: reasonHover.hovered && reasonText.truncated; delay: 600 }
        }
    }
    AppButton {
        objectName: "refusedFix_" + line.login
        Layout.leftMargin: 19 // under the reason, past the shield
        variant: "link"
        size: "small"
        text: qsTr("Allow access on GitHub")
        Accessible.name: line.login !== "" ? qsTr("Allow access to %1 on GitHub").arg(line.login)
                                           : qsTr("Allow access to your organisations on GitHub")
        onClicked: if (line.links) line.links.openLink(line.fixUrl)
    }
}
