import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls as C
import Quorvel.Common

// The interface's button. Six styles ("primary" filled, "destructive", "outline", "secondary",
// "plain" tinted only on hover, "link") and three heights ("default" 36 px, "small" 32 px,
// "large" 40 px); "icon" is a 36 × 36 px square that names itself through `toolTipText`.
T.Button {
    id: control

    property string variant: "primary"
    property string size: "default"
    property string iconName: ""
    property string toolTipText: ""
    property bool busy: false
    property real iconSize: size === "small" ? 14 : 16
    property int textAlignment: Qt.AlignHCenter
    property bool showFocusRing: visualFocus

    readonly property bool isLink: variant === "link"
    // The label's and icon's colour; a plain button that destroys something sets the destructive one.
    property color textColor: {
        switch (variant) {
        case "primary": return Theme.primaryForeground
        case "destructive": return "#ffffff"
        case "link": return Theme.primary
        default: return Theme.foreground
        }
    }

    implicitHeight: isLink ? Math.max(20, contentItem.implicitHeight) : (size === "small" ? 32 : size === "large" ? 40 : 36)
    implicitWidth: size === "icon" ? implicitHeight
                                   : Math.max(isLink ? 0 : implicitHeight, implicitContentWidth + leftPadding + rightPadding)
    padding: 0
    leftPadding: isLink || size === "icon" ? 0 : (size === "small" ? 12 : 16)
    rightPadding: leftPadding
    font.family: Theme.font.family
    font.pixelSize: size === "small" ? 13 : 14
    font.weight: Font.Medium
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.5

    Accessible.role: checkable ? Accessible.Button : Accessible.Button
    Accessible.name: text !== "" ? text : toolTipText
    Accessible.description: text !== "" && toolTipText !== text ? toolTipText : ""
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: control.clicked()
    // Space presses a button on its own; Enter does the same, as users of other programs expect.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    PlainToolTip { text: control.toolTipText; shown: control.hovered }

    contentItem: Item {
        id: content
        readonly property bool hasIcon: control.iconName !== "" || control.busy
        // Worked out from the properties, not from `label.visible`: that one reads false while any
        // ancestor is hidden, so a button created inside a hidden row would measure itself
        // without its text, and a layout that sized it then keeps the icon-only width.
        readonly property bool hasLabel: control.text !== "" && control.size !== "icon"
        readonly property real iconWidth: control.size === "icon" ? 18 : control.iconSize
        readonly property real gap: control.size === "small" ? 6 : 8
        readonly property real iconPart: hasIcon ? iconWidth + (hasLabel ? gap : 0) : 0
        implicitWidth: iconPart + (hasLabel ? label.implicitWidth : 0)
        implicitHeight: Math.max(hasIcon ? iconWidth : 0, hasLabel ? label.implicitHeight : 0)

        Row {
            id: row
            spacing: content.gap
            x: control.textAlignment === Qt.AlignLeft ? 0 : Math.max(0, Math.round((content.width - width) / 2))
            anchors.verticalCenter: parent.verticalCenter

            // Made only while busy: most buttons never are.
            Loader {
                active: control.busy
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: BusySpinner {
                    size: content.iconWidth
                    color: label.color
                }
            }
            Icon {
                visible: control.iconName !== "" && !control.busy
                name: control.iconName
                width: content.iconWidth
                height: width
                color: label.color
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                textFormat: Text.PlainText
                visible: content.hasLabel
                text: control.text
                font.family: control.font.family
                font.pixelSize: control.font.pixelSize
                font.weight: control.font.weight
                font.underline: control.isLink && control.hovered
                color: control.textColor
                elide: Text.ElideRight
                width: Math.max(0, Math.min(implicitWidth, content.width - content.iconPart))
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        radius: 6
        visible: !control.isLink || control.showFocusRing
        color: {
            const pressedOrOn = control.down || control.checked
            switch (control.variant) {
            case "primary":
                return control.down ? Qt.darker(Theme.primary, 1.15)
                     : control.hovered ? Qt.darker(Theme.primary, Theme.dark ? 0.9 : 1.08) : Theme.primary
            case "destructive":
                return control.down ? Qt.darker(Theme.destructive, 1.15)
                     : control.hovered ? Qt.darker(Theme.destructive, 1.08) : Theme.destructive
            case "outline":
                return pressedOrOn ? Theme.secondary : control.hovered ? Theme.accent : Theme.background
            case "secondary":
                return pressedOrOn || control.hovered ? Theme.accent : Theme.secondary
            case "plain":
                return pressedOrOn ? Theme.secondary : control.hovered ? Theme.accent : "transparent"
            default:
                return "transparent"
            }
        }
        border.width: control.showFocusRing ? 1 : (control.variant === "outline" ? 1 : 0)
        border.color: control.showFocusRing ? Theme.focusRing : Theme.input
    }
}
