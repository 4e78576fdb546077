import QtQuick
import Quorvel.Common

// A person's picture as a circle; without one, or once the picture failed to load, the
// initials of the name on a colour picked from the name.
Item {
    id: avatar

    property url source: ""
    property string name: ""
    property int size: 24

    readonly property bool showImage: String(source) !== "" && !failed && image.status === Image.Ready
    property bool failed: Format.imageFailed(source)
    onSourceChanged: failed = Format.imageFailed(source)

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: name

    Image {
        id: image
        visible: false
        source: avatar.failed ? "" : avatar.source
        sourceSize.width: avatar.size * 2
        sourceSize.height: avatar.size * 2
        asynchronous: true
        onStatusChanged: {
            if (status === Image.Error) {
                Format.markImageFailed(avatar.source)
                avatar.failed = true
            } else if (status === Image.Ready && canvasLoader.item) {
                (canvasLoader.item as Canvas).requestPaint()
            }
        }
    }

    // The round cut of the picture, made once there is a picture to show.
    Loader {
        id: canvasLoader
        anchors.fill: parent
        active: avatar.showImage
        sourceComponent: Canvas {
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI)
                ctx.closePath()
                ctx.clip()
                ctx.drawImage(image, 0, 0, width, height)
            }
            onWidthChanged: requestPaint()
            Component.onCompleted: requestPaint()
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: !avatar.showImage
        radius: width / 2
        color: Theme.avatarColor(avatar.name)
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Format.initials(avatar.name)
            color: "#ffffff"
            font.family: Theme.font.family
            font.bold: true
            font.pixelSize: Math.max(8, Math.round(avatar.size * 0.42))
        }
    }
}
