import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// A plain, left-aligned action of the sidebar footer.
AppButton {
    variant: "plain"
    size: "small"
    textAlignment: Qt.AlignLeft
    leftPadding: 10
    Layout.fillWidth: true
    font.weight: Font.Normal
}
