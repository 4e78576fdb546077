/*
 * Starts the program: sets the application's name, version, domain and desktop file name, gives
 * the facilities a key-value store rooted in the data folder, wires them into the QML engine,
 * loads the main window and runs the event loop.
 */
#include "application.h"

#include "shell/app_paths.h"
#include "shell/facilities.h"
#include "shell/http_facility.h"
#include "shell/key_value_store.h"
#include "ui/shell/interface_setup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

// The QML modules are linked statically, so their plugins must be imported here for the engine to
// find them.
Q_IMPORT_QML_PLUGIN(Quorvel_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ShellPlugin)

namespace quorvel {

int runApplication(int &argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QLatin1String(kProductName));
    QGuiApplication::setApplicationVersion(QLatin1String(kVersion));
    QGuiApplication::setOrganizationDomain(QStringLiteral("mossdeck.com"));
    QGuiApplication::setDesktopFileName(QLatin1String(kAppId));

    Facilities facilities;
    facilities.store = std::make_unique<KeyValueStoreFacility>(appDataDir());

    QQmlApplicationEngine engine;
    // Our QML modules live at the root of the resources; nothing is imported from disk.
    engine.addImportPath(QStringLiteral("qrc:/"));
    setupInterface(engine, facilities);
    engine.load(QUrl(QLatin1String(kMainQmlUrl)));
    // With no root object the main QML failed to load, so the process exits with status 1 instead
    // of running an event loop with no window.
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "error while running Quorvel: the main window could not be created\n");
        return 1;
    }
    return QGuiApplication::exec();
}

} // namespace quorvel
