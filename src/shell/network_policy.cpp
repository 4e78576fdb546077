/*
 * Decides what the QML engine may load and fetch. The URL checks feed two places: the interceptor,
 * which blanks disallowed URLs, and the network manager. The manager answers disallowed requests
 * with a local refused reply and checks every redirect hop against the same image hosts.
 * confineEngine installs both on an engine along with a fixed import path list.
 */
#include "network_policy.h"

#include "shell/external_links.h"

#include <QDir>
#include <QLibraryInfo>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QTimer>

namespace quorvel {

namespace {

bool isHttpsOnDefaultPort(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && url.port(443) == 443;
}

// The leading dot is required, so for domain example.com the host img.example.com matches, while
// example.com itself and notexample.com do not.
bool isUnder(const QString &host, const char *domain)
{
    return host.endsWith(QLatin1Char('.') + QLatin1String(domain));
}

bool isQtModuleFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    // Computed once per process; cleanPath drops any trailing slash, so the prefix test below adds
    // exactly one.
    static const QString qtModules = QDir::cleanPath(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    const QString path = QDir::cleanPath(url.toLocalFile());
    // The added slash stops a sibling folder whose name merely begins with the modules path from
    // matching; an empty modules path matches nothing.
    return !qtModules.isEmpty() && path.startsWith(qtModules + QLatin1Char('/'));
}

// Answers a refused request without going near the network.
class RefusedReply : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        // Opening the device and marking it finished with the error up front lets a caller that
        // checks isFinished() or error() right away see the refusal.
        QNetworkReply::open(QIODevice::ReadOnly);
        setError(ContentAccessDenied, QStringLiteral("Refused: %1").arg(request.url().toDisplayString()));
        setFinished(true);
        // Whoever asked connects to the signals after createRequest returns.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT errorOccurred(ContentAccessDenied);
            Q_EMIT finished();
        });
    }
    void abort() override {}
    [[nodiscard]] qint64 bytesAvailable() const override { return 0; }

protected:
    // A refused reply has no body, so any read reports -1.
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace

bool isAllowedImageUrl(const QUrl &url)
{
    if (!isHttpsOnDefaultPort(url))
        return false;
    const QString host = url.host();
    return host == QLatin1String(kGitHubAvatarHost) || isUnder(host, kGitHubUserContentHost) ||
           host == QLatin1String(kGitHubWebHost);
}

bool isAllowedEngineUrl(const QUrl &url, QQmlAbstractUrlInterceptor::DataType type)
{
    // Resources and installed Qt modules pass for every data type; anything else can only pass as
    // a kept URL value.
    if (url.scheme() == QLatin1String("qrc") || isQtModuleFile(url))
        return true;
    if (type != QQmlAbstractUrlInterceptor::UrlString)
        return false;
    // Image providers are in-process; allowed images and openable links may be kept as values.
    return url.scheme() == QLatin1String("image") || isAllowedImageUrl(url) || isOpenableLink(url);
}

QNetworkReply *RestrictedNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                             QIODevice *data)
{
    // Any operation other than GET, and any GET off the allowed image hosts, gets the refused
    // reply, so no connection is made for it.
    if (op != GetOperation || !isAllowedImageUrl(request.url()))
        return new RefusedReply(op, request, this);
    QNetworkRequest checked(request);
    // With this policy Qt holds each redirect until redirectAllowed() is emitted or the reply is
    // aborted, which the handler below decides.
    checked.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, checked, data);
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        // The redirect target may be relative, so it is resolved against the current URL before
        // the host check; a hop off the allowed hosts aborts the reply.
        if (isAllowedImageUrl(reply->url().resolved(target)))
            Q_EMIT reply->redirectAllowed();
        else
            reply->abort();
    });
    return reply;
}

QNetworkAccessManager *RestrictedNetworkAccessManagerFactory::create(QObject *parent)
{
    return new RestrictedNetworkAccessManager(parent);
}

QUrl ResourceOnlyUrlInterceptor::intercept(const QUrl &url, DataType type)
{
    return isAllowedEngineUrl(url, type) ? url : QUrl();
}

void confineEngine(QQmlEngine &engine)
{
    // Both are stateless and outlive every engine.
    static RestrictedNetworkAccessManagerFactory networkFactory;
    static ResourceOnlyUrlInterceptor interceptor;
    // Module imports come only from resources and Qt's installed module folder, the same places
    // the interceptor lets through.
    engine.setImportPathList({QStringLiteral("qrc:/"), QStringLiteral("qrc:/qt-project.org/imports"),
                              QLibraryInfo::path(QLibraryInfo::QmlImportsPath)});
    engine.setNetworkAccessManagerFactory(&networkFactory);
    engine.addUrlInterceptor(&interceptor);
}

} // namespace quorvel
