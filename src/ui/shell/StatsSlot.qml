import QtQuick
import Quorvel.Common
import Quorvel.Stats
import Quorvel.Shell

// The stats view in the content area, fed by the interface's stats model.
Item {
    id: slot
    objectName: "statsSlot"
    required property AppContext app

    StatsView {
        anchors.fill: parent
        viewModel: slot.app.stats
        phone: Platform.phone
    }
}
