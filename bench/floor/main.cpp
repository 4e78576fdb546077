// The floor of the start-up benchmark: a QML program that shows N cards in five plain lanes and
// reports its first frame with cards exactly as the program does (shell/dev_report.h).
#include "app/dev_report.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantList>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Card count from the first argument, 1000 by default. A non-numeric argument reads as 0,
    // which gives no cards.
    const int cards = argc > 1 ? std::atoi(argv[1]) : 1000;
    constexpr int kLanes = 5;

    static const char *const kWords[] = {"login", "crash", "board",   "search", "slow",
                                         "card",  "sync",  "offline", "label",  "drag"};
    QVariantList lanes;
    for (int l = 0; l < kLanes; ++l) {
        QStringList titles;
        // Cards are dealt round-robin: with 12 cards, lane 0 gets 0, 5 and 10, while lane 4 gets 4
        // and 9.
        for (int i = l; i < cards; i += kLanes) {
            QString title;
            for (int w = 0; w < 6; ++w)
                title += QLatin1String(kWords[(i * 7 + w * 3) % 10]) + QLatin1Char(' ');
            titles.append(title.trimmed());
        }
        lanes.append(titles);
    }

    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("lanes"), lanes}});
    engine.load(QUrl(QStringLiteral("qrc:/QuorvelBench/Floor/Floor.qml")));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "the floor's window could not be created\n");
        return 1;
    }
    // Reports in items mode only when the variable is exactly "items". The application quits once
    // the report is made.
    quorvel::reportFirstBoardFrame(window, qEnvironmentVariable("QUORVEL_DEV_REPORT_BOARD_FRAME") == u"items",
                                   [] { QGuiApplication::quit(); });
    return QGuiApplication::exec();
}
