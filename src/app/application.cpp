#include "app/application.h"

#include "app/command_line.h"
#include "app/desktop_session.h"
#include "shell/app_paths.h"
#include "shell/command_bridge.h"
#ifdef QUORVEL_DEV_ENDPOINTS
#include "app/dev_report.h"
#endif
#include "app/single_instance.h"
#include "app/start_heap.h"
#include "app/translations.h"
#include "shell/external_links.h"
#include "shell/facilities.h"
#include "shell/http_facility.h"
#include "shell/key_value_store.h"
#include "shell/network_policy.h"
#include "shell/tips_facility.h"
#include "shell/window_state.h"
#include "token_store/keyring_token_commands.h"
#include "ui/shell/app_context.h"
#include "ui/shell/interface_setup.h"

#include <QGuiApplication>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickWindow>
#include <QTimer>
#include <chrono>
#include <exception>
#include <stdexcept>

namespace quorvel {

namespace {

constexpr auto kMainWindowLabel = "main";
// Long enough for a slow keyring and a large board to be on screen; the heap's start settings
// end then.
constexpr std::chrono::seconds kStartHeapSpan{15};

QQuickWindow *findMainWindow(QQmlApplicationEngine &engine)
{
    for (QObject *root : engine.rootObjects()) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (window && window->objectName() == QLatin1String(kMainWindowLabel))
            return window;
    }
    return nullptr;
}

} // namespace

Facilities registerFacilities(const AppFolders &folders)
{
    Facilities facilities;
    facilities.store = std::make_unique<KeyValueStoreFacility>(folders.data);
    facilities.network = std::make_unique<QNetworkAccessManager>();
    facilities.http = std::make_unique<HttpFacility>(facilities.network.get());
    facilities.links = std::make_unique<ExternalLinkOpener>();
    facilities.linkHandler = std::make_unique<ExternalLinks>(*facilities.links);
    facilities.tips = std::make_unique<TipsFacility>();
    facilities.windowState = std::make_unique<WindowStateFacility>(folders.config);
    // The token lives in the system keyring; every command opens it afresh.
    facilities.tokens = std::make_unique<KeyringTokenCommands>();
    facilities.commands = std::make_unique<CommandBridge>(*facilities.tokens);
    return facilities;
}

std::unique_ptr<QQmlApplicationEngine> startInterface(Facilities &facilities, const QUrl &mainQml)
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    confineEngine(*engine);
    engine->rootContext()->setContextProperty(QStringLiteral("ExternalLinks"), facilities.linkHandler.get());
    setupInterface(*engine, facilities);

    // What the engine complained about while loading becomes the text of a failed start.
    QStringList problems;
    const auto collecting = QObject::connect(engine.get(), &QQmlEngine::warnings, engine.get(),
                                             [&problems](const QList<QQmlError> &errors) {
                                                 for (const QQmlError &e : errors)
                                                     problems << e.toString();
                                             });
    engine->load(mainQml);
    QObject::disconnect(collecting);
    // Most starts go on to a board once the token and the stored boards are read. Its documents
    // are compiled on the engine's loader thread meanwhile, instead of when the view is made.
    new QQmlComponent(engine.get(), QUrl(QLatin1String(kBoardViewUrl)), QQmlComponent::Asynchronous,
                      engine.get());

    QQuickWindow *window = findMainWindow(*engine);
    if (!window) {
        QString text = QStringLiteral("the main window could not be created from %1").arg(mainQml.toString());
        if (!problems.isEmpty())
            text += QStringLiteral(" (") + problems.join(QStringLiteral("; ")) + QLatin1Char(')');
        throw std::runtime_error(text.toStdString());
    }
    facilities.windowState->track(window, QLatin1String(kMainWindowLabel));
    return engine;
}

int runReportingFailure(const std::function<int()> &start, std::FILE *err)
{
    try {
        return start();
    } catch (const std::exception &e) {
        std::fprintf(err, "Running the application failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(err, "Running the application failed: unknown error\n");
    }
    std::fflush(err);
    return 1;
}

int runApplication(int &argc, char **argv)
{
    prepareStartHeap();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QLatin1String(kProductName));
    QGuiApplication::setApplicationVersion(QLatin1String(kVersion));
    QGuiApplication::setOrganizationDomain(QStringLiteral("mossdeck.com"));
    QGuiApplication::setDesktopFileName(QLatin1String(kAppId));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Quorvel/AppIcon/quorvel.svg")));
    installSystemTranslation(app);

    const CommandLine line = parseCommandLine(QGuiApplication::arguments());
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(line.error));
        return 2;
    }
    // A second start hands its addresses to the running window and ends before touching any file.
    SingleInstance instance;
#ifdef QUORVEL_DEV_ENDPOINTS
    // Test builds only: a test's running program answers under a name of its own on the shared bus.
    if (qEnvironmentVariableIsSet("QUORVEL_DEV_BUS_NAME"))
        instance.setBusName(qEnvironmentVariable("QUORVEL_DEV_BUS_NAME"));
#endif
    if (instance.claim(line.addresses) == SingleInstance::Role::Handed)
        return 0;

    return runReportingFailure(
        [&] {
            Facilities facilities = registerFacilities({appDataDir(), appConfigDir()});
            QUrl mainQml{QLatin1String(kMainQmlUrl)};
#ifdef QUORVEL_DEV_ENDPOINTS
            // Test builds only: the smoke test points this at a missing document to see a failed start.
            if (qEnvironmentVariableIsSet("QUORVEL_DEV_MAIN_QML"))
                mainQml = QUrl(qEnvironmentVariable("QUORVEL_DEV_MAIN_QML"));
#endif
            const auto engine = startInterface(facilities, mainQml);
            DesktopSession desktop(engine->findChild<Interface *>(), engine.get(), findMainWindow(*engine),
                                   &instance);
            desktop.open(line.addresses);
            QTimer::singleShot(kStartHeapSpan, [] { endStartHeap(); });
#ifdef QUORVEL_DEV_ENDPOINTS
            // Test builds only: close the window once it has drawn, as a user would.
            if (qEnvironmentVariableIsSet("QUORVEL_DEV_CLOSE_WHEN_SHOWN")) {
                QQuickWindow *window = findMainWindow(*engine);
                QObject::connect(
                    window, &QQuickWindow::frameSwapped, window,
                    [window] { QMetaObject::invokeMethod(window, &QWindow::close, Qt::QueuedConnection); },
                    Qt::SingleShotConnection);
            }
            // Benchmark builds: print when a board's cards are first on screen, then quit
            // ("items": with the window's item types).
            // ("scroll": then scroll the longest lane to its end and print its frame times).
            if (qEnvironmentVariableIsSet("QUORVEL_DEV_REPORT_BOARD_FRAME")) {
                const QString mode = qEnvironmentVariable("QUORVEL_DEV_REPORT_BOARD_FRAME");
                QQuickWindow *window = findMainWindow(*engine);
                std::function<void()> quit = [] { QGuiApplication::quit(); };
                if (mode == u"scroll")
                    quit = [window] { reportScrollFrames(window, 24, [] { QGuiApplication::quit(); }); };
                reportFirstBoardFrame(window, mode == u"items", quit);
            }
#endif
            const int code = QGuiApplication::exec();
            // A quit soon after the start writes the boards out with the heap's usual settings,
            // so that the large texts of that write go back to the system as they are freed.
            endStartHeap();
            return code;
        },
        stderr);
}

} // namespace quorvel
