import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Shell

// The Boards section: disclosure, filter, the board entries and what stands in for them.
ColumnLayout {
    id: section
    objectName: "boardsSection"
    required property AppContext app
    readonly property SidebarModel model: app.sidebar
    spacing: 4
    Accessible.role: Accessible.Grouping
    Accessible.name: "Boards"

    DisclosureHeader {
        objectName: "boardsDisclosure"
        text: "Boards"
        Layout.fillWidth: true
        open: section.model.boardsOpen
        enabled: section.model.boardsToggleEnabled
        countText: section.model.boardCount >= 0 ? String(section.model.boardCount) : ""
        onClicked: section.model.toggleBoardsOpen()
    }

    // Only past eight boards, so most sidebars never make it.
    Loader {
        active: section.model.showFilter
        visible: active
        Layout.fillWidth: true
        sourceComponent: AppTextField {
            objectName: "boardFilter"
            implicitHeight: 32
            iconName: "search"
            placeholderText: "Filter"
            accessibleName: "Filter boards"
            text: section.model.filterText
            onTextEdited: section.model.filterText = text
            Keys.onEscapePressed: (event) => {
                if (text !== "") {
                    section.model.filterText = ""
                    event.accepted = true
                } else {
                    event.accepted = false
                }
            }
            Keys.onDownPressed: section.focusEntry(0)
        }
    }

    Repeater {
        model: section.model.showPlaceholders ? 5 : 0
        Skeleton {
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            Layout.topMargin: 2
        }
    }

    BodyText {
        objectName: "boardsMessage"
        visible: text !== ""
        text: section.model.boardsMessage
        small: true
        muted: true
        leftPadding: 8
        topPadding: 4
        Layout.fillWidth: true
    }

    ColumnLayout {
        objectName: "boardEntries"
        Layout.fillWidth: true
        spacing: 2
        Repeater {
            id: entries
            model: section.model.boards
            BoardEntry {
                required property int index
                Layout.fillWidth: true
                online: section.model.online
                onActivated: section.model.chooseBoard(projectId)
                Keys.onUpPressed: section.focusEntry(index - 1)
                Keys.onDownPressed: section.focusEntry(index + 1)
            }
        }
    }

    // Moves focus to an entry, stopping at the ends.
    function focusEntry(index) {
        if (index < 0 || index >= entries.count)
            return
        entries.itemAt(index).forceActiveFocus(Qt.TabFocusReason)
    }
}
