#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace quorvel {

// What the program was started with: GitHub addresses to open, and whether it was only asked for
// its help text.
struct CommandLine {
    QStringList addresses;
    bool help = false;
    QString error; // an option the program does not know, said in words
};

// Reads the arguments after Qt has taken its own (-platform, -style, ...).
[[nodiscard]] CommandLine parseCommandLine(const QStringList &arguments);

// "quorvel --help": the options and what the addresses may be. Needs a QCoreApplication.
[[nodiscard]] QString commandLineHelp();

} // namespace quorvel
