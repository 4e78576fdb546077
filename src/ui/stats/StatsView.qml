import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Stats

// The stats view of the selected board: header, the repository notice, four tiles, the charts and
// label bars, the item types and the highlights. Everything shown comes from `viewModel`.
Rectangle {
    id: view
    objectName: "statsView"

    property StatsViewModel viewModel: null
    property bool phone: Platform.phone
    readonly property int state_: viewModel ? viewModel.viewState : StatsViewModel.Empty

    color: Theme.background
    Accessible.role: Accessible.Pane
    Accessible.name: viewModel ? viewModel.headerText : ""

    RowLayout {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: view.phone ? 16 : 24
        spacing: 12

        Heading {
            text: view.viewModel ? view.viewModel.headerText : ""
            level: 2
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            Layout.fillWidth: true
        }
        RefreshButton {
            id: refreshButton
            toolTipText: qsTr("Refresh stats")
            spinning: view.state_ === StatsViewModel.Loading
            enabled: view.state_ !== StatsViewModel.Loading
            onClicked: view.viewModel.refresh()
        }
    }

    BusySpinner {
        anchors.centerIn: parent
        size: 32
        visible: view.state_ === StatsViewModel.Loading
    }

    BodyText {
        anchors.centerIn: parent
        visible: view.state_ === StatsViewModel.Empty
        text: qsTr("No data available")
        muted: true
    }

    Flickable {
        id: flick
        visible: view.state_ === StatsViewModel.Ready
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: content.implicitHeight + (view.phone ? 16 : 24)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        C.ScrollBar.vertical: ThinScrollBar {}

        ColumnLayout {
            id: content
            x: view.phone ? 16 : 24
            width: flick.width - 2 * x
            spacing: 16

            RepoScopeNotice {
                visible: view.viewModel && view.viewModel.repoNoticeVisible
                viewModel: view.viewModel
                Layout.fillWidth: true
            }

            GridLayout {
                columns: view.phone ? 2 : 4
                columnSpacing: 12
                rowSpacing: 12
                Layout.fillWidth: true

                StatTile {
                    label: qsTr("Total items")
                    value: view.viewModel ? view.viewModel.total : 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                }
                StatTile {
                    label: qsTr("Open issues")
                    value: view.viewModel ? view.viewModel.openIssues : 0
                    accent: "#22c55e"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                }
                StatTile {
                    label: qsTr("Done")
                    value: view.viewModel ? view.viewModel.doneCount : 0
                    note: qsTr("items in done column")
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                }
                StatTile {
                    label: qsTr("Done %")
                    value: (view.viewModel ? view.viewModel.donePercent : 0) + "%"
                    note: qsTr("of all items")
                    accent: view.viewModel ? view.viewModel.donePercentAccent : ""
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                }
            }

            GridLayout {
                columns: view.phone ? 1 : 2
                columnSpacing: 16
                rowSpacing: 16
                Layout.fillWidth: true

                ChartsPanel {
                    viewModel: view.viewModel
                    phone: view.phone
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                }
                TopLabelsPanel {
                    viewModel: view.viewModel
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                }
                ItemTypesPanel {
                    viewModel: view.viewModel
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                }
                HighlightsPanel {
                    viewModel: view.viewModel
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                }
            }
        }
    }
}
