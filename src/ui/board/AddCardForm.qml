import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Board

// The small form at the end of a lane that adds a draft card to it.
Rectangle {
    id: form
    required property BoardViewModel board
    required property laneRow lane
    signal closed()
    property bool withDescription: false

    implicitHeight: visible ? col.implicitHeight + 16 : 0
    radius: 8
    color: Theme.card
    border.color: Theme.border
    onVisibleChanged: if (visible) titleField.forceActiveFocus()
    readonly property bool hasText: titleField.text !== "" || description.text !== ""
    onHasTextChanged: board.setFormHasText(lane.laneId, hasText)
    Component.onDestruction: board.setFormHasText(lane.laneId, false)

    function close() {
        titleField.text = ""
        description.text = ""
        withDescription = false
        board.addCardError = ""
        closed()
    }
    function submit() {
        const title = titleField.text.trim()
        if (title === "" || board.adding) return
        board.addCard(lane.laneId, title, description.text.trim())
    }
    Connections {
        target: form.board
        function onCardAdded(laneId) { if (laneId === form.lane.laneId) form.close() }
    }

    ColumnLayout {
        id: col
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6
        AppTextField {
            id: titleField
            placeholderText: qsTr("Card title…")
            Layout.fillWidth: true
            Keys.onPressed: event => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !(event.modifiers & Qt.ShiftModifier)) {
                    form.submit(); event.accepted = true
                } else if (event.key === Qt.Key_Escape) {
                    form.close(); event.accepted = true
                }
            }
        }
        AppButton {
            visible: !form.withDescription
            variant: "link"; size: "small"
            text: qsTr("+ Add description")
            onClicked: { form.withDescription = true; description.forceActiveFocus() }
        }
        AppTextArea {
            id: description
            visible: form.withDescription
            placeholderText: qsTr("Add a description…")
            Layout.fillWidth: true
            Layout.preferredHeight: 3 * 20
            Keys.onEscapePressed: form.close()
        }
        RowLayout {
            spacing: 6
            AppButton {
                size: "small"
                text: form.board.adding ? qsTr("Adding…") : qsTr("Add card")
                enabled: titleField.text.trim() !== "" && !form.board.adding
                toolTipText: form.board.header.online ? "" : qsTr("Offline: the card is added on GitHub when you reconnect")
                onClicked: form.submit()
            }
            AppButton { size: "small"; variant: "ghost"; text: qsTr("Cancel"); onClicked: form.close() }
        }
        Text {
            textFormat: Text.PlainText
            visible: form.board.addCardError !== ""
            text: form.board.addCardError
            color: Theme.destructive
            font.pixelSize: 12
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
