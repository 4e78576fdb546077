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
    readonly property string screen: model.screen

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(460, parent.width - 48)
        spacing: 10

        Icon {
            visible: screens.screen === "offline" || screens.screen === "error"
            name: screens.screen === "offline" ? "wifi-off" : "alert-circle"
            color: screens.screen === "error" ? Theme.destructive : Theme.mutedForeground
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignHCenter
        }
        // Made only while the board loads: behind an open board it would be a hidden crowd of items.
        Loader {
            active: screens.screen === "loading"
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
            text: screens.screen === "offline" ? "You're offline, and this board hasn't been opened on this device yet."
                : screens.screen === "loading" ? "Loading the board…"
                : screens.screen === "error" ? screens.model.errorMessage
                : screens.screen === "noStatus" ? "This project has no Status field. Add one on GitHub to use Kanban view."
                : ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: screens.screen === "loading" ? Accessible.StatusBar : Accessible.StaticText
        }
        BodyText {
            visible: screens.screen === "offline"
            muted: true
            font.pixelSize: 12
            text: "It will load as soon as you reconnect. Boards you've opened before stay available offline."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        AppButton {
            objectName: "retryButton"
            visible: screens.screen === "error"
            variant: "outline"
            text: screens.model.refreshing ? "Refreshing…" : "Retry"
            enabled: !screens.model.refreshing
            onClicked: screens.model.refresh()
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
