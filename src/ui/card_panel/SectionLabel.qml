import QtQuick
import Quorvel.Common

// The small heading over each part of the card panel.
Text {
    textFormat: Text.PlainText
    font.family: Theme.font.family
    font.pixelSize: 12
    font.weight: Font.DemiBold
    color: Theme.mutedForeground
    Accessible.role: Accessible.Heading
}
