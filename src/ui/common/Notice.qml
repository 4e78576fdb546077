import QtQuick
import QtQuick.Layouts
import Quorvel.Common

// A boxed message: "error" (alert, destructive colour on a tint), "warning" (amber) or "info".
Rectangle {
    id: notice
    property string kind: "error"
    property string text: ""
    property string iconName: kind === "error" ? "alert-circle" : kind === "warning" ? "alert-triangle" : "info"
    readonly property color tone: kind === "error" ? Theme.destructive : kind === "warning" ? Theme.warning : Theme.mutedForeground

    implicitHeight: row.implicitHeight + 16
    implicitWidth: row.implicitWidth + 24
    radius: 6
    color: kind === "info" ? "transparent" : Qt.rgba(tone.r, tone.g, tone.b, Theme.dark ? 0.14 : 0.08)
    border.width: kind === "info" ? 0 : 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.3)

    Accessible.role: kind === "error" ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: notice.kind === "info" ? 0 : 12
        anchors.rightMargin: notice.kind === "info" ? 0 : 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8
        Icon {
            name: notice.iconName
            color: notice.tone
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
        }
        BodyText {
            text: notice.text
            color: notice.kind === "error" ? Theme.destructive : Theme.foreground
            muted: notice.kind === "info"
            Layout.fillWidth: true
        }
    }
}
