import QtQuick
import Quorvel.Support
import Quorvel.Shell

// The support dialog, handed the program's objects it works with. Loaded by address when first
// asked for, so a start never compiles it.
SupportDialog {
    required property AppContext app
    objectName: "supportDialog"
    viewModel: app.support
}
