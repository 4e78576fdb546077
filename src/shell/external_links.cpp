/*
 * Decides which links may leave the program and hands the allowed ones to the browser.
 * openExternal turns the interface's text into a normal-form https URL. ExternalLinkOpener::open
 * checks it with isOpenableLink and then calls the launcher. ExternalLinks only forwards QML's
 * calls to openExternal.
 */
#include "external_links.h"

#include <QDebug>
#include <QDesktopServices>

namespace quorvel {

bool isOpenableLink(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return false;
    if (url.port(443) != 443)
        return false;
    // QUrl keeps host names in lower case, so the comparisons need no folding.
    const QString host = url.host();
    const QString web = QLatin1String(kGitHubWebHost);
    // The leading dot lets "gist.github.com" through but keeps out "notgithub.com"; the payment
    // host is matched exactly, with no subdomains.
    return host == web || host.endsWith(QLatin1Char('.') + web) || host == QLatin1String(kPaymentLinkHost);
}

ExternalLinkOpener::ExternalLinkOpener(Launcher launcher, QObject *parent)
    : QObject(parent), m_launcher(launcher ? std::move(launcher) : Launcher(&QDesktopServices::openUrl))
{}

std::optional<QString> ExternalLinkOpener::open(const QUrl &url)
{
    if (!isOpenableLink(url))
        return QStringLiteral("not allowed to open %1").arg(url.toDisplayString());
    if (!m_launcher(url))
        return QStringLiteral("the default browser could not open %1").arg(url.toDisplayString());
    return std::nullopt;
}

void openExternal(ExternalLinkOpener &opener, const QString &text)
{
    if (text.isEmpty())
        return;
    QUrl url(text.trimmed());
    if (!url.isValid() || url.isRelative() || url.scheme() != QLatin1String("https"))
        return;
    // The same normal form a browser would show: lower-case host, no default port, "/" for an
    // empty path.
    url = url.adjusted(QUrl::NormalizePathSegments);
    if (url.port() == 443)
        url.setPort(-1);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    if (const auto error = opener.open(url))
        qWarning().noquote() << "openExternal: blocked or failed" << *error;
}

ExternalLinks::ExternalLinks(ExternalLinkOpener &opener, QObject *parent) : QObject(parent), m_opener(opener)
{}

void ExternalLinks::open(const QString &url)
{
    openExternal(m_opener, url);
}

} // namespace quorvel
