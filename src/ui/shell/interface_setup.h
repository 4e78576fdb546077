#pragma once

class QQmlApplicationEngine;

namespace quorvel {

struct Facilities;

// Where the interface's root QML document lives inside the binary.
inline constexpr auto kMainQmlUrl = "qrc:/Quorvel/Shell/Main.qml";

// Creates the interface's view-models over the native facilities and hands them to QML.
void setupInterface(QQmlApplicationEngine &engine, Facilities &facilities);

} // namespace quorvel
