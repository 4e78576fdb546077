/*
 * Gives the token screen's fixed rules as free functions over step names: the ordered steps, their
 * translated titles, when Back shows, the new-token address, a lookup's status code and the
 * unreachable-check message. A step name outside the list gets an empty title and no Back.
 */
#include "onboarding_rules.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace quorvel {

const QStringList &onboardingSteps()
{
    // Built once on first call; the returned reference stays valid for the program's run.
    static const QStringList steps{QStringLiteral("welcome"), QStringLiteral("make"), QStringLiteral("paste"),
                                   QStringLiteral("board")};
    return steps;
}

QString onboardingStepTitle(const QString &step)
{
    if (step == QLatin1String("welcome"))
        return QCoreApplication::translate("Onboarding", "Welcome");
    if (step == QLatin1String("make"))
        return QCoreApplication::translate("Onboarding", "Make a token on GitHub");
    if (step == QLatin1String("paste"))
        return QCoreApplication::translate("Onboarding", "Paste your token");
    if (step == QLatin1String("board"))
        return QCoreApplication::translate("Onboarding", "Pick a board");
    return {};
}

bool onboardingBackVisible(const QString &step, bool changeMode)
{
    const qsizetype index = onboardingSteps().indexOf(step);
    // In first-run mode Back shows from "make" (index 1), and in change mode from "paste" (index
    // 2). "board" (index 3) never shows it, and an unknown step gives -1, so it never does either.
    return index > (changeMode ? 1 : 0) && step != QLatin1String("board");
}

static QString encodeComponent(const QString &text)
{
    // As a browser's encodeURIComponent: everything but letters, digits and -_.!~*'() is escaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString newTokenUrl(bool publicOnly, const QString &deviceName, const QString &webBase)
{
    // With publicOnly the token asks for public_repo instead of repo; both ask for project and
    // read:org.
    const QString scopes =
        publicOnly ? QStringLiteral("public_repo,project,read:org") : QStringLiteral("repo,project,read:org");
    const QString description = QStringLiteral("Quorvel (%1)").arg(deviceName);
    // Device name "Mac" gives "Quorvel (Mac)", sent as Quorvel%20(Mac) because parentheses stay
    // unescaped; the scopes' commas and colons become %2C and %3A.
    return webBase + QStringLiteral("/settings/tokens/new?scopes=") + encodeComponent(scopes) +
           QStringLiteral("&description=") + encodeComponent(description);
}

std::optional<QString> lookupCodeFromDetail(const QString &detail)
{
    static const QRegularExpression code(QStringLiteral("OSStatus (-?\\d+)"));
    const QRegularExpressionMatch match = code.match(detail);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString checkUnreachableText(bool online)
{
    if (online)
        return QCoreApplication::translate("Onboarding",
                                           "Couldn't reach GitHub. Check your connection and try again.");
    return QCoreApplication::translate(
        "Onboarding", "You're offline. Connect to the internet once so we can check your token. "
                      "After that, boards you open keep working offline.");
}

} // namespace quorvel
