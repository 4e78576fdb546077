#include "http_facility.h"

#include "one_shot_body.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <coroutine>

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

} // namespace

// One exchange: the request as started, then its reply, and the one coroutine waiting on it.
class HttpExchange {
public:
    HttpRequest request;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QTimer> connectTimer;
    bool sent = false;
    bool headReady = false;
    bool finished = false;
    bool cancelled = false;
    bool closed = false;  // taken out of the facility: cancelled, or its body has ended
    QString error;        // the network's error text once the exchange failed
    qint64 delivered = 0; // body bytes handed to the reader
    std::coroutine_handle<> waiter;
    bool wakeQueued = false;
};

namespace {

// Suspends until the facility wakes the exchange's waiter. Held in a named local by its users.
struct ExchangeChange {
    HttpExchange *exchange;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { exchange->waiter = waiting; }
    void await_resume() const noexcept {}
};

} // namespace

HttpFacility::HttpFacility(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_network(network)
{}

HttpFacility::~HttpFacility()
{
    for (const auto &exchange : std::as_const(m_exchanges)) {
        if (exchange->reply) {
            exchange->reply->abort();
            delete exchange->reply.data();
        }
    }
}

std::shared_ptr<HttpExchange> HttpFacility::find(quint64 handle) const
{
    return m_exchanges.value(handle);
}

void HttpFacility::wake(const std::shared_ptr<HttpExchange> &exchange)
{
    // Resume from the event loop, never from inside the network's own signal.
    if (!exchange->waiter || exchange->wakeQueued)
        return;
    exchange->wakeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [exchange] {
            exchange->wakeQueued = false;
            const std::coroutine_handle<> waiting = std::exchange(exchange->waiter, nullptr);
            if (waiting)
                waiting.resume();
        },
        Qt::QueuedConnection);
}

void HttpFacility::finish(quint64 handle)
{
    const std::shared_ptr<HttpExchange> exchange = m_exchanges.take(handle);
    if (!exchange)
        return;
    exchange->closed = true;
    if (exchange->connectTimer)
        exchange->connectTimer->stop();
    if (exchange->reply) {
        if (!exchange->reply->isFinished())
            exchange->reply->abort();
        exchange->reply->deleteLater();
    }
    wake(exchange);
}

quint64 HttpFacility::start(HttpRequest request)
{
    if (!isAllowedApiUrl(request.url))
        throw HttpError(QStringLiteral("URL not allowed: %1").arg(request.url.toDisplayString()));
    auto exchange = std::make_shared<HttpExchange>();
    exchange->request = std::move(request);
    const quint64 handle = m_nextHandle++;
    m_exchanges.insert(handle, exchange);
    return handle;
}

QCoro::Task<HttpResponseHead> HttpFacility::send(quint64 handle)
{
    const std::shared_ptr<HttpExchange> exchange = find(handle);
    if (!exchange || exchange->cancelled)
        throw HttpError(HttpError::cancelledText());
    if (exchange->sent)
        throw HttpError(QStringLiteral("Request already sent"));
    if (!m_network)
        throw HttpError(QStringLiteral("No network access"));
    exchange->sent = true;

    const HttpRequest &asked = exchange->request;
    QNetworkRequest request(asked.url);
    for (const auto &[name, value] : asked.headers)
        request.setRawHeader(name, value);
    // Every hop of a redirection is checked against the same allow-list as the first URL.
    if (asked.maxRedirections && *asked.maxRedirections <= 0) {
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
    exchange->reply = reply;

    // The connections hold the exchange; they go with the reply.
    const std::shared_ptr<HttpExchange> ex = exchange;
    const bool followsRedirects = !(asked.maxRedirections && *asked.maxRedirections <= 0);
    // The head of a redirection that is about to be followed is not the answer.
    auto isBeingRedirected = [reply, followsRedirects] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool redirect =
            status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        return followsRedirects && redirect && reply->hasRawHeader("Location") && !reply->isFinished();
    };
    auto markHead = [ex, reply, isBeingRedirected] {
        if (!ex->headReady && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
            !isBeingRedirected()) {
            ex->headReady = true;
            if (ex->connectTimer)
                ex->connectTimer->stop();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this, ex, markHead] {
        markHead();
        wake(ex);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, this, [this, ex, markHead] {
        markHead();
        wake(ex);
    });
    QObject::connect(reply, &QNetworkReply::requestSent, this, [ex] {
        if (ex->connectTimer)
            ex->connectTimer->stop();
    });
    QObject::connect(reply, &QNetworkReply::redirected, this, [ex, reply](const QUrl &target) {
        if (isAllowedApiUrl(target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        ex->error = QStringLiteral("Redirect refused: %1").arg(target.toDisplayString());
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, this, [this, ex, reply, markHead] {
        ex->finished = true;
        if (ex->connectTimer)
            ex->connectTimer->stop();
        if (reply->error() == QNetworkReply::NoError || ex->cancelled) {
            markHead();
        } else if (ex->error.isEmpty()) {
            // An HTTP error status is an answer, not a failure; only a failed exchange fails.
            if (!failedInTransit(reply))
                markHead();
            else if (reply->error() == QNetworkReply::ContentReSendError)
                ex->error = QStringLiteral("Connection closed before the answer");
            else
                ex->error = reply->errorString();
        }
        wake(ex);
    });
    if (asked.connectTimeoutMs && *asked.connectTimeoutMs > 0) {
        ex->connectTimer = std::make_unique<QTimer>();
        ex->connectTimer->setSingleShot(true);
        ex->connectTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(ex->connectTimer.get(), &QTimer::timeout, reply, [ex, reply] {
            if (ex->headReady || ex->finished)
                return;
            ex->error = QStringLiteral("Connection timed out");
            reply->abort();
        });
        ex->connectTimer->start(*asked.connectTimeoutMs);
    }

    while (!exchange->closed && exchange->error.isEmpty() && !exchange->headReady && !exchange->finished) {
        ExchangeChange change{exchange.get()};
        co_await change;
    }
    if (exchange->cancelled || exchange->closed)
        throw HttpError(HttpError::cancelledText());
    if (!exchange->error.isEmpty() || !exchange->headReady) {
        const QString text = exchange->error.isEmpty() ? QStringLiteral("No answer") : exchange->error;
        finish(handle);
        throw HttpError(text);
    }

    HttpResponseHead head;
    head.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    head.statusText =
        QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    head.url = reply->url();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        head.headers.append({name, value});
    head.body = handle;
    co_return head;
}

QCoro::Task<HttpBodyChunk> HttpFacility::readBody(quint64 handle)
{
    const std::shared_ptr<HttpExchange> exchange = find(handle);
    if (!exchange || !exchange->sent)
        throw HttpError(HttpError::cancelledText());
    for (;;) {
        if (exchange->cancelled || exchange->closed)
            throw HttpError(HttpError::cancelledText());
        QNetworkReply *reply = exchange->reply;
        if (reply && reply->bytesAvailable() > 0) {
            HttpBodyChunk chunk;
            chunk.bytes = reply->readAll();
            exchange->delivered += chunk.bytes.size();
            co_return chunk;
        }
        if (exchange->finished || !exchange->error.isEmpty()) {
            QString error = exchange->error;
            if (error.isEmpty() && reply && exchange->request.method != "HEAD" &&
                bodyCutShort(reply, exchange->delivered))
                error = QStringLiteral("Connection closed in the middle of the answer");
            finish(handle);
            if (!error.isEmpty())
                throw HttpError(error);
            HttpBodyChunk end;
            end.end = true;
            co_return end;
        }
        ExchangeChange change{exchange.get()};
        co_await change;
    }
}

void HttpFacility::cancelRequest(quint64 handle)
{
    const std::shared_ptr<HttpExchange> exchange = find(handle);
    if (!exchange)
        return;
    exchange->cancelled = true;
    finish(handle);
}

void HttpFacility::cancelBody(quint64 handle)
{
    cancelRequest(handle);
}

} // namespace quorvel
