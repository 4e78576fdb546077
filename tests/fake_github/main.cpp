// The fake GitHub as a program, for trying the app or other tools against it by hand:
//   fake-github --port 8765 --data fixtures/sample.json
#include "fake_github.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Runs the fake by hand. Options are read first, and any fixture is loaded before the server
// listens. The base URL is then printed, so a caller learns the port even when 0 let the system
// pick one.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-github"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A fake of GitHub's API on 127.0.0.1"));
    parser.addHelpOption();
    // The default "0" is passed to start as port zero; by the option's own help text, that means
    // any free port.
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("JSON fixture to load."),
                                        QStringLiteral("FILE"));
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.process(app);

    fakegithub::FakeGitHub fake;
    if (parser.isSet(dataOption)) {
        QString error;
        // A fixture that fails to load ends the program with status 1 before start is called, so
        // the server never listens.
        if (!fake.loadFixture(parser.value(dataOption), &error)) {
            std::fprintf(stderr, "fake-github: cannot load %s: %s\n", qPrintable(parser.value(dataOption)),
                         qPrintable(error));
            return 1;
        }
    }
    // toUInt gives 0 for text that is not a number, so such a value asks for any free port. The
    // cast keeps only the low 16 bits, so "70000" becomes 4464.
    if (!fake.start(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "fake-github: cannot listen on port %s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("%s\n", qPrintable(fake.baseUrl().toString()));
    // Piped stdout is fully buffered, and exec below does not return while the server runs, so
    // without this flush a reader could wait forever for the URL line.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
