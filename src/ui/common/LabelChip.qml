import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls as C
import Quorvel.Common

// A GitHub label in its own colours. As a toggle (`checkable`) it carries a pressed state;
// the tooltip is the description, or the name when the label has none.
T.AbstractButton {
    id: chip

    property string name: ""
    property string colorHex: ""
    property string description: ""
    property real maxWidth: 160
    property bool small: true

    readonly property labelChipColors colors: Theme.labelColors(colorHex)

    text: name
    hoverEnabled: true
    focusPolicy: checkable ? Qt.StrongFocus : Qt.NoFocus
    leftPadding: small ? 7 : 9
    rightPadding: leftPadding
    topPadding: small ? 1 : 3
    bottomPadding: topPadding
    implicitWidth: Math.min(maxWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.role: checkable ? Accessible.Button : Accessible.StaticText
    Accessible.name: name
    Accessible.description: description
    Accessible.checkable: checkable
    Accessible.checked: checked
    // Qt's templates drop a screen reader's Press; it does what a click does. Enter too, as Space.
    Accessible.onPressAction: chip.clicked()
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()

    property string toolTipText: description !== "" ? description : name
    property bool toolTipShown: hovered
    PlainToolTip { text: chip.toolTipText; shown: chip.toolTipShown }

    contentItem: Text {
        textFormat: Text.PlainText
        text: chip.name
        color: chip.colors.text
        font.family: Theme.font.family
        font.pixelSize: chip.small ? 11 : 12
        font.weight: Font.Medium
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: height / 2
        color: chip.checked ? Qt.tint(chip.colors.background, Qt.rgba(chip.colors.text.r, chip.colors.text.g, chip.colors.text.b, 0.12))
                            : chip.colors.background
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.visualFocus ? Theme.focusRing : chip.checked ? chip.colors.text : chip.colors.border
    }
}
