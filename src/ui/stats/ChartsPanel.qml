import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Stats

// "By Status" and "By Priority": side by side when the panel is at least 34 rem wide, else one
// above the other with a rule between them.
StatsPanel {
    id: panel

    property StatsViewModel viewModel: null
    property bool phone: false
    readonly property bool sideBySide: width >= 34 * 16

    GridLayout {
        columns: panel.sideBySide ? 3 : 1
        columnSpacing: 24
        rowSpacing: 16
        Layout.fillWidth: true

        ChartWithLegend {
            title: qsTr("By Status")
            model: panel.viewModel ? panel.viewModel.statusSlices : null
            total: panel.viewModel ? panel.viewModel.total : 0
            chartSize: panel.phone ? 112 : 128
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
        }
        Divider {
            Layout.fillWidth: !panel.sideBySide
            Layout.fillHeight: panel.sideBySide
            Layout.preferredWidth: 1
            Layout.preferredHeight: 1
        }
        ChartWithLegend {
            title: qsTr("By Priority")
            model: panel.viewModel ? panel.viewModel.prioritySlices : null
            total: panel.viewModel ? panel.viewModel.total : 0
            chartSize: panel.phone ? 112 : 128
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
        }
    }
}
