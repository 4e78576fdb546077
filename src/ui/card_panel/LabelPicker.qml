import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Quorvel.Common
import Quorvel.CardPanel

// The home repository's labels with a filter; a click adds or removes one on the card.
Rectangle {
    id: picker
    property CardLabelPicker model: null
    implicitHeight: column.implicitHeight + 16
    radius: 6
    color: Theme.background
    border.color: Theme.border

    // Presses inside stay inside (the panel closes the picker on presses elsewhere).
    MouseArea { anchors.fill: parent; onPressed: (mouse) => mouse.accepted = true }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        spacing: 6
        AppTextField {
            objectName: "labelFilter"
            Layout.fillWidth: true
            placeholderText: qsTr("Filter labels…")
            text: picker.model ? picker.model.filter : ""
            onTextEdited: picker.model.filter = text
            onVisibleChanged: if (visible) forceActiveFocus()
            Component.onCompleted: if (visible) forceActiveFocus()
        }
        ListView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(208, contentHeight)
            clip: true
            model: picker.model ? picker.model.labels : []
            delegate: C.ItemDelegate {
                id: choice
                required property labelRow modelData
                width: ListView.view.width
                height: 30
                // Ticked when the card has the label; a screen reader's Press or Toggle adds or
                // removes it as a click does.
                Accessible.name: modelData.name
                Accessible.checkable: true
                Accessible.checked: modelData.onCard
                Accessible.onPressAction: picker.model.choose(modelData.id)
                Accessible.onToggleAction: picker.model.choose(modelData.id)
                onClicked: picker.model.choose(modelData.id)
                contentItem: RowLayout {
                    spacing: 8
                    Rectangle { width: 10; height: 10; radius: 5; color: "#" + choice.modelData.color }
                    BodyText { text: choice.modelData.name; small: true; Layout.fillWidth: true; elide: Text.ElideRight }
                    Icon { visible: choice.modelData.onCard; name: "tag"; width: 14; height: 14; color: Theme.primary }
                }
            }
        }
        BodyText {
            visible: picker.model && picker.model.labels.length === 0
            text: qsTr("No labels found"); muted: true; small: true
        }
    }
}
