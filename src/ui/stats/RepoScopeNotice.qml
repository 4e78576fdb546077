import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Stats

// The board view's hidden-items notice, with a way to count every repository ("Show all") or only
// the board's own again ("Only <repo>").
Rectangle {
    id: notice

    property StatsViewModel viewModel: null
    readonly property bool showingAll: viewModel ? viewModel.showAllRepos : false

    implicitHeight: row.implicitHeight + 16
    radius: 6
    color: Theme.muted
    Accessible.role: Accessible.StaticText
    Accessible.name: message.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        Icon {
            name: "eye"
            color: Theme.mutedForeground
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
        }
        BodyText {
            id: message
            small: true
            muted: true
            text: notice.showingAll
                  ? qsTr("Showing items from all repos on this board")
                  : notice.viewModel ? notice.viewModel.hiddenText
                                       + (notice.viewModel.hiddenBreakdown !== ""
                                          ? "  " + notice.viewModel.hiddenBreakdown : "") : ""
            Layout.fillWidth: true

            HoverHandler { id: hover }
            PlainToolTip {
                text: notice.viewModel ? notice.viewModel.hiddenToolTip : ""
                shown: !notice.showingAll && hover.hovered
            }
        }
        AppButton {
            objectName: "repoScopeButton"
            variant: "outline"
            size: "small"
            text: notice.showingAll ? qsTr("Only %1").arg(notice.viewModel ? notice.viewModel.homeRepoName : "") : qsTr("Show all")
            onClicked: notice.viewModel.requestShowAllRepos(!notice.showingAll)
        }
    }
}
