import QtQuick

// The floor the program is measured against: the same number of cards in plain lanes, one
// ListView per lane, with no logic, no controls and no styling beyond rectangles and texts.
Window {
    id: window
    objectName: "main"
    width: 1400
    height: 900
    visible: true
    color: "#f6f7f8"

    // One list of card titles per lane.
    required property var lanes

    Row {
        x: 16
        y: 12
        height: window.height - 24
        spacing: 12
        Repeater {
            model: window.lanes
            delegate: Rectangle {
                id: lane
                required property var modelData
                required property int index
                width: 260
                height: parent.height
                radius: 10
                color: "#eeeff2"
                Text {
                    id: laneName
                    x: 8
                    y: 8
                    text: "Lane " + (lane.index + 1) + "  " + lane.modelData.length
                    font.pixelSize: 13
                    color: "#272c35"
                }
                ListView {
                    objectName: "cardList"
                    anchors.fill: parent
                    anchors.margins: 8
                    anchors.topMargin: 32
                    clip: true
                    spacing: 8
                    model: lane.modelData
                    delegate: Rectangle {
                        required property string modelData
                        required property int index
                        readonly property bool isCard: true
                        width: ListView.view.width
                        height: 72
                        radius: 8
                        color: "#ffffff"
                        border.color: "#dcdfe4"
                        Text {
                            x: 10
                            y: 8
                            width: parent.width - 20
                            text: parent.modelData
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: "#272c35"
                        }
                        Text {
                            x: 10
                            y: 50
                            text: "acme/web #" + (parent.index + 1)
                            font.pixelSize: 11
                            color: "#666d7a"
                        }
                    }
                }
            }
        }
    }
}
