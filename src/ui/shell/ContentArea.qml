import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Shell

// The right side of the main window: the demo banner, then the open board's view (the board, its
// stats, ...), or what to do without one.
ColumnLayout {
    id: area
    required property AppContext app
    signal leaveDemoRequested()
    spacing: 0

    readonly property SelectionState selection: app.selection
    readonly property bool hasBoard: selection.selectedProjectId !== ""
    readonly property bool online: app.connectivity ? app.connectivity.online : true
    // The view of the open board the "View" group chose, from the views other parts of the program
    // provide: a document and the view-model it takes. Reading `all` looks again when the list
    // changes.
    readonly property ContentView shownView: app.views.all.length > 0 ? app.views.find(selection.activeView) : null
    readonly property string viewUrl: shownView ? shownView.url : ""

    // The demo's strip and the no-board screen are made only while shown: most starts show a
    // board, and pay nothing for them.
    Loader {
        active: area.app.shell.demoMode
        visible: active
        Layout.fillWidth: true
        sourceComponent: DemoBanner {
            onConnectRequested: area.app.shell.tokenScreenOpen = true
            onExitRequested: area.leaveDemoRequested()
        }
    }

    // The slot the open board's views are loaded into.
    Loader {
        id: contentArea
        objectName: "contentArea"
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: area.hasBoard && area.viewUrl !== ""
        visible: active
        property string viewUrl: area.viewUrl
        property ContentView view: area.shownView
        // The document shown and the entry it came from; the change of `viewUrl` at creation and
        // the completion both ask for it, and setting the same source again would make the whole
        // view twice. An entry put in place of another with the same document is loaded afresh,
        // with its own view-model.
        property string loadedUrl: ""
        property ContentView loadedView: null
        onViewUrlChanged: load()
        onViewChanged: load()
        Component.onCompleted: load()
        // A view that cannot be loaded or made stands behind the error boundary instead of
        // leaving the area empty.
        onStatusChanged: if (status === Loader.Error) area.app.shell.reportLoadFailure(source)
        // Reads the entry itself, not the two properties above: either may be told of a switch
        // first, and a document must never get another view's view-model.
        function load() {
            const shown = area.shownView
            if (!shown || shown.url === "" || (shown.url === loadedUrl && shown === loadedView))
                return
            loadedUrl = shown.url
            loadedView = shown
            setSource(shown.url, { viewModel: shown.viewModel })
        }
    }

    // Until a view is plugged in for the open board, name the board.
    Item {
        objectName: "boardPlaceholder"
        visible: area.hasBoard && area.viewUrl === ""
        Layout.fillWidth: true
        Layout.fillHeight: true
        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(480, parent.width - 48)
            spacing: 8
            Icon {
                name: area.shownView ? area.shownView.iconName : "kanban"
                color: Theme.mutedForeground
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                Layout.alignment: Qt.AlignHCenter
            }
            Heading {
                objectName: "selectedBoardTitle"
                level: 2
                text: area.selection.selectedProject ? area.selection.selectedProject.title : ""
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            BodyText {
                muted: true
                text: area.shownView ? area.shownView.name : qsTr("Board")
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
        }
    }

    Loader {
        active: !area.hasBoard
        visible: active
        Layout.fillWidth: true
        Layout.fillHeight: true
        sourceComponent: EmptyState {
            offline: !area.online && !area.app.sidebar.boardsLoaded
            onTryAgain: if (area.app.connectivity) area.app.connectivity.checkNow()
        }
    }
}
