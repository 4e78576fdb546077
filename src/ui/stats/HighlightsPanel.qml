import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Stats

// The critical and the blocked cards, each group only when it has cards.
StatsPanel {
    id: panel

    property StatsViewModel viewModel: null
    readonly property int critical: viewModel ? viewModel.criticalCount : 0
    readonly property int blocked: viewModel ? viewModel.blockedCount : 0

    title: qsTr("Highlights")

    BodyText {
        visible: panel.critical === 0 && panel.blocked === 0
        text: qsTr("No critical or blocked items")
        muted: true
        Layout.fillWidth: true
    }
    HighlightGroup {
        visible: panel.critical > 0
        title: qsTr("Critical / Urgent")
        tone: "#ef4444"
        count: panel.critical
        items: panel.viewModel ? panel.viewModel.criticalItems : null
        moreText: panel.viewModel ? panel.viewModel.criticalMoreText : ""
        Layout.fillWidth: true
    }
    HighlightGroup {
        visible: panel.blocked > 0
        title: qsTr("Blocked")
        tone: "#f97316"
        count: panel.blocked
        items: panel.viewModel ? panel.viewModel.blockedItems : null
        moreText: panel.viewModel ? panel.viewModel.blockedMoreText : ""
        Layout.fillWidth: true
    }
}
