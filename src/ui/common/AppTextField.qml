import QtQuick
import QtQuick.Controls as C
import Quorvel.Common

// A one-line text field with an optional leading icon. Give it an accessible name.
C.TextField {
    id: field

    property string iconName: ""
    property string accessibleName: placeholderText

    implicitHeight: 36
    leftPadding: iconName !== "" ? 34 : 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    color: Theme.foreground
    placeholderTextColor: Theme.mutedForeground
    selectionColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
    selectedTextColor: Theme.foreground
    font.family: Theme.font.family
    font.pixelSize: Platform.touch ? 16 : 14
    selectByMouse: true
    clip: true
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase

    Accessible.role: Accessible.EditableText
    Accessible.name: accessibleName
    Accessible.passwordEdit: echoMode === TextInput.Password
    // Qt blanks the accessible name of every password field (so that no text can leak through
    // it), and keeps the password role only so: such a field carries its name as description.
    Accessible.description: echoMode === TextInput.Password ? accessibleName : placeholderText

    background: Rectangle {
        radius: 6
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.03) : Theme.card
        border.width: 1
        border.color: field.activeFocus ? Theme.focusRing : Theme.input

        Icon {
            visible: field.iconName !== ""
            name: field.iconName
            color: Theme.mutedForeground
            width: 16
            height: 16
            x: 11
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
