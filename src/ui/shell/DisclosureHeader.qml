import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Common

// A section's header that opens and closes it, with a count beside the title.
T.AbstractButton {
    id: header
    property bool open: true
    property string countText: ""
    property string countSpoken: countText
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 28
    opacity: enabled ? 1 : 0.9
    Accessible.role: Accessible.Button
    Accessible.name: text + (countSpoken !== "" ? ", " + countSpoken : "")
    Accessible.checkable: true
    Accessible.checked: open
    // Qt's button templates drop a screen reader's Press; it opens and closes as a click does.
    Accessible.onPressAction: header.clicked()
    Keys.onReturnPressed: header.clicked()
    Keys.onEnterPressed: header.clicked()

    background: Rectangle {
        radius: 6
        color: header.hovered && header.enabled ? Theme.accent : "transparent"
        border.width: header.visualFocus ? 1 : 0
        border.color: Theme.focusRing
    }
    contentItem: RowLayout {
        spacing: 4
        Icon {
            name: header.open ? "chevron-down" : "chevron-right"
            color: Theme.mutedForeground
            opacity: header.enabled ? 1 : 0.4
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            Layout.leftMargin: 4
        }
        Text {
            textFormat: Text.PlainText
            text: header.text.toUpperCase()
            color: Theme.mutedForeground
            font.family: Theme.font.family
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.6
        }
        Text {
            textFormat: Text.PlainText
            visible: header.countText !== ""
            text: header.countText
            color: Theme.mutedForeground
            font.family: Theme.font.family
            font.pixelSize: 11
        }
        Item { Layout.fillWidth: true }
    }
}
