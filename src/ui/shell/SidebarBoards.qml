import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Onboarding
import Quorvel.Shell

// The Boards section: disclosure, filter, the board entries and what stands in for them.
ColumnLayout {
    id: section
    objectName: "boardsSection"
    required property AppContext app
    readonly property SidebarModel model: app.sidebar
    spacing: 4
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Boards")

    DisclosureHeader {
        objectName: "boardsDisclosure"
        text: qsTr("Boards")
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
            placeholderText: qsTr("Filter")
            accessibleName: qsTr("Filter boards")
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
            SidebarBoardRow {
                Layout.fillWidth: true
                online: section.model.online
                onActivated: section.model.chooseBoard(projectId)
                onStepUp: section.focusEntry(index - 1)
                onStepDown: section.focusEntry(index + 1)
            }
        }
    }

    // Organisations that refuse the token: one line each, under the boards that could be read.
    Repeater {
        model: section.model.refusedOwners
        RefusedOwnerLine {
            required property refusedOwner modelData
            login: modelData.login
            reason: modelData.reason
            fixUrl: modelData.fixUrl
            links: section.model.boardAddress
            compact: true
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.topMargin: 6
        }
    }

    Loader {
        active: section.model.boardAddress !== null && section.model.boardsOpen
        visible: active
        Layout.fillWidth: true
        Layout.topMargin: 6
        sourceComponent: BoardAddressField {
            model: section.model.boardAddress
            compact: true
        }
    }

    // Moves focus to an entry, stopping at the ends.
    function focusEntry(index) {
        if (index < 0 || index >= entries.count)
            return
        (entries.itemAt(index) as SidebarBoardRow).focusBoard()
    }
}
