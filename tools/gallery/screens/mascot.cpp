// Wobbet in every pose and drink, at the sizes the screens use, with the app icon and wordmark;
// a frame of the animations running; and the celebration overlay mid-rise.
#include "../gallery.h"

#include <QQuickItem>

namespace {

const char *const kSheet = R"(
import QtQuick
import Quorvel.Common
import Quorvel.Mascot

Rectangle {
    id: sheet
    property string state_: "poses"
    property bool motion: false
    color: Theme.background

    component Labelled: Column {
        property alias pose: figure.pose
        property alias drink: figure.drink
        property alias walking: figure.walking
        property alias size: figure.size
        property string caption: ""
        spacing: 6
        Mascot {
            id: figure
            size: 200
            animated: sheet.motion
            reducedMotion: !sheet.motion
        }
        Text {
            text: parent.caption
            color: Theme.mutedForeground
            font.pixelSize: 13
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }

    Flow {
        visible: sheet.state_ !== "sizes"
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24
        Labelled { pose: "hello"; caption: "hello" }
        Labelled { pose: "carrying"; caption: "carrying" }
        Labelled { pose: "carrying"; walking: true; caption: "carrying, walking" }
        Labelled { pose: "resting"; caption: "resting" }
        Labelled { pose: "celebrating"; caption: "celebrating" }
        Labelled { pose: "holding"; drink: "coffee"; caption: "holding coffee" }
        Labelled { pose: "holding"; drink: "pint"; caption: "holding pint" }
        Labelled { pose: "holding"; drink: "round"; caption: "holding round" }
    }

    Column {
        visible: sheet.state_ === "sizes"
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24
        Row {
            spacing: 24
            Labelled { pose: "resting"; size: 56; caption: "56" }
            Labelled { pose: "carrying"; size: 64; caption: "64" }
            Labelled { pose: "celebrating"; size: 88; caption: "88" }
            Labelled { pose: "hello"; size: 104; caption: "104" }
            Labelled { pose: "resting"; size: 120; caption: "120" }
            Labelled { pose: "carrying"; walking: true; size: 136; caption: "136" }
            Labelled { pose: "holding"; size: 150; caption: "150" }
        }
        Row {
            spacing: 24
            AppIcon { size: 24 }
            AppIcon { size: 28 }
            AppIcon { size: 64 }
            AppIcon { size: 128 }
            Wordmark { iconSize: 40 }
        }
    }
}
)";

const char *const kCelebration = R"(
import QtQuick
import Quorvel.Common
import Quorvel.Mascot

Rectangle {
    color: Theme.background
    Text {
        anchors.centerIn: parent
        text: "A card reached Done"
        color: Theme.mutedForeground
        font.pixelSize: 16
    }
    CelebrationOverlay {
        id: overlay
        objectName: "overlay"
        anchors.fill: parent
        reducedMotion: false
    }
}
)";

QObject *buildMascot(quorvel::gallery::Context &context, const QString &state)
{
    if (state == QLatin1String("celebration")) {
        QObject *root = context.loadText(kCelebration);
        context.afterShow([root](QQuickWindow *) {
            QMetaObject::invokeMethod(quorvel::gallery::findItem(root, QStringLiteral("overlay")),
                                      "celebrate");
            quorvel::gallery::settle(450);
        });
        return root;
    }
    QObject *root = context.loadText(kSheet, {{QStringLiteral("state_"), state},
                                              {QStringLiteral("motion"), state == QLatin1String("moving")}});
    if (state == QLatin1String("moving")) {
        context.afterShow([](QQuickWindow *) { quorvel::gallery::settle(700); });
    }
    return root;
}

} // namespace

QUORVEL_GALLERY_SCREEN(mascot, buildMascot, QStringLiteral("poses"), QStringLiteral("sizes"),
                       QStringLiteral("moving"), QStringLiteral("celebration"))
