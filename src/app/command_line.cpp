/*
 * Parses the program's arguments and prints its help. `parseCommandLine` and `commandLineHelp`
 * each fill a fresh parser through `Texts::describe`, so the options a parse accepts and the
 * options the help lists come from the same description.
 */
#include "app/command_line.h"

#include <QCommandLineParser>

namespace quorvel {

namespace {

// Exists only to give `tr()` the translation context "CommandLine" for the texts below.
class Texts {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
public:
    static void describe(QCommandLineParser &parser)
    {
        parser.setApplicationDescription(tr("Boards for GitHub Projects."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addPositionalArgument(
            QStringLiteral("address"),
            tr("A GitHub address to open: a board (https://github.com/orgs/<org>/projects/<n> or "
               "https://github.com/users/<user>/projects/<n>, with ?pane=issue&itemId=<id> for one "
               "of its cards), or an issue of the open board (https://github.com/<owner>/<repo>/issues/<n>). "
               "When Quorvel is already running, the address is opened in its window."),
            QStringLiteral("[address...]"));
    }
};

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    Texts::describe(parser);
    CommandLine line;
    // On a failed parse only `error` is filled; `help` stays false and `addresses` stays empty.
    if (!parser.parse(arguments)) {
        line.error = parser.errorText();
        return line;
    }
    line.help = parser.isSet(QStringLiteral("help"));
    line.addresses = parser.positionalArguments();
    return line;
}

QString commandLineHelp()
{
    QCommandLineParser parser;
    Texts::describe(parser);
    return parser.helpText();
}

} // namespace quorvel
