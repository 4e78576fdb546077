/*
 * Entry point: --version or --help anywhere on the command line is answered at once and the
 * process exits with 0; any other start goes to runApplication with its arguments unchanged.
 */
#include "shell/app_paths.h"
#include "app/application.h"
#include "app/command_line.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // Arguments are scanned in order, so with both flags present the earlier one decides.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", quorvel::kProductName, quorvel::kVersion);
            return 0;
        }
        // Help needs no window, so it works without a display.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationName(QLatin1String(quorvel::kProductName));
            QCoreApplication::setApplicationVersion(QLatin1String(quorvel::kVersion));
            std::printf("%s", qPrintable(quorvel::commandLineHelp()));
            return 0;
        }
    }
    return quorvel::runApplication(argc, argv);
}
