import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// What stands in for the main window when part of it could not be drawn.
Rectangle {
    id: boundary
    objectName: "errorBoundary"
    property string message: ""
    signal tryAgain()
    signal backToBoards()
    color: Theme.background
    Accessible.role: Accessible.AlertMessage
    Accessible.name: qsTr("Something went wrong")

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 48)
        spacing: 12
        Icon {
            name: "alert-circle"
            color: Theme.destructive
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignHCenter
        }
        Heading {
            text: qsTr("Something went wrong")
            level: 2
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        BodyText {
            text: boundary.message
            muted: true
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            AppButton {
                objectName: "tryAgainButton"
                text: qsTr("Try again")
                onClicked: boundary.tryAgain()
            }
            AppButton {
                objectName: "backToBoardsButton"
                variant: "outline"
                text: qsTr("Back to boards")
                onClicked: boundary.backToBoards()
            }
        }
    }
}
