import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Mascot
import Quorvel.Board

// What shows instead of the lanes: the offline notice for a board never opened here, the loading
// figure, the load error with "Retry", or the missing Status field.
Item {
    id: screens
    required property BoardViewModel model
    readonly property int screen: model.screen

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(460, parent.width - 48)
        spacing: 10

        Icon {
            visible: screens.screen === BoardViewModel.Offline || screens.screen === BoardViewModel.Error
            name: screens.screen === BoardViewModel.Offline ? "wifi-off" : "alert-circle"
            color: screens.screen === BoardViewModel.Error ? Theme.destructive : Theme.mutedForeground
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignHCenter
        }
        // Made only while the board loads: behind an open board it would be a hidden crowd of items.
        Loader {
            active: screens.screen === BoardViewModel.Loading
            visible: active
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: Mascot {
                pose: "carrying"
                walking: true
                animated: true
                size: 136
            }
        }
        BodyText {
            objectName: "screenText"
            text: screens.screen === BoardViewModel.Offline ? qsTr("You're offline, and this board hasn't been opened on this device yet.")
                : screens.screen === BoardViewModel.Loading ? qsTr("Loading the board…")
                : screens.screen === BoardViewModel.Error ? screens.model.errorMessage
                : screens.screen === BoardViewModel.NoStatus ? qsTr("This project has no Status field. Add one on GitHub to use Kanban view.")
                : ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: screens.screen === BoardViewModel.Loading ? Accessible.StatusBar : Accessible.StaticText
        }
        BodyText {
            visible: screens.screen === BoardViewModel.Offline
            muted: true
            font.pixelSize: 12
            text: qsTr("It will load as soon as you reconnect. Boards you've opened before stay available offline.")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        AppButton {
            objectName: "retryButton"
            visible: screens.screen === BoardViewModel.Error
            variant: "outline"
            text: screens.model.refreshing ? qsTr("Refreshing…") : qsTr("Retry")
            enabled: !screens.model.refreshing
            onClicked: screens.model.refresh()
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
