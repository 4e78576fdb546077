import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Mascot
import Quorvel.Support

// "Support Quorvel": a voluntary tip, nothing unlocked by it. The figure holds the drink of the
// tip last pointed at, focused or chosen; choosing a tip opens its payment page in the browser.
ModalDialog {
    id: dialog

    property SupportModel viewModel: null

    maxWidth: 440
    height: Math.min(implicitHeight, 720, (parent ? parent.height : 720) - 48)

    Mascot {
        pose: "holding"
        drink: dialog.viewModel ? dialog.viewModel.drink : "coffee"
        size: 150
        animated: true
        Layout.alignment: Qt.AlignHCenter
    }

    Heading {
        text: qsTr("Support Quorvel")
        level: 2
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }

    BodyText {
        text: qsTr("Quorvel is free, and it always will be. There are no ads and nothing is locked away.")
        muted: true
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }
    BodyText {
        text: qsTr("If it makes your work a little easier, you can leave a tip. It helps cover the costs of keeping it going. Tips are optional and don't unlock anything.")
        muted: true
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }

    ColumnLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.topMargin: 4
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Tips")

        Repeater {
            model: dialog.viewModel ? dialog.viewModel.tips : null
            delegate: TipButton {
                required property string tipId
                // The button's own texts, filled from the roles of the same names.
                required name
                required blurb
                required price
                required accessibleName

                Layout.fillWidth: true
                onHoveredChanged: if (hovered) dialog.viewModel.previewTip(tipId)
                onActiveFocusChanged: if (activeFocus) dialog.viewModel.previewTip(tipId)
                onClicked: dialog.viewModel.chooseTip(tipId)
            }
        }
    }

    // Always as tall as its longest text, so the dialog does not jump when a notice appears.
    Item {
        implicitHeight: Math.max(noticeText.implicitHeight, 40)
        Layout.fillWidth: true

        BodyText {
            id: noticeText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.viewModel ? dialog.viewModel.noticeText : ""
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    BodyText {
        text: dialog.viewModel ? dialog.viewModel.closingLine : ""
        small: true
        muted: true
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }
}
