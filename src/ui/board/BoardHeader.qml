import QtQuick
import QtQuick.Controls as C
import QtQuick.Templates as T
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Board

// The board's header: title and repository; search with its match count; the repo scope switch;
// the save state; "Updated <age>"; the refresh button.
Rectangle {
    id: header
    required property BoardViewModel model
    function focusSearch() {
        const field = Platform.phone ? phoneSearch.item as SearchField : search
        if (!field)
            return
        field.forceActiveFocus()
        field.selectAll()
    }
    component SearchField: AppTextField {
        id: field
        required property BoardViewModel board
        objectName: "searchField"
        iconName: "search"
        placeholderText: qsTr("Search cards")
        accessibleName: qsTr("Search cards by title, #number, label or repo")
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        text: field.board.searchText
        onTextEdited: {
            field.board.searchText = text
            field.board.search.complete(text, cursorPosition)
        }
        onCursorPositionChanged: if (activeFocus && completion.visible) field.board.search.complete(text, cursorPosition)
        onActiveFocusChanged: if (!activeFocus) field.board.search.dismiss()
        // The completion under the cursor, by keyboard: Down and Up choose, Enter or Tab take it.
        property int chosen: 0
        function takeChosen() {
            const cursor = field.board.search.take(field.chosen)
            if (field.text !== field.board.searchText) field.text = field.board.searchText
            field.cursorPosition = cursor
            field.chosen = 0
        }
        Keys.onPressed: event => {
            if (!completion.visible) return
            const n = field.board.search.suggestions.length
            switch (event.key) {
            case Qt.Key_Down: field.chosen = (field.chosen + 1) % n; break
            case Qt.Key_Up: field.chosen = (field.chosen + n - 1) % n; break
            case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Tab: field.takeChosen(); break
            default: return
            }
            event.accepted = true
        }
        PlainToolTip {
            text: qsTr("Search by title, #number, label or repo (Ctrl+F)")
            shown: field.hovered && field.text === ""
            delay: 600
        }
        Keys.onEscapePressed: event => {
            if (completion.visible) field.board.search.dismiss()
            else if (text !== "") { field.board.searchText = ""; text = "" }
            else focus = false
        }
        AppButton {
            objectName: "clearSearch"
            visible: field.text !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            variant: "ghost"; size: "icon"; iconName: "x"
            toolTipText: qsTr("Clear search (Esc)")
            Accessible.name: qsTr("Clear search")
            onClicked: { field.board.searchText = ""; field.forceActiveFocus() }
        }
        T.Popup {
            id: completion
            // The field keeps the keyboard: the list only shows what Down, Up and Enter choose.
            visible: field.activeFocus && field.board.search.suggestions.length > 0
            onVisibleChanged: field.chosen = 0
            focus: false
            closePolicy: T.Popup.NoAutoClose
            y: field.height + 4
            width: Math.max(field.width, 220)
            padding: 4
            implicitHeight: list.contentHeight + 8
            background: Rectangle {
                radius: 6
                color: Theme.card
                border.width: 1
                border.color: Theme.border
            }
            contentItem: ListView {
                id: list
                objectName: "searchCompletion"
                interactive: false
                implicitHeight: contentHeight
                model: field.board.search.suggestions
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Search completions")
                delegate: Rectangle {
                    id: option
                    required property string modelData
                    required property int index
                    readonly property bool current: index === field.chosen
                    objectName: "completion_" + modelData
                    width: ListView.view.width
                    height: 28
                    radius: 4
                    color: current ? Theme.accent : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData
                    Accessible.selected: current
                    Accessible.onPressAction: { field.chosen = option.index; field.takeChosen() }
                    Text {
                        textFormat: Text.PlainText
                        text: option.modelData
                        anchors.verticalCenter: parent.verticalCenter
                        x: 8
                        width: parent.width - 16
                        elide: Text.ElideRight
                        font.family: Theme.font.family
                        font.pixelSize: 13
                        color: Theme.foreground
                    }
                    TapHandler { onTapped: { field.chosen = option.index; field.takeChosen() } }
                }
            }
        }
    }

    implicitHeight: rows.implicitHeight + 24
    color: Theme.background

    // The age text moves on once a minute, not continuously.
    property int minuteTick: 0
    Timer { interval: 60000; repeat: true; running: true; onTriggered: header.minuteTick++ }

    Divider { anchors.bottom: parent.bottom; width: parent.width }

    ColumnLayout {
        id: rows
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 8

        RowLayout {
            id: row
            spacing: 12
            Layout.fillWidth: true

            // In a narrow window the title keeps a readable width and elides; the search field gives
            // up width before it does. Touch layouts under 768 px show the board's title elsewhere.
            ColumnLayout {
                visible: !Platform.narrow
                spacing: 0
                Layout.fillWidth: true
                Layout.minimumWidth: 110
                Heading { level: 3; text: header.model.header.boardTitle; elide: Text.ElideRight; wrapMode: Text.NoWrap; Layout.fillWidth: true }
                BodyText { visible: text !== ""; text: header.model.header.homeRepo; muted: true; font.pixelSize: 12; elide: Text.ElideRight; wrapMode: Text.NoWrap; maximumLineCount: 1; Layout.fillWidth: true }
            }
            // On phones the search takes a row of its own under the other controls.
            Item { visible: Platform.phone; Layout.fillWidth: true }
            SearchField {
                id: search
                board: header.model
                visible: !Platform.phone
                Layout.preferredWidth: 120
                // Below this the placeholder reads only "…"; the age text gives up its width first.
                Layout.minimumWidth: 150
                // With the title hidden (narrow touch layouts) the search takes the room it leaves.
                Layout.maximumWidth: Platform.narrow ? Infinity : 240
                Layout.fillWidth: true
            }
            Text {
                textFormat: Text.PlainText
                objectName: "matchCount"
                text: header.model.header.matchCountText
                visible: text !== ""
                font.pixelSize: 12
                color: Theme.mutedForeground
            }
            // Two radio buttons: only the chosen one stands in the Tab order; the arrows flip the
            // choice, Home and End pick the first and last, and focus goes with the choice.
            Row {
                id: scope
                objectName: "repoScope"
                visible: header.model.header.hasHomeRepo
                spacing: 0
                Accessible.role: Accessible.Grouping
                Accessible.name: qsTr("Items shown (selected repo %1)").arg(header.model.header.homeRepo.split("/").pop())
                // Focus moves first: the option left behind then leaves the Tab order unfocused.
                function choose(all) {
                    const option = options.itemAt(all ? 1 : 0)
                    if (option) option.forceActiveFocus(Qt.TabFocusReason)
                    header.model.setShowAllRepos(all)
                }
                // Qt's button controls put back their own accessible role once made, so the
                // options are radio buttons from the start, drawn as the header's small buttons.
                Repeater {
                    id: options
                    model: [false, true]
                    T.RadioButton {
                        id: option
                        required property bool modelData
                        objectName: modelData ? "scopeAllRepos" : "scopeThisRepo"
                        readonly property string toolTipText: modelData ? qsTr("Items from every repo on this board") : qsTr("Only items from %1").arg(header.model.header.homeRepo)
                        text: modelData ? qsTr("All repos %1").arg(header.model.header.allReposCount) : qsTr("This repo %1").arg(header.model.header.thisRepoCount)
                        checked: header.model.header.showAllRepos === modelData
                        autoExclusive: false
                        hoverEnabled: true
                        focusPolicy: checked ? Qt.StrongFocus : Qt.ClickFocus
                        implicitHeight: 32
                        implicitWidth: label.implicitWidth + 24
                        font.family: Theme.font.family
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        Accessible.name: text
                        Accessible.description: toolTipText
                        Accessible.checkable: true
                        Accessible.checked: checked
                        Accessible.onPressAction: scope.choose(modelData)
                        Accessible.onToggleAction: scope.choose(modelData)
                        // The model decides; the button only shows what it says.
                        onClicked: {
                            checked = Qt.binding(() => header.model.header.showAllRepos === option.modelData)
                            scope.choose(modelData)
                        }
                        Keys.onPressed: event => {
                            switch (event.key) {
                            case Qt.Key_Left: case Qt.Key_Right: case Qt.Key_Up: case Qt.Key_Down:
                                scope.choose(!header.model.header.showAllRepos); break
                            case Qt.Key_Home: scope.choose(false); break
                            case Qt.Key_End: scope.choose(true); break
                            case Qt.Key_Return: case Qt.Key_Enter: scope.choose(modelData); break
                            default: return
                            }
                            event.accepted = true
                        }
                        C.ToolTip.visible: hovered
                        C.ToolTip.text: toolTipText
                        C.ToolTip.delay: 500
                        indicator: null
                        contentItem: Text {
                            id: label
                            text: option.text
                            textFormat: Text.PlainText
                            font: option.font
                            color: Theme.foreground
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            radius: 6
                            color: option.checked || option.hovered ? (option.checked && !option.hovered ? Theme.secondary : Theme.accent) : "transparent"
                            border.width: option.visualFocus ? 1 : 0
                            border.color: Theme.focusRing
                        }
                    }
                }
            }
            Row {
                visible: header.model.drag.saving
                spacing: 6
                BusySpinner { size: 14; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: qsTr("Saving…"); font.pixelSize: 12; color: Theme.mutedForeground }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "rateLimitLine"
                visible: text !== ""
                text: header.model.header.rateLimitText
                font.pixelSize: 12
                color: Theme.mutedForeground
                // Like the age text, it gives up its width before the search field and the buttons.
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.preferredWidth: implicitWidth
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 0
                PlainToolTip { text: parent.text; shown: rateHover.hovered }
                HoverHandler { id: rateHover }
            }
            Text {
                textFormat: Text.PlainText
                visible: header.model.drag.moveFailed
                text: qsTr("Update failed — card moved back")
                font.pixelSize: 12
                color: Theme.destructive
            }
            Text {
                textFormat: Text.PlainText
                objectName: "updatedText"
                visible: !Platform.touch && header.model.header.itemsUpdatedAt > 0
                elide: Text.ElideRight
                // Gives up its width before the search field and the title do.
                Layout.fillWidth: true
                Layout.preferredWidth: implicitWidth
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 0
                text: { header.minuteTick; return qsTr("Updated %1").arg(Format.ageText(new Date(header.model.header.itemsUpdatedAt))) }
                font.pixelSize: 12
                color: Theme.mutedForeground
                PlainToolTip {
                    text: qsTr("Last loaded from GitHub at %1").arg(Format.clockTime(new Date(header.model.header.itemsUpdatedAt)))
                    shown: updHover.hovered
                }
                HoverHandler { id: updHover }
            }
            AppButton {
                objectName: "refreshButton"
                variant: "ghost"; size: "icon"; iconName: "refresh"
                Accessible.name: qsTr("Refresh board")
                toolTipText: !header.model.header.online ? qsTr("Offline — check the connection again")
                           : header.model.header.fetching && !header.model.refreshing ? qsTr("Checking GitHub for changes…") : qsTr("Refresh board")
                enabled: !header.model.refreshing
                busy: header.model.refreshing
                opacity: header.model.header.fetching && !header.model.refreshing ? 0.5 : 1
                onClicked: header.model.refresh()
            }
        }
        // What the search could not read is left out of the filter, and said here.
        Text {
            objectName: "searchNotUnderstood"
            visible: text !== ""
            text: header.model.search.notUnderstood
            textFormat: Text.PlainText
            Layout.leftMargin: Platform.phone ? 0 : search.x
            Layout.fillWidth: true
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Theme.destructive
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        // Made only on phones: a desktop start pays nothing for it.
        Loader {
            id: phoneSearch
            active: Platform.phone
            visible: active
            Layout.fillWidth: true
            sourceComponent: SearchField { board: header.model }
        }
    }
}
