import QtQuick
import QtQuick.Controls
import Quorvel.Common

ApplicationWindow {
    id: window
    objectName: "main"
    title: "Quorvel"
    width: 1400
    height: 900
    minimumWidth: 900
    minimumHeight: 600
    visible: true

    BusySpinner {
        anchors.centerIn: parent
    }
}
