/*
 * Serves the fake GitHub over HTTP on localhost. HttpFront parses each request and hands it, with
 * its socket, to handle. handle names a route, records the request, applies any rate-limit rules
 * and any queued Fault, builds an Answer and writes it to the socket by hand. Routes are the
 * GraphQL operation name, a REST pattern such as "GET /repos/:owner/:repo", or else the method
 * plus the raw path. Tests pass the same strings to setFault, requestCount and requests. Every
 * written answer ends with Connection: close.
 */
#include "fake_github.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

namespace fakegithub {

namespace {

// Ends the connection with a TCP reset rather than an orderly close.
void resetConnection(QTcpSocket *socket)
{
    // Turning linger on with a zero timeout makes the close discard unsent data and send RST
    // instead of FIN.
    const struct linger hard {
        1, 0
    };
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    socket->abort();
}

} // namespace

// Parses requests with QtHttpServer and hands each, with its socket, to the fake. Answers are
// written to the socket by hand, so that heads can be late and bodies can stall or break off.
class HttpFront : public QAbstractHttpServer {
public:
    explicit HttpFront(FakeGitHub *owner) : m_owner(owner) {}

protected:
    // Returning true claims every request, so only the fake writes to the socket.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        RecordedRequest recorded;
        recorded.method = methodName(request.method());
        recorded.path = request.url().path();
        recorded.query = request.query();
        recorded.headers = request.headers();
        recorded.body = request.body();
        m_owner->handle(std::move(recorded), socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    static QByteArray methodName(QHttpServerRequest::Method method)
    {
        switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        default:
            // Other methods are recorded as OTHER, so a known path still gets a route such as
            // "OTHER /user".
            return "OTHER";
        }
    }
    FakeGitHub *m_owner;
};

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // Header names compare case-insensitively and the first match wins. An absent header and an
    // empty value both give an empty array.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString cursorFor(int index)
{
    // The cursor is the base64 of "cursor:" followed by the decimal index, and positionOf reverses
    // it.
    return QString::fromLatin1(QByteArray("cursor:" + QByteArray::number(index)).toBase64());
}

int positionOf(const QString &cursor)
{
    const QByteArray text = QByteArray::fromBase64(cursor.toLatin1());
    // Text that is not base64 of that prefix, or a non-numeric tail such as "cursor:x", gives -1.
    if (!text.startsWith("cursor:"))
        return -1;
    bool ok = false;
    const int n = text.mid(7).toInt(&ok);
    return ok ? n : -1;
}

QString restRoute(const QByteArray &method, const QString &path, QStringList *args)
{
    // Each regex is anchored and [^/]+ cannot cross a slash, so "/repos/a/b/labels" matches only
    // the labels entry. The issue number accepts digits only, so "issues/comments/7" cannot be
    // read as issue "comments".
    static const QList<QPair<QString, QString>> patterns = {
        {QStringLiteral("/rate_limit"), QStringLiteral("/rate_limit")},
        {QStringLiteral("/user"), QStringLiteral("/user")},
        {QStringLiteral("/user/orgs"), QStringLiteral("/user/orgs")},
        {QStringLiteral("/user/repos"), QStringLiteral("/user/repos")},
        {QStringLiteral("/users/:login/orgs"), QStringLiteral("/users/([^/]+)/orgs")},
        {QStringLiteral("/repos/:owner/:repo"), QStringLiteral("/repos/([^/]+)/([^/]+)")},
        {QStringLiteral("/repos/:owner/:repo/labels"), QStringLiteral("/repos/([^/]+)/([^/]+)/labels")},
        {QStringLiteral("/repos/:owner/:repo/issues/:number/comments"),
         QStringLiteral("/repos/([^/]+)/([^/]+)/issues/([0-9]+)/comments")},
        {QStringLiteral("/repos/:owner/:repo/issues/comments/:id"),
         QStringLiteral("/repos/([^/]+)/([^/]+)/issues/comments/([0-9]+)")},
        {QStringLiteral("/markdown"), QStringLiteral("/markdown")},
    };
    for (const auto &[name, pattern] : patterns) {
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        const QRegularExpressionMatch match = re.match(path);
        if (!match.hasMatch())
            continue;
        // args changes only on a match, so callers see their old contents when the route is empty.
        if (args) {
            args->clear();
            for (int i = 1; i <= match.lastCapturedIndex(); ++i)
                args->append(match.captured(i));
        }
        // The method is not checked. For example, GET /repos/a/b gives "GET /repos/:owner/:repo"
        // with args ["a","b"], and DELETE /user still gets a route.
        return QString::fromLatin1(method) + u' ' + name;
    }
    return {};
}

FakeGitHub::FakeGitHub(QObject *parent) : QObject(parent) {}

FakeGitHub::~FakeGitHub() = default;

bool FakeGitHub::start(quint16 port)
{
    // Any running server is stopped first, so a failed listen leaves nothing running and m_port
    // unchanged.
    stop();
    auto front = std::make_unique<HttpFront>(this);
    const quint16 bound = front->listen(QHostAddress::LocalHost, port);
    if (bound == 0)
        return false;
    m_front = std::move(front);
    m_port = bound;
    return true;
}

void FakeGitHub::stop()
{
    if (!m_front)
        return;
    // Cut every open connection: each socket belongs to its listening server.
    for (QTcpServer *server : m_front->servers()) {
        for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
            socket->abort();
        server->close();
    }
    m_front.reset();
}

bool FakeGitHub::restart()
{
    // Reuses the last bound port so baseUrl stays the same. This fails if that port is now taken.
    return start(m_port);
}

bool FakeGitHub::isRunning() const
{
    return m_front != nullptr;
}

QUrl FakeGitHub::baseUrl() const
{
    // Uses the stored port even when the server is stopped.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

bool FakeGitHub::loadFixture(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A top-level array parses but is refused here, the same as broken JSON.
    if (!doc.isObject()) {
        if (error)
            *error = parseError.errorString();
        return false;
    }
    // Replaces the whole state, counter included. Recorded requests, faults and rate limits are
    // kept.
    m_data = Data::fromJson(doc.object());
    return true;
}

void FakeGitHub::setFault(const QString &route, Fault fault)
{
    // Only one fault exists per route, so a new one replaces the old. The route "*" applies to
    // requests with no fault of their own.
    m_faults.insert(route, std::move(fault));
}

void FakeGitHub::clearFault(const QString &route)
{
    m_faults.remove(route);
}

void FakeGitHub::clearFaults()
{
    m_faults.clear();
}

void FakeGitHub::setRateLimits(std::optional<RateLimitRules> rules)
{
    if (rules)
        m_limits.emplace(std::move(*rules));
    else
        m_limits.reset();
}

Fault Fault::secondaryLimit(int retryAfterSeconds, int status)
{
    Fault f = withStatus(
        status, R"({"message":"You have exceeded a secondary rate limit. Please wait a few minutes before )"
                R"(you try again.","documentation_url":"https://docs.github.com/rest"})");
    // refuses keeps answer() from running, so the request changes no data.
    f.refuses = true;
    f.headers = {{"retry-after", QByteArray::number(retryAfterSeconds)}};
    return f;
}

Fault Fault::primaryLimit(qint64 resetSeconds)
{
    Fault f = withStatus(
        403,
        R"({"message":"API rate limit exceeded for user ID 1.","documentation_url":"https://docs.github.com/rest"})");
    f.refuses = true;
    f.headers = {{"x-ratelimit-remaining", "0"},
                 {"x-ratelimit-reset", QByteArray::number(resetSeconds)},
                 {"x-ratelimit-resource", "core"}};
    return f;
}

Fault Fault::graphqlRateLimited(qint64 resetSeconds)
{
    Fault f;
    f.refuses = true;
    // The errors array replaces data entirely, so the client gets no partial result.
    f.dropData = true;
    f.graphqlErrors = QJsonArray{
        QJsonObject{{QStringLiteral("type"), QStringLiteral("RATE_LIMITED")},
                    {QStringLiteral("message"), QStringLiteral("API rate limit exceeded for user ID 1.")}}};
    f.headers = {{"x-ratelimit-remaining", "0"},
                 {"x-ratelimit-reset", QByteArray::number(resetSeconds)},
                 {"x-ratelimit-resource", "graphql"}};
    return f;
}

int FakeGitHub::requestCount(const QString &route) const
{
    int n = 0;
    for (const RecordedRequest &r : m_requests) {
        if (r.route == route)
            ++n;
    }
    return n;
}

QList<RecordedRequest> FakeGitHub::requests(const QString &route) const
{
    if (route.isEmpty())
        return m_requests;
    QList<RecordedRequest> matching;
    for (const RecordedRequest &r : m_requests) {
        if (r.route == route)
            matching.append(r);
    }
    return matching;
}

void FakeGitHub::clearRequests()
{
    m_requests.clear();
}

std::optional<Fault> FakeGitHub::takeFault(const QString &route)
{
    // Looks for the exact route first and then "*". A fault with times above zero counts down and
    // is removed when it reaches zero. With times 2, the first call leaves 1 and the second
    // removes it. A fault with times zero or below stays until cleared.
    for (const QString &key : {route, QStringLiteral("*")}) {
        auto it = m_faults.find(key);
        if (it == m_faults.end())
            continue;
        // Copied before the countdown, so the returned fault still carries the earlier times.
        Fault fault = *it;
        if (it->times > 0 && --it->times == 0)
            m_faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

void FakeGitHub::handle(RecordedRequest request, QTcpSocket *socket)
{
    if (request.path == u"/graphql" && request.method == "POST") {
        const QJsonObject payload = QJsonDocument::fromJson(request.body).object();
        request.document = payload.value(QLatin1String("query")).toString();
        request.variables = payload.value(QLatin1String("variables")).toObject();
        // Takes the first name after query or mutation. An anonymous operation gives an empty
        // route, which becomes "POST /graphql" below.
        static const QRegularExpression head(
            QStringLiteral(R"(\b(?:query|mutation)\b\s+([_A-Za-z][_0-9A-Za-z]*))"));
        request.route = head.match(request.document).captured(1);
    } else {
        request.route = restRoute(request.method, request.path);
    }
    if (request.route.isEmpty())
        request.route = QString::fromLatin1(request.method) + u' ' + request.path;
    // Recorded before limits and faults, so refused and cut requests are still counted.
    m_requests.append(request);

    QList<QPair<QByteArray, QByteArray>> rateHeaders;
    if (m_limits) {
        const bool graphql = request.path == u"/graphql";
        // GraphQL counts as a write only when the document starts with mutation. For REST,
        // anything other than GET and HEAD is a write.
        const bool writes = graphql ? request.document.trimmed().startsWith(QLatin1String("mutation"))
                                    : request.method != "GET" && request.method != "HEAD";
        RateDecision decision = m_limits->admit(graphql, writes);
        // A refusal from the limits uses up no fault and builds no answer.
        if (decision.refused) {
            Q_EMIT requestReceived(request.route);
            Answer refused;
            refused.status = decision.status;
            refused.headers = decision.headers;
            refused.body = decision.body;
            write(QPointer<QTcpSocket>(socket), refused, Fault{});
            return;
        }
        rateHeaders = decision.headers;
    }

    const std::optional<Fault> fault = takeFault(request.route);
    // The connection drops before answer() runs, so the state is unchanged. AfterApplying runs
    // answer(), which changes the state, and then drops, so the client sees a failure although the
    // change happened.
    if (fault && fault->cut == Fault::Cut::BeforeApplying) {
        Q_EMIT requestReceived(request.route);
        socket->abort();
        return;
    }
    Answer answer;
    // Refusing skips answer() entirely. The placeholder "{}" body lets GraphQL errors below merge
    // into an object.
    if (fault && fault->refuses) {
        answer.headers = {{"Content-Type", "application/json; charset=utf-8"}};
        answer.body = "{}";
    } else {
        answer = this->answer(request);
    }
    if (fault && fault->cut == Fault::Cut::AfterApplying) {
        Q_EMIT requestReceived(request.route);
        socket->abort();
        return;
    }
    Fault applied = fault.value_or(Fault{});
    if (fault) {
        // A fault status replaces the body and all headers, including content type and scopes,
        // before the fault's own headers are added.
        if (fault->status) {
            answer.status = *fault->status;
            answer.body = fault->body;
            answer.headers = {{"Content-Type", fault->contentType}};
        }
        if (fault->graphqlErrors) {
            // A body that is not a JSON object parses as empty, so the result holds only errors.
            QJsonObject payload = QJsonDocument::fromJson(answer.body).object();
            if (fault->dropData)
                payload.remove(QLatin1String("data"));
            payload.insert(QLatin1String("errors"), *fault->graphqlErrors);
            answer.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
        }
        if (fault->reason)
            answer.reason = fault->reason;
        answer.headers.append(fault->headers);
        // Scopes can be kept from the data, removed, or replaced by a fixed value. Header names
        // match case-insensitively for the removal.
        if (fault->scopes != Fault::Scopes::FromData) {
            answer.headers.removeIf(
                [](const auto &h) { return h.first.compare("x-oauth-scopes", Qt::CaseInsensitive) == 0; });
            if (fault->scopes == Fault::Scopes::Value)
                answer.headers.append({"X-OAuth-Scopes", fault->scopesValue});
        }
    }
    // Rate headers go last, after the fault's headers.
    answer.headers.append(rateHeaders);
    Q_EMIT requestReceived(request.route);

    // The QPointer lets a delayed write notice that the socket was deleted in the meantime.
    QPointer<QTcpSocket> guarded = socket;
    if (applied.headDelayMs > 0) {
        QTimer::singleShot(applied.headDelayMs, this,
                           [this, guarded, answer, applied] { write(guarded, answer, applied); });
    } else {
        write(guarded, answer, applied);
    }
}

namespace {

QByteArray standardReason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 410:
        return "Gone";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // Any unlisted status gets the generic reason "Status".
        return "Status";
    }
}

} // namespace

void FakeGitHub::write(QPointer<QTcpSocket> socket, Answer answer, Fault fault)
{
    // A socket that is gone or already closed gets nothing.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // 204 and 304 send neither a body nor a Content-Length.
    const bool noBody = answer.status == 204 || answer.status == 304;
    QByteArray body = noBody ? QByteArray() : answer.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                      answer.reason.value_or(standardReason(answer.status)) + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // A stalled or broken body needs something still to come.
    const qsizetype announced =
        fault.body_ == Fault::Body::Normal ? body.size() : std::max<qsizetype>(body.size(), 16);
    if (!noBody)
        head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    switch (fault.body_) {
    case Fault::Body::Normal:
        socket->write(body);
        // disconnectFromHost waits for pending bytes to go out before it closes.
        socket->disconnectFromHost();
        break;
    case Fault::Body::Stall:
        // Only half the body is sent and the socket stays open until the client or stop closes it.
        socket->write(body.left(body.size() / 2));
        socket->flush();
        break;
    case Fault::Body::Drop:
        socket->write(body.left(body.size() / 2));
        socket->flush();
        // With the socket as timer context, the timer dies with the socket, and the QPointer check
        // guards the call as well.
        QTimer::singleShot(50, socket, [socket] {
            if (socket)
                socket->abort();
        });
        break;
    case Fault::Body::Reset:
        socket->write(body.left(body.size() / 2));
        socket->flush();
        QTimer::singleShot(50, socket, [socket] {
            if (socket)
                resetConnection(socket);
        });
        break;
    }
}

FakeGitHub::Answer FakeGitHub::answer(const RecordedRequest &request)
{
    // Every answer names the token's scopes, as GitHub does for classic tokens.
    auto withScopes = [this](Answer a) {
        if (m_data.scopes)
            a.headers.append({"X-OAuth-Scopes", *m_data.scopes});
        return a;
    };
    const QByteArray authorization = request.header("Authorization");
    // Only the case-sensitive "Bearer " and "token " prefixes give a token. Any other scheme gives
    // an empty token and a 401.
    const QString token = QString::fromUtf8(authorization.startsWith("Bearer ")  ? authorization.mid(7)
                                            : authorization.startsWith("token ") ? authorization.mid(6)
                                                                                 : QByteArray());
    // Only GET /rate_limit with no Authorization header at all skips the token check. A malformed
    // header there still gets 401.
    const bool anonymousAllowed = request.route == u"GET /rate_limit" && authorization.isEmpty();
    // With acceptedTokens empty, any non-empty token passes.
    if (!anonymousAllowed &&
        (token.isEmpty() || (!m_data.acceptedTokens.isEmpty() && !m_data.acceptedTokens.contains(token)))) {
        Answer refused;
        refused.status = 401;
        refused.headers = {{"Content-Type", "application/json; charset=utf-8"}};
        refused.body = R"({"message":"Bad credentials","documentation_url":"https://docs.github.com/rest"})";
        // Returned without X-OAuth-Scopes, unlike successful answers.
        return refused;
    }
    if (request.path == u"/graphql")
        return withScopes(answerGraphql(request));
    QStringList args;
    // The path alone selects answerRest. Whether the method fits is left to answerRest.
    if (!restRoute(request.method, request.path, &args).isEmpty())
        return withScopes(answerRest(request, args));
    Answer missing;
    missing.status = 404;
    missing.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    missing.body = R"({"message":"Not Found","documentation_url":"https://docs.github.com/rest"})";
    // An unknown path gets 404 with no scopes header.
    return missing;
}

} // namespace fakegithub
