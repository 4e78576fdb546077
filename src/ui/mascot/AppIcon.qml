import QtQuick

// The app icon (the mascot running across blue lanes). Its corners are rounded to 22.5 % of its
// size in the artwork itself, so every size and the package icons match.
Image {
    property real size: 24
    width: size
    height: size
    source: "qrc:/Quorvel/Mascot/quorvel.svg"
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    smooth: true
    mipmap: true
    Accessible.ignored: true
}
