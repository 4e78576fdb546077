#pragma once

#include <QNetworkAccessManager>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlNetworkAccessManagerFactory>
#include <QUrl>

class QQmlEngine;

namespace quorvel {

// GitHub's hosts that the interface may show images from (avatars, pictures in rendered Markdown).
inline constexpr auto kGitHubAvatarHost = "avatars.githubusercontent.com";
inline constexpr auto kGitHubUserContentHost = "githubusercontent.com";

// https on the avatar host, any subdomain of the user-content host, or the web host; nothing else
// is fetched by the interface itself. GitHub's API is reached only through the HTTP facility.
[[nodiscard]] bool isAllowedImageUrl(const QUrl &url);

// What the QML engine may load for a document, script or module (only our compiled-in resources
// and Qt's own installed modules), and which URL values it keeps (those, the allowed images and
// the links the opener accepts, which are only ever handed on to the browser).
[[nodiscard]] bool isAllowedEngineUrl(const QUrl &url, QQmlAbstractUrlInterceptor::DataType type);

// The engine's network access: every request that is not an allowed image fails at once with
// ContentAccessDenied without touching the network, and so does a redirect that leaves those hosts.
class RestrictedNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override;
};

class RestrictedNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory {
public:
    // Called by the engine from its loader threads; keeps no state.
    QNetworkAccessManager *create(QObject *parent) override;
};

// Rewrites every URL the engine would load or keep, and that is not allowed, to an empty URL.
class ResourceOnlyUrlInterceptor : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl &url, DataType type) override;
};

// Confines an engine before anything is loaded into it: imports only from our resources and Qt's
// own module folder, the URL interceptor above, and the restricted network access.
void confineEngine(QQmlEngine &engine);

} // namespace quorvel
