import QtQuick
import QtQuick.Controls as C
import Quorvel.Common

// A GitHub label shown, not pressed: LabelChip's small look without a control behind it, for the
// many labels on a board's cards. The tooltip is the description, or the name.
Rectangle {
    id: tag

    property string name: ""
    property string colorHex: ""
    property string description: ""
    property real maxWidth: 160

    readonly property labelChipColors colors: Theme.labelColors(colorHex)

    implicitWidth: Math.min(maxWidth, label.implicitWidth + 14)
    implicitHeight: label.implicitHeight + 2
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: colors.background
    border.width: 1
    border.color: colors.border

    Accessible.role: Accessible.StaticText
    Accessible.name: name
    Accessible.description: description

    PlainToolTip { text: tag.description !== "" ? tag.description : tag.name; shown: hover.hovered }
    HoverHandler { id: hover }

    Text {
        id: label
        textFormat: Text.PlainText
        x: 7
        y: 1
        width: tag.width - 14
        height: tag.height - 2
        text: tag.name
        color: tag.colors.text
        font.family: Theme.font.family
        font.pixelSize: 11
        font.weight: Font.Medium
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
