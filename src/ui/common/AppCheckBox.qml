import QtQuick
import QtQuick.Templates as T
import Quorvel.Common

// A check box with its label beside it.
T.CheckBox {
    id: box
    spacing: 10
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.family: Theme.font.family
    font.pixelSize: 14
    font.weight: Font.Medium
    implicitWidth: implicitIndicatorWidth + spacing + implicitContentWidth
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight)
    opacity: enabled ? 1 : 0.5

    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    // Qt's templates drop a screen reader's Press and Toggle; they do what a click does.
    Accessible.onPressAction: box.activate()
    Accessible.onToggleAction: box.activate()
    function activate() {
        box.toggle()
        box.toggled()
        box.clicked()
    }

    indicator: Rectangle {
        implicitWidth: 18
        implicitHeight: 18
        y: box.topPadding + (box.availableHeight - height) / 2
        radius: 4
        color: box.checked ? Theme.primary : Theme.card
        border.width: box.visualFocus ? 2 : 1
        border.color: box.visualFocus ? Theme.focusRing : box.checked ? Theme.primary : Theme.input
        Icon {
            anchors.centerIn: parent
            width: 14
            height: 14
            name: "check"
            color: Theme.primaryForeground
            visible: box.checked
        }
    }

    contentItem: Text {
        textFormat: Text.PlainText
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        font: box.font
        color: Theme.foreground
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
