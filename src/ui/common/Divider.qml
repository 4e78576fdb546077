import QtQuick
import Quorvel.Common

// A hairline in the border colour.
Rectangle {
    implicitHeight: 1
    implicitWidth: 1
    color: Theme.border
    Accessible.role: Accessible.Separator
}
