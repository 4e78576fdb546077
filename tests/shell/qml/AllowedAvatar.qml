import QtQuick

Image { source: "https://avatars.githubusercontent.com/u/9" }
