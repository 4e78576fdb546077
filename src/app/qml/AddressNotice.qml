import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// What the window says about an address it was asked to open and could not: on top of whatever
// screen is showing, until dismissed or replaced.
Rectangle {
    id: notice
    objectName: "addressNotice"
    property string text: ""
    visible: text !== ""
    z: 1000
    anchors.top: parent ? parent.top : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.topMargin: 12
    width: Math.min(parent ? parent.width - 24 : 480, row.implicitWidth + 28)
    height: row.implicitHeight + 16
    radius: 8
    color: Theme.card
    border.color: Theme.warning
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    RowLayout {
        id: row
        anchors { fill: parent; leftMargin: 14; rightMargin: 8; topMargin: 8; bottomMargin: 8 }
        spacing: 8
        Icon { name: "alert-triangle"; color: Theme.warning; width: 16; height: 16 }
        BodyText {
            objectName: "addressNoticeText"
            Layout.fillWidth: true
            Layout.maximumWidth: 520
            text: notice.text
        }
        AppButton {
            objectName: "dismissAddressNotice"
            variant: "plain"; size: "small"
            text: qsTr("Dismiss")
            onClicked: notice.text = ""
        }
    }
}
