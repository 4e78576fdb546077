import QtQuick
import Quorvel.Common

// The dot of a Status option colour ("BLUE", "GREEN", ...; unknown names draw grey).
Rectangle {
    property string colorName: "GRAY"
    implicitWidth: 10
    implicitHeight: 10
    radius: width / 2
    color: Theme.optionColor(colorName)
    Accessible.ignored: true
}
