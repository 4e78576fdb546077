#include "http_facility.h"

#include "one_shot_body.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <utility>

namespace quorvel {

namespace {

constexpr auto kApiHost = "api.github.com";

#ifdef QUORVEL_DEV_ENDPOINTS
// Test builds point the program at a loopback fake of GitHub's API.
QUrl devApiBase()
{
    const QString text = qEnvironmentVariable("QUORVEL_DEV_API_URL").trimmed();
    if (text.isEmpty())
        return {};
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return {};
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}
#endif

int effectivePort(const QUrl &url)
{
    return url.port(url.scheme() == u"https" ? 443 : 80);
}

} // namespace

QUrl githubApiBase()
{
#ifdef QUORVEL_DEV_ENDPOINTS
    const QUrl dev = devApiBase();
    if (dev.isValid() && !dev.isEmpty())
        return dev;
#endif
    return QUrl(QStringLiteral("https://%1").arg(QLatin1String(kApiHost)));
}

bool isAllowedApiUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || !url.userInfo().isEmpty())
        return false;
#ifdef QUORVEL_DEV_ENDPOINTS
    const QUrl dev = devApiBase();
    if (dev.isValid() && !dev.isEmpty() && url.scheme() == dev.scheme() &&
        url.host().compare(dev.host(), Qt::CaseInsensitive) == 0 && effectivePort(url) == effectivePort(dev))
        return true;
#endif
    return url.scheme() == u"https" &&
           url.host().compare(QLatin1String(kApiHost), Qt::CaseInsensitive) == 0 && effectivePort(url) == 443;
}

QByteArray headerValue(const HttpHeaders &headers, QByteArrayView name)
{
    QByteArray value;
    bool found = false;
    for (const auto &[key, v] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            value += ", ";
        value += v;
        found = true;
    }
    if (found && value.isNull())
        value = QByteArray("");
    return value;
}

bool HttpRequest::mayBeResent() const
{
    if (resendable)
        return *resendable;
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

namespace {

// Whether a finished reply failed on the way rather than answered with an error status. Qt turns
// error statuses into content, protocol-operation and server errors; everything else, and a
// request Qt could not send again (ContentReSendError), is the exchange itself failing.
bool failedInTransit(const QNetworkReply *reply)
{
    const int code = reply->error();
    if (code == QNetworkReply::NoError)
        return false;
    const bool statusError =
        code >= QNetworkReply::ContentAccessDenied && code != QNetworkReply::ContentReSendError &&
        code != QNetworkReply::ProtocolUnknownError && code != QNetworkReply::ProtocolFailure;
    return !statusError || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Qt 6.4 sometimes ends a reply without an error when the connection is reset in the middle of
// a body of known length; the bytes delivered tell. Compressed bodies are left alone: Qt
// unpacks them, so their length is not the announced one.
bool bodyCutShort(const QNetworkReply *reply, qint64 delivered)
{
    if (!reply->hasRawHeader("Content-Length"))
        return false;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    bool ok = false;
    const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && delivered < announced;
}

// The reason a finished reply failed on the way, or nothing when it answered (even with an error
// status).
QString transitFailure(const QNetworkReply *reply)
{
    if (!failedInTransit(reply))
        return {};
    if (reply->error() == QNetworkReply::ContentReSendError)
        return QStringLiteral("Connection closed before the answer");
    return reply->errorString();
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether the reply has the head of its answer. The head of a redirection that is about to be
// followed is not the answer.
bool hasAnswerHead(const QNetworkReply *reply, bool followsRedirects)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    const bool beingRedirected = followsRedirects && isRedirectStatus(status.toInt()) &&
                                 reply->hasRawHeader("Location") && !reply->isFinished();
    return !beingRedirected;
}

bool followsRedirects(const HttpRequest &request)
{
    return !(request.maxRedirections && *request.maxRedirections <= 0);
}

} // namespace

HttpFacility::HttpFacility(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_network(network)
{}

std::shared_ptr<HttpExchange> HttpFacility::start(HttpRequest request)
{
    if (!isAllowedApiUrl(request.url))
        throw HttpError(QStringLiteral("URL not allowed: %1").arg(request.url.toDisplayString()));
    return std::make_shared<HttpExchange>(m_network, std::move(request), m_open);
}

HttpExchange::HttpExchange(QPointer<QNetworkAccessManager> network, HttpRequest request,
                           std::shared_ptr<int> open)
    : m_network(std::move(network)), m_request(std::move(request)), m_open(std::move(open))
{
    ++*m_open;
}

HttpExchange::~HttpExchange()
{
    close();
}

void HttpExchange::close()
{
    if (m_closed)
        return;
    m_closed = true;
    --*m_open;
    if (m_connectTimer)
        m_connectTimer->stop();
    if (QNetworkReply *reply = m_reply) {
        // Aborting finishes the reply, which wakes whatever waits on it from the event loop.
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
}

QNetworkReply *HttpExchange::post()
{
    const HttpRequest &asked = m_request;
    QNetworkRequest request(asked.url);
    for (const auto &[name, value] : asked.headers)
        request.setRawHeader(name, value);
    // Every hop of a redirection is checked against the same allow-list as the first URL.
    if (!followsRedirects(asked)) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        if (asked.maxRedirections)
            request.setMaximumRedirectsAllowed(*asked.maxRedirections);
    }

    QNetworkReply *reply = nullptr;
    if (asked.mayBeResent()) {
        reply = asked.body ? m_network->sendCustomRequest(request, asked.method, *asked.body)
                           : m_network->sendCustomRequest(request, asked.method);
    } else {
        // An edit is sent at most once: a connection that closes before the answer reaches the
        // program as a failure, whose caller checks GitHub before anything is sent again. The
        // body is streamed as it stands (its length given, nothing buffered) so that Qt cannot
        // rewind it, and over HTTP/1.1, where that refusal to resend is what Qt does.
        const QByteArray bytes = asked.body.value_or(QByteArray());
        request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        auto *body = new OneShotBody(bytes);
        reply = m_network->sendCustomRequest(request, asked.method, body);
        body->setParent(reply);
    }

    // Qt asks before following a redirection; only the allow-list may say yes.
    QObject::connect(reply, &QNetworkReply::redirected, &m_news, [this, reply](const QUrl &target) {
        if (isAllowedApiUrl(target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        m_error = QStringLiteral("Redirect refused: %1").arg(target.toDisplayString());
        reply->abort();
    });
    // One wake per wait: QCoro resumes through a queued call that holds the awaitable, so a second
    // signal queued behind the first would run on an awaitable already gone.
    const auto tell = [this] {
        if (!std::exchange(m_awaitingNews, false))
            return;
        Q_EMIT m_news.arrived();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &m_news, tell);
    QObject::connect(reply, &QNetworkReply::finished, &m_news, tell);
    QObject::connect(reply, &QObject::destroyed, &m_news, tell);
    if (asked.connectTimeoutMs && *asked.connectTimeoutMs > 0) {
        // The time to connect and hand over the request; waiting for the answer is the caller's
        // deadline.
        m_connectTimer = std::make_unique<QTimer>();
        m_connectTimer->setSingleShot(true);
        m_connectTimer->setTimerType(Qt::PreciseTimer);
        QTimer *timer = m_connectTimer.get();
        QObject::connect(reply, &QNetworkReply::requestSent, timer, &QTimer::stop);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
        QObject::connect(timer, &QTimer::timeout, &m_news, [this, reply] {
            if (reply->isFinished())
                return;
            m_error = QStringLiteral("Connection timed out");
            reply->abort();
        });
        timer->start(*asked.connectTimeoutMs);
    }
    return reply;
}

QCoro::Task<HttpResponseHead> HttpExchange::send()
{
    // Held for as long as the exchange is awaited.
    const std::shared_ptr<HttpExchange> self = shared_from_this();
    if (m_closed)
        throw HttpError(HttpError::cancelledText());
    if (m_reply)
        throw HttpError(QStringLiteral("Request already sent"));
    if (!m_network)
        throw HttpError(QStringLiteral("No network access"));
    QNetworkReply *reply = post();
    m_reply = reply;

    const bool redirects = followsRedirects(m_request);
    while (!m_closed && m_error.isEmpty() && !reply->isFinished() && !hasAnswerHead(reply, redirects)) {
        QCoro::Task<> waiting = news();
        co_await waiting;
        if (!m_reply)
            close(); // destroyed with its manager
    }
    if (m_closed)
        throw HttpError(HttpError::cancelledText());
    if (m_error.isEmpty() && reply->isFinished())
        m_error = transitFailure(reply); // an HTTP error status is an answer, not a failure
    if (!m_error.isEmpty() || !hasAnswerHead(reply, redirects)) {
        const QString text = m_error.isEmpty() ? QStringLiteral("No answer") : m_error;
        close();
        throw HttpError(text);
    }
    if (m_connectTimer)
        m_connectTimer->stop();

    HttpResponseHead head;
    head.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    head.statusText =
        QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    head.url = reply->url();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        head.headers.append({name, value});
    co_return head;
}

QCoro::Task<HttpBodyChunk> HttpExchange::readBody()
{
    const std::shared_ptr<HttpExchange> self = shared_from_this();
    for (;;) {
        QNetworkReply *reply = m_reply;
        if (m_closed || !reply) {
            close();
            throw HttpError(HttpError::cancelledText());
        }
        if (reply->bytesAvailable() > 0) {
            HttpBodyChunk chunk;
            chunk.bytes = reply->readAll();
            m_delivered += chunk.bytes.size();
            co_return chunk;
        }
        if (reply->isFinished() || !m_error.isEmpty()) {
            QString error = m_error.isEmpty() ? transitFailure(reply) : m_error;
            if (error.isEmpty() && m_request.method != "HEAD" && bodyCutShort(reply, m_delivered))
                error = QStringLiteral("Connection closed in the middle of the answer");
            close();
            if (!error.isEmpty())
                throw HttpError(error);
            HttpBodyChunk end;
            end.end = true;
            co_return end;
        }
        QCoro::Task<> waiting = news();
        co_await waiting;
    }
}

// Resumed from the event loop once the reply has news. The awaitable is a named local: its wait
// uses it after resuming.
QCoro::Task<> HttpExchange::news()
{
    auto arrived = qCoro(&m_news, &HttpExchangeNews::arrived);
    m_awaitingNews = true;
    co_await arrived;
}

} // namespace quorvel
