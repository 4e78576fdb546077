import QtQuick
import QtQuick.Templates as T
import Quorvel.Common

// The interface's one tooltip, declared inside the item it explains:
//     PlainToolTip { text: card.title; shown: hover.hovered }
// Its text is drawn as plain text. Tooltips carry card titles, label, lane, board and repository
// names and GitHub's messages, and the controls' own shared tooltip guesses rich text: a title
// "<h1>Wide</h1>" would show as a heading. The popup is made only while shown, so the many cards
// and labels that carry a tooltip pay for an empty Loader until one is pointed at.
Loader {
    id: tip

    property string text: ""
    property bool shown: false
    property int delay: 500
    // Long texts (a title of a few hundred characters) wrap instead of crossing the window.
    property real maxWidth: 360

    objectName: "plainToolTip"
    active: shown && text !== ""
    // Never part of a layout nor of what its item shows: the popup goes to the window's overlay.
    visible: false

    sourceComponent: T.ToolTip {
        id: popup
        objectName: "plainToolTipPopup"
        parent: tip.parent
        x: parent ? (parent.width - width) / 2 : 0
        y: -height - 3
        width: Math.min(implicitWidth, tip.maxWidth)
        implicitWidth: label.implicitWidth + leftPadding + rightPadding
        implicitHeight: label.implicitHeight + topPadding + bottomPadding
        margins: 6
        padding: 6
        delay: tip.delay
        text: tip.text
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

        contentItem: Text {
            id: label
            objectName: "plainToolTipText"
            text: popup.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: popup.font
            color: Theme.background
        }
        background: Rectangle {
            radius: 4
            color: Theme.foreground
        }

        // Made visible once the delay is set, so that the delay applies.
        Component.onCompleted: visible = true
    }
}
