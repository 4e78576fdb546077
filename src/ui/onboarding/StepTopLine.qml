import QtQuick
import QtQuick.Layouts
import Quorvel.Common
import Quorvel.Onboarding

// "Back", "Step n of 4" and, in change mode, "Cancel".
RowLayout {
    id: line
    required property OnboardingModel model
    spacing: 8

    AppButton {
        objectName: "backButton"
        visible: line.model.backVisible
        variant: "plain"
        size: "small"
        iconName: "arrow-left"
        text: qsTr("Back")
        enabled: !line.model.saving
        onClicked: line.model.back()
    }

    // Announced politely; only for screen readers in the wide layout.
    Text {
        id: stepCounter
        textFormat: Text.PlainText
        objectName: "stepCounter"
        text: qsTr("Step %1 of %2").arg(line.model.stepIndex + 1).arg(4)
        color: Theme.mutedForeground
        font.family: Theme.font.family
        font.pixelSize: 13
        Layout.preferredWidth: Platform.wide ? 1 : implicitWidth
        Layout.preferredHeight: Platform.wide ? 1 : implicitHeight
        clip: Platform.wide
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Item { Layout.fillWidth: true }

    AppButton {
        objectName: "cancelButton"
        visible: line.model.changeMode
        variant: "link"
        size: "small"
        text: qsTr("Cancel")
        enabled: !line.model.saving
        onClicked: line.model.cancel()
    }
}
