import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Settings

// The token sync switch: "card" form on the token screen, "menu" form in the sidebar footer.
// Shows nothing until support is known, only the several-devices link when the device cannot
// sync, and the switch with its explanation when it can. Extra content (the token screen's lookup
// status) goes inside, under the notice.
ColumnLayout {
    id: root

    required property TokenSyncModel sync
    property string form: "card"
    // Whether a real token is stored; decides whether a failed placement gets a notice.
    property bool hasToken: true
    default property alias extra: extraColumn.data
    signal severalDevicesRequested()
    signal changeSucceeded(bool enabled)

    readonly property bool menu: form === "menu"
    spacing: menu ? 4 : 8
    visible: sync && sync.known

    Connections {
        target: root.sync
        function onChangeSucceeded(enabled) { root.changeSucceeded(enabled) }
    }

    Component.onCompleted: if (sync) sync.load()

    Rectangle {
        Layout.fillWidth: true
        visible: root.sync && root.sync.supported
        color: root.menu ? "transparent" : Theme.card
        border.width: root.menu ? 0 : 1
        border.color: Theme.border
        radius: 8
        implicitHeight: inner.implicitHeight + (root.menu ? 0 : 24)

        ColumnLayout {
            id: inner
            anchors.fill: parent
            anchors.margins: root.menu ? 0 : 12
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                BodyText {
                    id: switchLabel
                    text: qsTr("Sync token with iCloud Keychain")
                    font.weight: Font.Medium
                    small: root.menu
                    Layout.fillWidth: true
                }
                AppSwitch {
                    objectName: "tokenSyncSwitch"
                    size: root.menu ? "small" : "medium"
                    label: switchLabel.text
                    description: stateText.text
                    checked: root.sync ? root.sync.enabled : false
                    enabled: root.sync && !root.sync.busy
                    // The model decides; the switch only shows what it says.
                    onToggled: {
                        const wanted = checked
                        checked = Qt.binding(() => root.sync ? root.sync.enabled : false)
                        root.sync.requestChange(wanted, root.hasToken)
                    }
                }
            }
            BodyText {
                id: stateText
                Layout.fillWidth: true
                muted: true
                small: true
                text: root.sync && root.sync.enabled
                      ? qsTr("Your other Apple devices get it too.")
                      : qsTr("Kept on this %1 only. Other devices stay signed in.").arg(Platform.deviceName)
                Accessible.role: Accessible.StaticText
            }
            BodyText {
                Layout.fillWidth: true
                visible: text !== ""
                small: true
                color: Theme.warning
                text: root.sync ? root.sync.notice : ""
            }
            ColumnLayout {
                id: extraColumn
                Layout.fillWidth: true
                visible: children.length > 0
            }
        }
    }

    AppButton {
        objectName: "severalDevicesButton"
        // Fills (and so may shrink with) a narrow column, but never grows past its text.
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        textAlignment: Qt.AlignLeft
        font.pixelSize: root.menu ? 12 : 13
        variant: "link"
        size: "small"
        iconName: "info"
        text: qsTr("Using Quorvel on several devices")
        onClicked: root.severalDevicesRequested()
    }
}
