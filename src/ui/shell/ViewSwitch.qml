import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Shell

// The group "View": a button for each view of an open board ("Board", "Stats"), the active one
// pressed. In the sidebar's rail, icons only, one above the other.
GridLayout {
    id: group
    required property SelectionState selection
    required property ContentViews views
    property bool iconsOnly: false
    // How its buttons' object names begin: "view" + key + "Button", "railViewStatsButton" in the rail.
    property string namePrefix: "view"
    flow: iconsOnly ? GridLayout.TopToBottom : GridLayout.LeftToRight
    // As tall as its buttons: a layout in a layout would take the spare height.
    Layout.fillHeight: false
    rowSpacing: 4
    columnSpacing: 4
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("View")

    Repeater {
        model: group.views.all
        AppButton {
            id: button
            required property ContentView modelData
            readonly property bool active: group.selection.activeView === modelData.view
            objectName: group.namePrefix + modelData.key + "Button"
            Layout.fillWidth: !group.iconsOnly
            Layout.alignment: Qt.AlignHCenter
            variant: "plain"
            size: group.iconsOnly ? "icon" : "small"
            implicitHeight: 32
            iconName: modelData.iconName
            text: group.iconsOnly ? "" : modelData.name
            toolTipText: modelData.name
            Accessible.name: modelData.name
            checkable: true
            checked: active
            onClicked: {
                group.selection.setActiveView(modelData.view)
                // A click on the pressed one toggles it off; the selection says what is shown.
                checked = Qt.binding(() => button.active)
            }
        }
    }
}
