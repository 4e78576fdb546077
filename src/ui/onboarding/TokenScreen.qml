import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Common
import Quorvel.Settings
import Quorvel.Onboarding

// The token screen: from nothing to an open board. First-run mode when there is no token;
// change mode (with "Cancel") from "Change token" and "Connect GitHub".
Rectangle {
    id: screen
    objectName: "tokenScreen"

    required property OnboardingModel model
    required property TokenSyncModel sync
    // Where the mascot's figures come from, when the program has them (a Component taking `pose`,
    // `size` and `walking`); without one the steps simply show no figure.
    property Component figure: null
    signal supportRequested()
    signal severalDevicesRequested()

    color: Theme.background
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Set up Quorvel")

    RowLayout {
        anchors.fill: parent
        spacing: 0

        OnboardingSidePanel {
            visible: Platform.wide
            model: screen.model
            figure: screen.figure
            Layout.fillHeight: true
            Layout.preferredWidth: Math.min(screen.width * 0.4, 448)
        }

        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: column.implicitHeight + 64
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThinScrollBar {}

            ColumnLayout {
                id: column
                width: Math.min(448, flick.width - 48)
                x: Math.round((flick.width - width) / 2)
                y: Math.max(32, Math.round((flick.height - implicitHeight) / 2))
                spacing: 20

                StepProgress {
                    visible: !Platform.wide
                    index: screen.model.stepIndex
                    Layout.fillWidth: true
                }

                StepTopLine {
                    model: screen.model
                    Layout.fillWidth: true
                }

                Loader {
                    id: stepLoader
                    Layout.fillWidth: true
                    sourceComponent: {
                        switch (screen.model.step) {
                        case "make": return makeStep
                        case "paste": return pasteStep
                        case "board": return boardStep
                        default: return welcomeStep
                        }
                    }
                }
            }
        }
    }

    Component {
        id: welcomeStep
        StepWelcome {
            model: screen.model
            figure: screen.figure
            onSupportRequested: screen.supportRequested()
        }
    }
    Component {
        id: makeStep
        StepMake {
            model: screen.model
            figure: screen.figure
        }
    }
    Component {
        id: pasteStep
        StepPaste {
            model: screen.model
            sync: screen.sync
            onSeveralDevicesRequested: screen.severalDevicesRequested()
        }
    }
    Component {
        id: boardStep
        StepBoard {
            model: screen.model
            figure: screen.figure
        }
    }
}
