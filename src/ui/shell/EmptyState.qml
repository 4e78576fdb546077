import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Mascot

// The content area with no board: "Nothing here yet", or "You're offline" when the board list
// never loaded on this device.
Item {
    id: state
    objectName: "emptyState"
    property bool offline: false
    signal tryAgain()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(440, parent.width - 48)
        spacing: 10

        // The mascot is made only while this screen is shown: it sits hidden behind every board.
        Loader {
            visible: !state.offline
            active: state.visible && !state.offline
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 120
            Layout.preferredHeight: 120
            sourceComponent: Mascot {
                pose: "resting"
                size: 120
            }
        }
        Icon {
            visible: state.offline
            name: "wifi-off"
            color: Theme.mutedForeground
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignHCenter
        }
        Heading {
            objectName: "emptyStateTitle"
            level: 2
            text: state.offline ? qsTr("You're offline") : qsTr("Nothing here yet")
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        BodyText {
            muted: true
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            text: state.offline
                  ? qsTr("Your boards haven't been loaded on this device yet. Connect once and they'll load. After that, every board you open stays available offline, and changes you make sync when you're back.")
                  : Platform.compactShell ? qsTr("Tap the menu to choose a board") : qsTr("Choose a board in the sidebar to get started")
        }
        AppButton {
            objectName: "offlineTryAgainButton"
            visible: state.offline
            variant: "outline"
            text: qsTr("Try again")
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            onClicked: state.tryAgain()
        }
    }
}
