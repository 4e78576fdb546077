/*
 * Turns a pasted board address into a ProjectAddress and writes one back. parseProjectAddress
 * normalises the text into an http(s) URL, requires a github.com host with no user name or port,
 * then reads the path as orgs or users, a login, "projects" and a number, with only a views or
 * settings page allowed after it; any failed check returns empty. projectAddressText builds the
 * https form, which parses back to an equal value.
 */
#include "github/project_address.h"

#include <QRegularExpression>
#include <QUrl>

namespace quorvel {

namespace {

// GitHub's logins: letters, digits and single hyphens, at most 39 characters.
bool isLogin(const QString &login)
{
    // One letter or digit, then up to 38 letters, digits or hyphens, so 1 to 39 characters in all;
    // the static pattern is compiled once.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,38})$"));
    return pattern.match(login).hasMatch();
}

} // namespace

std::optional<ProjectAddress> parseProjectAddress(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!trimmed.contains(QLatin1String("://")))
        trimmed.prepend(QLatin1String("https://"));
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host != QLatin1String("github.com") && host != QLatin1String("www.github.com"))
        return std::nullopt;
    if (!url.userName().isEmpty() || url.port() != -1)
        return std::nullopt;
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Example: "/orgs/acme/projects/5/views/2" splits into six parts; doubled or trailing slashes
    // leave empty parts, which are skipped.
    if (parts.size() < 4 || parts.at(2) != QLatin1String("projects"))
        return std::nullopt;
    ProjectAddress address;
    if (parts.at(0) == QLatin1String("orgs"))
        address.owner = ProjectAddress::Owner::Organization;
    else if (parts.at(0) == QLatin1String("users"))
        address.owner = ProjectAddress::Owner::User;
    else
        return std::nullopt;
    // Only a board's own pages may follow its number (a view, its settings).
    if (parts.size() > 4 && parts.at(4) != QLatin1String("views") && parts.at(4) != QLatin1String("settings"))
        return std::nullopt;
    if (!isLogin(parts.at(1)))
        return std::nullopt;
    address.login = parts.at(1);
    const QString &digits = parts.at(3);
    bool ok = false;
    // toInt fails on values beyond int, the digit scan also rejects a sign or any other character,
    // and number <= 0 rejects "0".
    const int number = digits.toInt(&ok);
    const bool plainDigits =
        std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !plainDigits || number <= 0)
        return std::nullopt;
    address.number = number;
    return address;
}

QString projectAddressText(const ProjectAddress &address)
{
    const QLatin1String kind =
        address.owner == ProjectAddress::Owner::Organization ? QLatin1String("orgs") : QLatin1String("users");
    return QStringLiteral("https://github.com/%1/%2/projects/%3")
        .arg(kind, address.login)
        .arg(address.number);
}

} // namespace quorvel
