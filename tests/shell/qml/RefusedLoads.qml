import QtQuick

// Everything here must be refused without a request leaving the program.
Item {
    property int xhrState: 0
    property int xhrStatus: -1

    Image { objectName: "image"; source: "http://avatars.githubusercontent.com/u/1" }
    Image { objectName: "image"; source: "https://example.com/a.png" }
    Image { objectName: "image"; source: "https://githubusercontent.com/a.png" }
    Image { objectName: "image"; source: "https://buy.stripe.com/a.png" }
    Image { objectName: "image"; source: "https://avatars.githubusercontent.com:8443/u/1" }
    Loader { objectName: "loader"; source: "https://raw.githubusercontent.com/o/r/main/Evil.qml" }

    Component.onCompleted: {
        const xhr = new XMLHttpRequest();
        xhr.onreadystatechange = () => { xhrState = xhr.readyState; xhrStatus = xhr.status };
        xhr.open("GET", "https://api.github.com/user");
        xhr.send();
    }
}
