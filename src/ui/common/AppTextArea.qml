import QtQuick
import QtQuick.Controls as C
import Quorvel.Common

// A text box of several lines, named for screen readers by `accessibleName` (its placeholder unless
// given). Tab and Shift+Tab leave it as they leave a one-line field: a tab typed into it would hold
// a keyboard user in the box, and a box that saves on leaving could then never be saved.
C.TextArea {
    id: area

    property string accessibleName: placeholderText

    wrapMode: TextEdit.Wrap
    color: Theme.foreground
    placeholderTextColor: Theme.mutedForeground
    selectionColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
    selectedTextColor: Theme.foreground
    font.family: Theme.font.family
    font.pixelSize: Platform.touch ? 16 : 14
    selectByMouse: true

    Accessible.role: Accessible.EditableText
    Accessible.name: accessibleName
    Accessible.multiLine: true

    Keys.onTabPressed: event => {
        const next = area.nextItemInFocusChain(true)
        if (next && next !== area)
            next.forceActiveFocus(Qt.TabFocusReason)
        event.accepted = true
    }
    Keys.onBacktabPressed: event => {
        const previous = area.nextItemInFocusChain(false)
        if (previous && previous !== area)
            previous.forceActiveFocus(Qt.BacktabFocusReason)
        event.accepted = true
    }

    background: Rectangle {
        radius: 6
        color: Theme.background
        border.width: 1
        border.color: area.activeFocus ? Theme.focusRing : Theme.input
    }
}
