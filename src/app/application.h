#pragma once

#include <QString>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <memory>

class QQmlApplicationEngine;

namespace quorvel {

struct Facilities;

// The folders the program keeps its files in.
struct AppFolders {
    QString data;   // store files
    QString config; // ".window-state.json"
};

// Registers the native facilities in their fixed order: key-value store, HTTP, external-link
// opener, tips, window state, native command handler.
[[nodiscard]] Facilities registerFacilities(const AppFolders &folders);

// Builds the interface's QML engine over the facilities, confined to our compiled-in resources,
// loads the main window from `mainQml` and hands it to the window-state facility.
// Throws std::runtime_error when the main window could not be created.
[[nodiscard]] std::unique_ptr<QQmlApplicationEngine> startInterface(Facilities &facilities,
                                                                    const QUrl &mainQml);

// Runs the start operation; an exception escaping it is reported on `err` as
// "Running the application failed: <the error's text>" and gives exit status 1.
int runReportingFailure(const std::function<int()> &start, std::FILE *err);

// The start operation: registers the facilities, opens the main window and runs the event loop
// until it closes. Returns the process's exit status.
int runApplication(int &argc, char **argv);

} // namespace quorvel
