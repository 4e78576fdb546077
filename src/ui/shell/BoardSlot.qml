import QtQuick
import Quorvel.Board
import Quorvel.Shell

// The board view in the content area, handed the program's objects it works with.
BoardView {
    id: slot
    required property AppContext app
    model: app.board
    links: app.links
    cardPanel: app.cardPanel
    cardPanelUrl: app.cardPanelUrl
    onPanelLoadFailed: source => slot.app.shell.reportLoadFailure(source)
}
