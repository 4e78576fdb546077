import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Quorvel.Common
import Quorvel.CardPanel

// The card's Status as a select in the theme's colours: the option's colour dot and its name,
// and the options in order to choose from.
C.ComboBox {
    id: select
    textRole: "name"
    implicitHeight: 34
    font.family: Theme.font.family
    font.pixelSize: 14
    readonly property bool hasCurrent: currentIndex >= 0 && currentIndex < count
    // A value cannot be null: while no option is chosen, `current` is an empty one.
    readonly property statusOption current: hasCurrent ? model[currentIndex] : noOption.value
    QtObject { id: noOption; property statusOption value }

    background: Rectangle {
        radius: 6
        color: select.hovered ? Theme.muted : Theme.background
        border.color: select.visualFocus ? Theme.focusRing : Theme.input
        border.width: select.visualFocus ? 2 : 1
    }
    contentItem: RowLayout {
        spacing: 8
        ColorDot {
            visible: select.hasCurrent
            colorName: select.current.color
            Layout.leftMargin: 10
        }
        Text {
            textFormat: Text.PlainText
            text: select.displayText
            color: Theme.foreground
            font: select.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            Layout.fillWidth: true
            Layout.rightMargin: 28
        }
    }
    indicator: Icon {
        name: select.popup.visible ? "chevron-up" : "chevron-down"
        color: Theme.mutedForeground
        width: 14; height: 14
        x: select.width - width - 10
        y: (select.height - height) / 2
    }
    delegate: C.ItemDelegate {
        id: option
        required property statusOption modelData
        required property int index
        width: ListView.view ? ListView.view.width : 0
        height: 32
        highlighted: select.highlightedIndex === index
        contentItem: RowLayout {
            spacing: 8
            ColorDot { colorName: option.modelData.color }
            Text {
                textFormat: Text.PlainText
                text: option.modelData.name
                color: Theme.foreground
                font: select.font
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Icon { visible: select.currentIndex === option.index; name: "check"; color: Theme.primary; width: 14; height: 14 }
        }
        background: Rectangle { radius: 4; color: option.highlighted ? Theme.accent : "transparent" }
    }
    popup: C.Popup {
        y: select.height + 4
        width: select.width
        padding: 4
        implicitHeight: Math.min(contentItem.implicitHeight + 8, 300)
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: select.popup.visible ? select.delegateModel : null
            currentIndex: select.highlightedIndex
        }
        background: Rectangle { radius: 6; color: Theme.card; border.color: Theme.border }
    }
}
