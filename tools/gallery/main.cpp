// gallery --out DIR [--only NAME]: renders every registered screen in each of its states, light
// and dark, at 1400×900 and 900×600, to DIR/<screen>-<state>-<scheme>-<size>.png.
// gallery --idle-cpu SECONDS [--only NAME] [--default-backend]: shows each state instead, light at
// 1400×900 with motion on, in the active window, and prints the processor time it takes while
// nothing happens (bench/idle_cpu).
#include "gallery.h"
#include "idle_cpu.h"

#include "ui/common/appearance.h"
#include "ui/common/engine_setup.h"
#include "ui/common/format.h"
#include "ui/common/layout_modes.h"
#include "ui/common/platform.h"
#include "ui/common/theme.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

using namespace quorvel;

namespace {

// Prints the item tree with geometry (GALLERY_DUMP=1), for finding what overflows.
void dumpItems(QQuickItem *item, int depth)
{
    // A null item ends the branch. The depth cap of 40 keeps a very deep tree from being printed
    // past that depth.
    if (!item || depth > 40)
        return;
    // Hidden items print no line, but their children are still walked below. The indent is two
    // spaces per level, so depth 3 is indented six spaces.
    if (item->isVisible()) {
        // The origin is mapped to scene coordinates, so every line can be compared against the
        // window size rather than against its parent.
        const QPointF scene = item->mapToScene(QPointF(0, 0));
        std::printf("%*s%s \"%s\" x=%.0f y=%.0f w=%.0f h=%.0f (implicit %.0f)\n", depth * 2, "",
                    item->metaObject()->className(), qPrintable(item->objectName()), scene.x(), scene.y(),
                    item->width(), item->height(), item->implicitWidth());
    }
    for (QQuickItem *child : item->childItems())
        dumpItems(child, depth + 1);
}

// One scheme at one window size. Picture mode renders each state in four of these.
struct Variant {
    bool dark;
    QSize size;
};

// Builds the screen in its state, shows it and lets it settle, then hands the window to `use`.
bool showScreen(const gallery::Screen &screen, const QString &state, const Variant &variant, Theme &theme,
                Platform &platform, Format &format, const std::function<bool(QQuickWindow *)> &use)
{
    // The theme, platform info and window size are set before the engine is built, so the QML
    // loaded below sees the right scheme and size from its first layout.
    theme.setForcedScheme(variant.dark ? QStringLiteral("dark") : QStringLiteral("light"));
    platform.setInfo(currentPlatform());
    platform.setWindowWidth(variant.size.width());
    platform.setWindowHeight(variant.size.height());

    // Each picture gets its own engine and context, which end with this call. Locals are destroyed
    // in reverse order: an own window first, then the context with its owner, then the engine.
    QQmlEngine engine;
    prepareQmlEngine(engine);
    gallery::Context context(engine, variant.size, variant.dark, &theme, &platform, &format);
    QObject *root = screen.build(context, state);
    if (!root) {
        std::fprintf(stderr, "gallery: %s/%s could not be built\n", qPrintable(screen.name),
                     qPrintable(state));
        return false;
    }

    std::unique_ptr<QQuickWindow> ownWindow;
    // A root that is itself a Window is used as it is. An Item is put into a new window sized to
    // the variant. Any other root fails without a message.
    QQuickWindow *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        auto *item = qobject_cast<QQuickItem *>(root);
        if (!item)
            return false;
        ownWindow = std::make_unique<QQuickWindow>();
        window = ownWindow.get();
        // Areas the item leaves uncovered show the theme's background instead of the window's own
        // colour.
        window->setColor(theme.background());
        item->setParentItem(window->contentItem());
        item->setSize(variant.size);
    }
    window->resize(variant.size);
    // A minimum of 1×1 keeps a minimum declared by a QML Window from holding the resize above the
    // variant's size, such as 900×600.
    window->setMinimumSize(QSize(1, 1));
    window->show();
    window->requestActivate();
    // An unexposed window has nothing to grab, so the picture fails here instead of being saved
    // empty.
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "gallery: the window was never exposed\n");
        return false;
    }
    // The build function's steps run in the order they were added, each followed by 30 ms of
    // events. The wait for readiness comes only after all of them.
    gallery::settle(50);
    for (const auto &step : context.afterShowSteps()) {
        step(window);
        gallery::settle(30);
    }
    if (context.ready()) {
        QElapsedTimer waited;
        waited.start();
        // Polls in 20 ms slices for at most 5000 ms. A state that never gets ready is still passed
        // to use, with only a warning printed.
        while (!context.ready()() && waited.elapsed() < 5000)
            gallery::settle(20);
        if (!context.ready()())
            std::fprintf(stderr, "gallery: %s/%s never got ready; taking it as it is\n",
                         qPrintable(screen.name), qPrintable(state));
    }
    // A final 150 ms lets the last layouts and pending data land before the window is handed over.
    gallery::settle(150);
    const bool used = use(window);
    window->hide();
    return used;
}

bool savePicture(QQuickWindow *window, const gallery::Screen &screen, const QString &state,
                 const Variant &variant, const QString &outDir)
{
    // Any value counts, even an empty one, because only whether the variable is set is checked.
    if (qEnvironmentVariableIsSet("GALLERY_DUMP"))
        dumpItems(window->contentItem(), 0);
    const QImage image = window->grabWindow();
    // The first arg fills %1 to %4 and the next two fill %5 and %6. So "out", board, loading,
    // light at 1400×900 gives "out/board-loading-light-1400x900.png".
    const QString file =
        QStringLiteral("%1/%2-%3-%4-%5x%6.png")
            .arg(outDir, screen.name, state, variant.dark ? QStringLiteral("dark") : QStringLiteral("light"))
            .arg(variant.size.width())
            .arg(variant.size.height());
    // A null grab and a failed write both count as a failure in main's tally.
    if (image.isNull() || !image.save(file)) {
        std::fprintf(stderr, "gallery: could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool renderOne(const gallery::Screen &screen, const QString &state, const Variant &variant, Theme &theme,
               Platform &platform, Format &format, const QString &outDir)
{
    return showScreen(screen, state, variant, theme, platform, format, [&](QQuickWindow *window) {
        return savePicture(window, screen, state, variant, outDir);
    });
}

bool measureOne(const gallery::Screen &screen, const QString &state, Theme &theme, Platform &platform,
                Format &format, int seconds)
{
    // Measuring always uses the light scheme at 1400×900, whatever the picture variants are. It
    // counts as a success once the line is printed.
    return showScreen(screen, state, Variant{false, {1400, 900}}, theme, platform, format,
                      [&](QQuickWindow *window) {
                          gallery::printIdleCpu(window, screen.name + QLatin1Char('-') + state, seconds);
                          return true;
                      });
}

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen in the environment is kept; otherwise the offscreen one is used, so no
    // display is needed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Pictures are drawn in software, as the tests draw; the processor time of a screen can be
    // measured with Qt Quick's own choice of backend too.
    bool defaultBackend = false;
    // argv is scanned by hand because QT_QUICK_BACKEND must be in place before the application
    // object and its parser exist. The option is also declared below so the parser accepts it.
    for (int i = 1; i < argc; ++i)
        defaultBackend = defaultBackend || std::strcmp(argv[i], "--default-backend") == 0;
    if (!defaultBackend)
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quorvel gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders Quorvel's screens to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"), QStringLiteral("Only this screen, or screen-state."), QStringLiteral("NAME"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List screens and states."));
    const QCommandLineOption idleOption(
        QStringLiteral("idle-cpu"),
        QStringLiteral("Instead of pictures: the processor time of each state while idle, motion on."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption backendOption(QStringLiteral("default-backend"),
                                           QStringLiteral("Qt Quick's own backend instead of software."));
    const QCommandLineOption translationOption(
        QStringLiteral("translation"),
        QStringLiteral("Draw the screens through this translation (.qm), e.g. the build's pseudo-translation "
                       "translations/quorvel_pseudo.qm, whose texts all stand between ⟦ ⟧."),
        QStringLiteral("FILE"));
    parser.addOptions({outOption, onlyOption, listOption, idleOption, backendOption, translationOption});
    parser.process(app);

    // The translator lives until main returns, so it stays installed for every screen. A file that
    // does not load ends the run with exit code 2.
    QTranslator translator;
    if (parser.isSet(translationOption)) {
        if (!translator.load(parser.value(translationOption))) {
            std::fprintf(stderr, "gallery: %s is not a translation\n",
                         qPrintable(parser.value(translationOption)));
            return 2;
        }
        QCoreApplication::installTranslator(&translator);
    }

    if (parser.isSet(listOption)) {
        for (const auto &screen : gallery::screens())
            std::printf("%s: %s\n", qPrintable(screen.name),
                        qPrintable(screen.states.join(QStringLiteral(", "))));
        return 0;
    }
    // Measuring writes no files, so --out is required only for pictures and the folder is created
    // only then.
    const bool idle = parser.isSet(idleOption);
    if (!idle && !parser.isSet(outOption)) {
        std::fprintf(stderr, "gallery: --out DIR is required\n");
        return 2;
    }
    const QString outDir = parser.value(outOption);
    if (!idle)
        QDir().mkpath(outDir);
    const QString only = parser.value(onlyOption);

    // Motion off for pictures: dialogs stand fully open and spinners hold still. On for measuring.
    FixedAppearance appearance;
    // The second argument follows the idle flag: motion is off for pictures and on for measuring.
    appearance.set(std::nullopt, idle);
    Theme theme(&appearance);
    // Theme, Platform and Format are provided once and reused by every screen. showScreen changes
    // only their scheme and window size between pictures.
    Theme::provide(&theme);
    Platform platform(currentPlatform());
    Platform::provide(&platform);
    // A fixed clock, so time texts read the same in every run.
    Format format([] { return QDateTime(QDate(2024, 3, 12), QTime(15, 30)); });
    Format::provide(&format);

    // The order is light then dark at 1400×900, then the same at 900×600, which is the order the
    // files are written in.
    const QList<Variant> variants{
        {false, {1400, 900}}, {true, {1400, 900}}, {false, {900, 600}}, {true, {900, 600}}};
    int failures = 0;
    int rendered = 0;
    for (const auto &screen : gallery::screens()) {
        for (const QString &state : screen.states) {
            const QString fullName = screen.name + QLatin1Char('-') + state;
            // --only matches either a whole screen or one screen-state. So "board" selects every
            // state of the board, and "board-loading" selects only that one.
            if (!only.isEmpty() && only != screen.name && only != fullName)
                continue;
            if (idle) {
                // The seconds come from toInt, so text that is not a number gives 0.
                if (measureOne(screen, state, theme, platform, format, parser.value(idleOption).toInt()))
                    ++rendered;
                else
                    ++failures;
                continue;
            }
            for (const Variant &variant : variants) {
                if (renderOne(screen, state, variant, theme, platform, format, outDir))
                    ++rendered;
                else
                    ++failures;
            }
        }
    }
    // Zero renders and zero failures can only mean that --only matched nothing.
    if (rendered == 0 && failures == 0)
        std::fprintf(stderr, "gallery: nothing matched \"%s\"\n", qPrintable(only));
    // Exit 0 needs at least one success and no failure; otherwise the exit code is 1. Usage errors
    // return 2 earlier.
    return failures == 0 && rendered > 0 ? 0 : 1;
}
