import QtQuick
import QtQuick.Controls

BusyIndicator {
    running: visible
}
