import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Common

// One tip of the support dialog: its name and blurb, and a price pill with an external-link
// mark (the payment page opens in the browser).
T.AbstractButton {
    id: tip

    property string name: ""
    property string blurb: ""
    property string price: ""
    property string accessibleName: ""

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 12
    leftPadding: 14
    rightPadding: 12
    implicitWidth: 320
    implicitHeight: row.implicitHeight + topPadding + bottomPadding

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: tip.clicked()

    contentItem: RowLayout {
        id: row
        spacing: 12

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                text: tip.name
                color: Theme.foreground
                font.family: Theme.font.family
                font.pixelSize: 14
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
            Text {
                textFormat: Text.PlainText
                text: tip.blurb
                color: Theme.mutedForeground
                font.family: Theme.font.family
                font.pixelSize: 13
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        Rectangle {
            implicitWidth: pill.implicitWidth + 20
            implicitHeight: 28
            radius: 14
            color: tip.hovered || tip.visualFocus ? Theme.primary : Theme.secondary
            RowLayout {
                id: pill
                anchors.centerIn: parent
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    text: tip.price
                    color: tip.hovered || tip.visualFocus ? Theme.primaryForeground : Theme.foreground
                    font.family: Theme.font.family
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Icon {
                    name: "external-link"
                    color: tip.hovered || tip.visualFocus ? Theme.primaryForeground : Theme.mutedForeground
                    Layout.preferredWidth: 13
                    Layout.preferredHeight: 13
                }
            }
        }
    }

    background: Rectangle {
        radius: 8
        color: tip.down ? Theme.secondary : tip.hovered ? Theme.accent : Theme.card
        border.width: tip.visualFocus ? 2 : 1
        border.color: tip.visualFocus ? Theme.focusRing : Theme.border
    }
}
