#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace quorvel {

// GitHub's web host: the pages of projects, issues and pull requests, and the token pages.
inline constexpr auto kGitHubWebHost = "github.com";
// Where the tip links of the support dialog lead.
inline constexpr auto kPaymentLinkHost = "buy.stripe.com";

// Whether the opener may hand this URL to the browser: https on GitHub's web host, any of its
// subdomains, or the payment-link host, on the default port.
[[nodiscard]] bool isOpenableLink(const QUrl &url);

// Opens allowed links in the user's default browser. The launcher is what actually opens a URL
// (QDesktopServices by default); it answers false when the system could not open it.
class ExternalLinkOpener : public QObject {
    Q_OBJECT
public:
    using Launcher = std::function<bool(const QUrl &)>;

    explicit ExternalLinkOpener(Launcher launcher = {}, QObject *parent = nullptr);

    // Nothing on success; otherwise why the URL was not opened.
    std::optional<QString> open(const QUrl &url);

private:
    Launcher m_launcher;
};

// The interface's way to open a link: empty text, a relative URL or any scheme but https is
// ignored without a word; a refused or failed https URL logs "openExternal: blocked or failed"
// with the reason. The user sees nothing in either case.
void openExternal(ExternalLinkOpener &opener, const QString &url);

// What QML sees as `ExternalLinks`: `ExternalLinks.open(url)`. Every link the interface opens
// (rendered Markdown, "Open on GitHub", the token pages, the tip links) goes through it.
class ExternalLinks : public QObject {
    Q_OBJECT
public:
    explicit ExternalLinks(ExternalLinkOpener &opener, QObject *parent = nullptr);
    Q_INVOKABLE void open(const QString &url);

private:
    ExternalLinkOpener &m_opener;
};

} // namespace quorvel
