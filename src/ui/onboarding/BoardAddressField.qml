import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Onboarding

// "Open a board by its address": paste a board's GitHub address, Enter opens it; what went wrong
// stands under the field, with a link where GitHub says how to put it right.
ColumnLayout {
    id: box
    required property BoardAddressModel model
    property bool compact: false
    spacing: 4

    AppTextField {
        id: field
        objectName: "boardAddressField"
        Layout.fillWidth: true
        implicitHeight: box.compact ? 32 : 36
        font.pixelSize: box.compact ? 12 : 14
        iconName: "link"
        // Qt's software renderer lets a clipped field scrolled out of the sidebar draw its text over
        // what lies below; the field clips only while it is typed in (and so in view).
        clip: activeFocus
        placeholderText: qsTr("Open a board by its address")
        accessibleName: qsTr("Open a board by its address")
        Accessible.description: qsTr("A board's GitHub address, such as https://github.com/orgs/<organisation>/projects/<number>")
        enabled: !box.model.busy
        text: box.model.text
        onTextEdited: box.model.text = text
        onAccepted: box.model.submit()
    }
    BodyText {
        objectName: "boardAddressBusy"
        visible: box.model.busy
        text: qsTr("Looking the board up…")
        small: true
        muted: true
        Layout.fillWidth: true
    }
    BodyText {
        objectName: "boardAddressMessage"
        visible: text !== ""
        text: box.model.message
        color: Theme.destructive
        small: true
        Layout.fillWidth: true
        Accessible.role: Accessible.AlertMessage
    }
    AppButton {
        objectName: "boardAddressFix"
        visible: box.model.fixUrl !== ""
        variant: "link"
        size: "small"
        text: qsTr("Fix access on GitHub")
        onClicked: box.model.openLink(box.model.fixUrl)
    }
}
