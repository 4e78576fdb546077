import QtQuick
import Quorvel.Settings
import Quorvel.Shell

// The several-devices explanation, handed the program's objects it works with. Loaded by address
// when first asked for, so a start never compiles it.
SeveralDevicesDialog {
    id: slot
    required property AppContext app
    objectName: "severalDevicesDialog"
    onOpenLink: (url) => slot.app.links.open(url)
}
