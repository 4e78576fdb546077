/*
 * Carries every request to GitHub. REST and GraphQL calls build a GitHubRequest and a
 * ResponseHandler and pass both to sendGitHubRequest. That method starts the exchange through
 * HttpFacility under one deadline timer, lets the handler read the answer, then cancels whatever
 * is left unread. Handlers record rate headers, turn rate refusals into RateLimitedError and other
 * error answers into GitHubApiError; sendGitHubRequest maps the remaining failures to TimeoutError
 * or NetworkError and tells the connectivity monitor. The demo marker token is answered by
 * DemoBackend, and the destructor cancels exchanges still open so their coroutines fail.
 */
#include "transport.h"

#include "github/connectivity_monitor.h"
#include "github/demo_backend.h"
#include "github/rate_limit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QMap>
#include <QTimer>
#include <memory>

namespace quorvel {

namespace {

QByteArray bearer(const QString &token)
{
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

QUrl withPath(const QUrl &base, const QString &path)
{
    QUrl url = base;
    // The path is appended to the base's path, so an API base with a prefix keeps it.
    url.setPath(base.path() + path);
    return url;
}

QByteArray jsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A bare value: write it inside an array and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Example: the string a becomes ["a"] and then "a" with its quotes; 5 becomes [5] and then 5.
    return wrapped.mid(1, wrapped.size() - 2);
}

QString encodeQuery(const QueryParams &params)
{
    QStringList parts;
    for (const auto &[name, value] : params) {
        // Names and values are percent-encoded separately and joined in their given order: ("q",
        // "a b") gives q=a%20b.
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'=' +
                     QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return parts.join(u'&');
}

// Every answer's rate headers go to the monitor's record; a refusal for rate reasons leaves as
// RateLimitedError, so that nobody takes it for missing permission.
void noteRateHeaders(const QPointer<RateLimits> &limits, const GitHubResponse &response)
{
    if (limits)
        limits->recordHeaders(response.headers());
}

void throwIfRateLimited(const QPointer<RateLimits> &limits, const GitHubResponse &response,
                        const QByteArray &body, const QJsonArray &graphqlErrors, const QString &detail)
{
    // Without a RateLimits, the wall clock is read instead.
    const qint64 now = limits ? limits->now() : QDateTime::currentMSecsSinceEpoch();
    const std::optional<RateLimitVerdict> verdict =
        rateLimitVerdict(response.status(), response.headers(), body, graphqlErrors, now);
    if (!verdict)
        return;
    // The refusal is recorded before throwing, so that later senders see it through refusedUntil.
    if (limits)
        limits->noteRefusal(verdict->resumeAt);
    throw RateLimitedError(response.status(), detail, verdict->resumeAt, verdict->primary);
}

// Shared between the exchange and its deadline timer.
} // namespace

void setQueryParam(QueryParams &params, const QString &name, const QString &value)
{
    // Only the first entry of that name is replaced, keeping its position: (per_page 100, page 1)
    // with per_page set to 30 gives (per_page 30, page 1).
    for (auto &param : params) {
        if (param.first == name) {
            param.second = value;
            return;
        }
    }
    params.append({name, value});
}

bool graphqlDocumentOnlyReads(const QString &document)
{
    qsizetype i = 0;
    const qsizetype n = document.size();
    for (;;) {
        // Leading whitespace, commas and # comments are skipped before the operation is read.
        while (i < n && (document.at(i).isSpace() || document.at(i) == u','))
            ++i;
        if (i < n && document.at(i) == u'#') {
            while (i < n && document.at(i) != u'\n')
                ++i;
            continue;
        }
        break;
    }
    // A document starting with { is the shorthand form, which can only be a query.
    if (i < n && document.at(i) == u'{')
        return true;
    const QStringView rest = QStringView(document).mid(i);
    // "query" counts only as a whole word: "query Q {" and "query{" read true, while "queryX" and
    // "mutation" read false.
    return rest.startsWith(u"query") &&
           (rest.size() == 5 || !(rest.at(5).isLetterOrNumber() || rest.at(5) == u'_'));
}

bool GitHubResponse::hasNoBody() const
{
    const int s = m_head.status;
    // These statuses carry no body, so readAll returns empty without waiting for chunks.
    return s == 101 || s == 103 || s == 204 || s == 205 || s == 304;
}

QCoro::Task<QByteArray> GitHubResponse::readAll()
{
    QByteArray body;
    if (hasNoBody()) {
        cancelBody();
        co_return body;
    }
    const std::shared_ptr<HttpExchange> exchange = m_exchange;
    // A response without an exchange cannot be read and fails as cancelled.
    if (!exchange)
        throw HttpError(HttpError::cancelledText());
    // Chunks are appended until the one that marks the end, whose bytes are not added.
    for (;;) {
        QCoro::Task<HttpBodyChunk> reading = exchange->readBody();
        const HttpBodyChunk chunk = co_await reading;
        if (chunk.end)
            break;
        body += chunk.bytes;
    }
    co_return body;
}

QCoro::Task<QJsonValue> GitHubResponse::readJson()
{
    const QByteArray body = co_await readAll();
    co_return parseJsonBody(body);
}

void GitHubResponse::cancelBody()
{
    if (m_exchange)
        m_exchange->cancel();
}

QJsonValue parseJsonBody(const QByteArray &body)
{
    // Any JSON value may be an answer; parse it as the single element of an array.
    QJsonParseError error;
    // Wrapping the body as an array element lets a bare string or number parse too. An empty body
    // gives an array of zero elements and a body such as 1,2 gives two; both fail with "unexpected
    // end of data".
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArrayLiteral("[") + body + QByteArrayLiteral("\n]"), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        const QString reason = error.error != QJsonParseError::NoError
                                   ? error.errorString()
                                   : QStringLiteral("unexpected end of data");
        throw JsonParseError(QStringLiteral("JSON Parse error: %1").arg(reason));
    }
    return doc.array().at(0);
}

// One exchange on its way, shared by its request, its deadline and the transport's list.
struct GitHubTransport::OpenExchange {
    bool fired = false;         // the deadline passed
    bool transportGone = false; // cancelled because the transport went
    std::shared_ptr<HttpExchange> exchange;
};

GitHubTransport::GitHubTransport(HttpFacility *http, QUrl apiBase, ConnectivityMonitor *monitor,
                                 DemoBackend *demo, std::chrono::milliseconds deadline)
    : m_http(http), m_apiBase(std::move(apiBase)), m_monitor(monitor), m_demo(demo), m_deadline(deadline)
{}

GitHubTransport::~GitHubTransport()
{
    // Marks each live exchange as ended by the transport before cancelling it, so its coroutine
    // fails without reporting GitHub unreachable.
    for (const std::weak_ptr<OpenExchange> &held : m_open) {
        if (const std::shared_ptr<OpenExchange> open = held.lock()) {
            open->transportGone = true;
            if (open->exchange)
                open->exchange->cancel();
        }
    }
}

void GitHubTransport::setMonitor(ConnectivityMonitor *monitor)
{
    m_monitor = monitor;
}

ConnectivityMonitor *GitHubTransport::monitor() const
{
    return m_monitor.data();
}

QUrl GitHubTransport::graphqlEndpoint() const
{
    return withPath(m_apiBase, QStringLiteral("/graphql"));
}

QCoro::Task<QJsonValue> GitHubTransport::sendGitHubRequest(GitHubRequest request,
                                                           ResponseHandler handleResponse)
{
    // The demo marker token never leaves the program, whoever tries to send it.
    if (headerValue(request.headers, "Authorization") == bearer(QLatin1String(kDemoToken)))
        throw GitHubApiError(400,
                             QCoreApplication::translate("GitHubErrors", "Not available on the demo board."));

    // Only copies of the transport's members are read after the first wait: the transport may be
    // gone by then, and its going fails this exchange.
    HttpFacility *http = m_http;
    QPointer<ConnectivityMonitor> monitor = m_monitor;
    // The OpenExchange is shared by this frame and the timer's lambda, while m_open holds only a
    // weak reference for the destructor; expired entries are dropped first so the list does not
    // grow.
    auto deadline = std::make_shared<OpenExchange>();
    std::erase_if(m_open, [](const std::weak_ptr<OpenExchange> &held) { return held.expired(); });
    m_open.push_back(deadline);
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // At the deadline the exchange is cancelled, and fired lets the failure path throw
    // TimeoutError instead of NetworkError.
    QObject::connect(timer.get(), &QTimer::timeout, [deadline] {
        deadline->fired = true;
        if (deadline->exchange)
            deadline->exchange->cancel();
    });

    bool begun = false;
    std::exception_ptr failure;
    QJsonValue result;
    try {
        HttpRequest outgoing;
        outgoing.method = request.method;
        outgoing.url = request.url;
        outgoing.headers = request.headers;
        outgoing.body = request.body;
        outgoing.resendable = request.resendable;
        // The same duration bounds connecting and, through the timer started next, the whole
        // exchange, including the handler's reading of the body.
        outgoing.connectTimeoutMs = int(m_deadline.count());
        timer->start(m_deadline);
        if (!http)
            throw HttpError(QStringLiteral("No HTTP facility"));
        deadline->exchange = http->start(outgoing);
        QCoro::Task<HttpResponseHead> sending = deadline->exchange->send();
        const HttpResponseHead head = co_await sending;
        // NetworkError is later told whether a response head had arrived.
        begun = true;
        if (monitor)
            monitor->recordContact();
        GitHubResponse response(deadline->exchange, head);
        // The handler runs inside the try and under the same deadline, so its own exceptions go
        // through the mapping below.
        QJsonValue handled = co_await handleResponse(response);
        result = handled;
    } catch (...) {
        failure = std::current_exception();
    }
    timer->stop();
    if (deadline->exchange)
        deadline->exchange->cancel(); // whatever the handler left unread

    if (!failure)
        co_return result;
    // GitHub's own refusals and unreadable answers propagate unchanged; every other failure is
    // mapped below.
    try {
        std::rethrow_exception(failure);
    } catch (const GitHubApiError &) {
        throw;
    } catch (const JsonParseError &) {
        throw;
    } catch (...) {
    }
    // Nothing is known of GitHub when the program itself ended the exchange.
    if (monitor && !deadline->transportGone)
        monitor->recordUnreachable();
    // A cancellation by the deadline reads as a timeout; any other failure caught here, including
    // cancellation by the destructor, ends as NetworkError.
    if (deadline->fired)
        throw TimeoutError();
    throw NetworkError(begun);
}

QCoro::Task<QJsonValue> GitHubTransport::restRequest(QString path, RestOptions options)
{
    // The demo token is answered by DemoBackend; its QMap keeps one value per name, the last one
    // inserted.
    if (options.token == QLatin1String(kDemoToken)) {
        if (!m_demo)
            throw GitHubApiError(
                400, QCoreApplication::translate("GitHubErrors", "Not available on the demo board."));
        QMap<QString, QString> params;
        for (const auto &[name, value] : std::as_const(options.params))
            params.insert(name, value);
        const QJsonValue answer = co_await m_demo->rest(options.method, path, params, options.body);
        co_return answer;
    }

    GitHubRequest request;
    request.url = withPath(m_apiBase, path);
    QueryParams unique;
    // Repeated names collapse into one: a later value replaces an earlier one in place.
    for (const auto &[name, value] : std::as_const(options.params))
        setQueryParam(unique, name, value);
    if (!unique.isEmpty())
        request.url.setQuery(encodeQuery(unique), QUrl::StrictMode);
    request.method = options.method.toUtf8();
    request.headers.append({QByteArray("Authorization"), bearer(options.token)});
    request.headers.append({QByteArray("Accept"),
                            options.accept.isEmpty() ? QByteArray(kDefaultAccept) : options.accept.toUtf8()});
    // An undefined body, as GET and DELETE leave it, sends no body and no Content-Type.
    if (!options.body.isUndefined()) {
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        request.body = jsonText(options.body);
    }
    request.headers.append({QByteArray("X-GitHub-Api-Version"), QByteArray(kApiVersion)});

    // A QPointer, so a handler still running after the RateLimits is gone skips recording.
    const QPointer<RateLimits> limits = m_monitor ? m_monitor->rateLimits() : nullptr;
    ResponseHandler handler = [limits](GitHubResponse response) -> QCoro::Task<QJsonValue> {
        noteRateHeaders(limits, response);
        if (!response.isSuccess()) {
            const QByteArray body = co_await response.readAll();
            const QString detail = errorDetail(body, response.statusText());
            // Rate refusals leave as RateLimitedError; any other non-2xx status becomes
            // GitHubApiError with the parsed detail.
            throwIfRateLimited(limits, response, body, {}, detail);
            throw GitHubApiError(response.status(), detail);
        }
        // A 204 answer is returned as undefined without reading the body.
        if (response.status() == 204) {
            response.cancelBody();
            co_return QJsonValue(QJsonValue::Undefined);
        }
        const QByteArray body = co_await response.readAll();
        // Only a JSON content type is parsed; other text, such as rendered HTML, comes back as a
        // string.
        if (response.header("content-type").contains("application/json"))
            co_return parseJsonBody(body);
        co_return QJsonValue(QString::fromUtf8(body));
    };
    const QJsonValue answer = co_await sendGitHubRequest(request, handler);
    co_return answer;
}

QCoro::Task<QJsonValue> GitHubTransport::restGet(QString path, QString token, QueryParams params,
                                                 QString accept)
{
    RestOptions options;
    options.token = token;
    options.params = params;
    options.accept = accept;
    const QJsonValue answer = co_await restRequest(path, options);
    co_return answer;
}

QCoro::Task<QJsonValue> GitHubTransport::restPost(QString path, QString token, QJsonValue body,
                                                  QString accept)
{
    RestOptions options;
    options.method = QStringLiteral("POST");
    options.token = token;
    options.body = body;
    options.accept = accept;
    const QJsonValue answer = co_await restRequest(path, options);
    co_return answer;
}

QCoro::Task<QJsonValue> GitHubTransport::restPatch(QString path, QString token, QJsonValue body,
                                                   QString accept)
{
    RestOptions options;
    options.method = QStringLiteral("PATCH");
    options.token = token;
    options.body = body;
    options.accept = accept;
    const QJsonValue answer = co_await restRequest(path, options);
    co_return answer;
}

QCoro::Task<> GitHubTransport::restDelete(QString path, QString token)
{
    RestOptions options;
    options.method = QStringLiteral("DELETE");
    options.token = token;
    const QJsonValue answer = co_await restRequest(path, options);
    Q_UNUSED(answer);
}

QCoro::Task<QJsonArray> GitHubTransport::restGetAllPages(QString path, QString token, QueryParams params,
                                                         QString accept)
{
    constexpr int kPageSize = 100;
    QJsonArray all;
    // Example: 250 entries take pages of 100, 100 and 50 and stop at the short third; exactly 200
    // needs a third request that returns none. A non-array answer reads as empty and also ends the
    // loop.
    for (int page = 1;; ++page) {
        RestOptions options;
        options.token = token;
        options.accept = accept;
        options.params = {{QStringLiteral("per_page"), QString::number(kPageSize)},
                          {QStringLiteral("page"), QString::number(page)}};
        // Caller parameters are set over per_page and page, replacing them where the names match.
        for (const auto &[name, value] : std::as_const(params))
            setQueryParam(options.params, name, value);
        const QJsonValue answer = co_await restRequest(path, options);
        const QJsonArray entries = answer.toArray();
        for (const QJsonValue &entry : entries)
            all.append(entry);
        if (entries.size() < kPageSize)
            break;
    }
    co_return all;
}

namespace {

GitHubRequest graphqlPost(const QUrl &endpoint, const QString &document, const QJsonObject &variables,
                          const QString &token)
{
    GitHubRequest request;
    request.url = endpoint;
    request.method = "POST";
    request.headers = {{"Authorization", bearer(token)},
                       {"Accept", "application/json"},
                       {"Content-Type", "application/json"},
                       {"X-GitHub-Api-Version", GitHubTransport::kApiVersion}};
    QJsonObject payload;
    payload.insert(QLatin1String("query"), document);
    payload.insert(QLatin1String("variables"), variables);
    request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    // resendable is passed on to the HttpRequest and is set only for documents that
    // graphqlDocumentOnlyReads accepts, so mutations go out with it false.
    request.resendable = graphqlDocumentOnlyReads(document);
    return request;
}

// GitHub's whole answer (data, errors and its single sign-on header), or the error it stands for.
// With partial, errors beside data are the caller's to read: a list query may be refused in one
// part (an organisation) and answered in the rest.
ResponseHandler graphqlAnswerHandler(QPointer<RateLimits> limits, bool partial)
{
    // A non-2xx answer fails as in REST. A 2xx answer with errors is first checked for
    // RATE_LIMITED entries; then, unless partial is on and data is an object, it throws
    // GitHubApiError.
    return [limits, partial](GitHubResponse response) -> QCoro::Task<QJsonValue> {
        noteRateHeaders(limits, response);
        if (!response.isSuccess()) {
            const QByteArray body = co_await response.readAll();
            const QString detail = errorDetail(body, response.statusText());
            throwIfRateLimited(limits, response, body, {}, detail);
            throw GitHubApiError(response.status(), detail);
        }
        const QJsonValue raw = co_await response.readJson();
        const QJsonObject answer = raw.toObject();
        const QJsonArray errors = answer.value(QLatin1String("errors")).toArray();
        if (!errors.isEmpty()) {
            const QString detail = graphqlErrorDetail(errors);
            throwIfRateLimited(limits, response, {}, errors, detail);
            // Nothing answered at all: the whole query failed, not one part of it.
            if (!partial || !answer.value(QLatin1String("data")).isObject())
                throw GitHubApiError(response.status(), detail);
        }
        // The answer is repacked with its x-github-sso header so that graphqlPartialRequest can
        // return that too.
        co_return QJsonObject{{QStringLiteral("data"), answer.value(QLatin1String("data"))},
                              {QStringLiteral("errors"), errors},
                              {QStringLiteral("sso"), QString::fromLatin1(response.header("x-github-sso"))}};
    };
}

} // namespace

QCoro::Task<QJsonObject> GitHubTransport::graphqlRequest(QString document, QJsonObject variables,
                                                         QString token)
{
    // The demo token is answered by DemoBackend, or refused when none is set.
    if (token == QLatin1String(kDemoToken)) {
        if (!m_demo)
            throw GitHubApiError(
                400, QCoreApplication::translate("GitHubErrors", "Not available on the demo board."));
        const QJsonValue answer = co_await m_demo->graphql(document, variables);
        co_return answer.toObject();
    }

    const GitHubRequest request = graphqlPost(graphqlEndpoint(), document, variables, token);
    const ResponseHandler handler =
        graphqlAnswerHandler(m_monitor ? m_monitor->rateLimits() : nullptr, false);
    const QJsonValue sent = co_await sendGitHubRequest(request, handler);
    // Only data is returned: with partial off, any errors have already thrown.
    co_return sent.toObject().value(QLatin1String("data")).toObject();
}

QCoro::Task<GraphqlAnswer> GitHubTransport::graphqlPartialRequest(QString document, QJsonObject variables,
                                                                  QString token)
{
    if (token == QLatin1String(kDemoToken)) {
        // The demo answer carries no errors or sso header, so only data is filled.
        QCoro::Task<QJsonObject> asking = graphqlRequest(document, variables, token);
        GraphqlAnswer answer;
        answer.data = co_await asking;
        co_return answer;
    }

    const GitHubRequest request = graphqlPost(graphqlEndpoint(), document, variables, token);
    // With partial on, errors beside a data object are kept for the caller.
    const ResponseHandler handler = graphqlAnswerHandler(m_monitor ? m_monitor->rateLimits() : nullptr, true);
    const QJsonValue sent = co_await sendGitHubRequest(request, handler);
    const QJsonObject packed = sent.toObject();
    GraphqlAnswer answer;
    answer.data = packed.value(QLatin1String("data")).toObject();
    answer.errors = packed.value(QLatin1String("errors")).toArray();
    // The sso header is empty text when the answer had none.
    answer.sso = packed.value(QLatin1String("sso")).toString().toLatin1();
    co_return answer;
}

} // namespace quorvel
