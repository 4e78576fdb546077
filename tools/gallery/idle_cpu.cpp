#include "idle_cpu.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace quorvel::gallery {

namespace {

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

const char *graphicsApi(QQuickWindow *window)
{
    switch (window->rendererInterface()->graphicsApi()) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "opengl";
    default:
        return "other";
    }
}

} // namespace

void printIdleCpu(QQuickWindow *window, const QString &name, int seconds)
{
    // The window must be the one in front: figures hold still in any other.
    window->requestActivate();
    QElapsedTimer waited;
    waited.start();
    while (!window->isActive() && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The first frames build the caches of glyphs and shaders; they are not what idling costs.
    QEventLoop settle;
    QTimer::singleShot(3000, &settle, &QEventLoop::quit);
    settle.exec();

    // A plain event loop that sleeps until something is due, as the program's own does.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const double before = processorSeconds();
    QElapsedTimer wall;
    wall.start();
    loop.exec();
    const double used = processorSeconds() - before;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    std::printf("%-34s %-8s %6.2f s CPU in %4.1f s  %5.1f %% of one core%s\n", qPrintable(name),
                graphicsApi(window), used, elapsed, 100.0 * used / elapsed,
                window->isActive() ? "" : "  (window not active)");
    std::fflush(stdout);
}

} // namespace quorvel::gallery
