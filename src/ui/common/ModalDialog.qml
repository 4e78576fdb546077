import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Common

// Every dialog of the interface: a dimmed overlay, a centred panel with a "Close" button in its
// corner, Escape to close, focus kept inside while open, and a 200 ms fade and zoom.
// Put the body in the default property and the buttons in `footer`.
T.Popup {
    id: dialog

    property string title: ""
    property string description: ""
    property real maxWidth: 512
    // While false (a busy confirmation) neither Escape nor the close button closes the dialog.
    property bool closable: true
    default property alias content: body.data
    property alias footer: footerRow.data
    property Item initialFocusItem: null

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: closable ? T.Popup.CloseOnEscape : T.Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(maxWidth, (parent ? parent.width : maxWidth) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - 32)
    padding: 24
    topPadding: 24
    implicitHeight: topPadding + bottomPadding + column.implicitHeight

    // A request from the close button or a screen; refused while the dialog is not closable.
    function requestClose() {
        if (closable)
            close()
    }

    onOpened: {
        if (initialFocusItem)
            initialFocusItem.forceActiveFocus(Qt.TabFocusReason)
        else
            contentItem.forceActiveFocus()
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.8)
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.animationMs; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: Theme.animationMs; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Theme.animationMs; easing.type: Easing.InCubic }
        NumberAnimation { property: "scale"; from: 1; to: 0.95; duration: Theme.animationMs; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        color: Theme.card
        radius: 10
        border.color: Theme.border
        border.width: 1
    }

    contentItem: FocusScope {
        id: scope
        implicitHeight: column.implicitHeight
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Accessible.description: dialog.description

        Flickable {
            id: flick
            anchors.fill: parent
            contentHeight: column.implicitHeight
            contentWidth: width
            clip: contentHeight > height
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            // The scrollbar stands in the dialog's right padding, so it never covers text or
            // box edges and the content keeps its width whether it scrolls or not.
            T.ScrollBar.vertical: ThinScrollBar {
                parent: scope
                x: flick.width + (dialog.rightPadding - width) / 2
                y: flick.y
                height: flick.height
            }

            ColumnLayout {
                id: column
                width: flick.width
                spacing: 16

                ColumnLayout {
                    id: header
                    Layout.fillWidth: true
                    Layout.rightMargin: 28
                    spacing: 6
                    visible: dialog.title !== "" || dialog.description !== ""
                    readonly property bool centred: Platform.windowWidth < 640

                    Heading {
                        level: 2
                        text: dialog.title
                        visible: text !== ""
                        Layout.fillWidth: true
                        horizontalAlignment: header.centred ? Text.AlignHCenter : Text.AlignLeft
                    }
                    BodyText {
                        text: dialog.description
                        visible: text !== ""
                        muted: true
                        Layout.fillWidth: true
                        horizontalAlignment: header.centred ? Text.AlignHCenter : Text.AlignLeft
                    }
                }

                ColumnLayout {
                    id: body
                    Layout.fillWidth: true
                    spacing: 12
                    visible: children.length > 0
                }

                Flow {
                    id: footerRow
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignRight
                    layoutDirection: Qt.RightToLeft
                    spacing: 8
                    visible: children.length > 0
                }
            }
        }

        AppButton {
            id: closeButton
            objectName: "dialogCloseButton"
            variant: "plain"
            size: "icon"
            iconName: "x"
            toolTipText: qsTr("Close")
            Accessible.name: qsTr("Close")
            enabled: dialog.closable
            implicitHeight: 28
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: -12
            anchors.rightMargin: -12
            onClicked: dialog.requestClose()
        }
    }
}
