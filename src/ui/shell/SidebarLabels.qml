import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Shell

// The Labels section: the repository's labels as toggle chips filtering the board.
ColumnLayout {
    id: section
    objectName: "labelsSection"
    required property AppContext app
    readonly property SidebarModel model: app.sidebar
    visible: model.labelsVisible
    spacing: 6
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Labels")

    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        DisclosureHeader {
            objectName: "labelsDisclosure"
            text: qsTr("Labels")
            Layout.fillWidth: true
            open: section.model.labelsExpanded
            countText: section.model.activeLabelCount > 0 ? String(section.model.activeLabelCount)
                     : section.model.labelsLoaded ? String(section.model.repoLabelCount) : ""
            countSpoken: section.model.activeLabelCount > 0 ? qsTr("%1 active").arg(section.model.activeLabelCount) : countText
            onClicked: section.model.toggleLabelsExpanded()
        }
        AppButton {
            objectName: "clearLabelsButton"
            visible: section.model.activeLabelCount > 0
            variant: "link"
            size: "small"
            text: qsTr("Clear")
            onClicked: section.model.clearLabels()
        }
    }

    Flow {
        visible: section.model.labelsExpanded && section.model.labelsLoading
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: section.model.labelsExpanded && section.model.labelsLoading ? 6 : 0
            Skeleton { width: 40 + (index % 3) * 18; height: 18; radius: 9; required property int index }
        }
    }

    BodyText {
        visible: section.model.labelsExpanded && section.model.labelsLoaded && section.model.repoLabelCount === 0
        text: qsTr("No labels")
        small: true
        muted: true
        leftPadding: 8
    }

    Flow {
        objectName: "activeLabelChips"
        visible: section.model.activeLabels.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 4
        spacing: 6
        Repeater {
            model: section.model.activeLabels
            LabelChip {
                required property sidebarLabel modelData
                name: modelData.name
                colorHex: modelData.color
                description: modelData.description
                checkable: true
                checked: true
                maxWidth: 200
                onClicked: section.model.toggleLabel(modelData.name)
            }
        }
    }

    Flow {
        objectName: "otherLabelChips"
        visible: section.model.otherLabels.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 4
        spacing: 6
        Repeater {
            model: section.model.otherLabels
            LabelChip {
                required property sidebarLabel modelData
                name: modelData.name
                colorHex: modelData.color
                description: modelData.description
                checkable: true
                checked: false
                maxWidth: 200
                onClicked: section.model.toggleLabel(modelData.name)
            }
        }
    }
}
