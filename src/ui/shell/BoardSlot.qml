import QtQuick
import Quorvel.Board
import Quorvel.Shell

// The board view in the content area. It works with several of the program's objects, so its
// entry among the views hands it the whole context as its view-model.
BoardView {
    id: slot
    required property AppContext viewModel
    model: viewModel.board
    links: viewModel.links
    cardPanel: viewModel.cardPanel
    cardPanelUrl: viewModel.cardPanelUrl
    onPanelLoadFailed: source => slot.viewModel.shell.reportLoadFailure(source)
}
