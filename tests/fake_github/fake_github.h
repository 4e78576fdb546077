#pragma once

#include "fake_data.h"
#include "fake_rate_limits.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

class QTcpSocket;

// A fake of the parts of GitHub's API the program uses, on 127.0.0.1 over real HTTP, for tests.
namespace fakegithub {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A scripted misbehaviour of one route. Routes are named by GraphQL operation ("GetProjectItems")
// or by REST pattern ("GET /user", "GET /repos/:owner/:repo/labels"); "*" matches every request.
struct Fault {
    // Answer with this status and body instead of the real answer.
    std::optional<int> status;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    // The status text of the answer; an empty text is sent as such.
    std::optional<QByteArray> reason;
    // Answer GraphQL with these `errors` (and the real `data` unless dropData).
    std::optional<QJsonArray> graphqlErrors;
    bool dropData = false;
    // The x-oauth-scopes header: left to the data set, left out, or this value (may be empty).
    enum class Scopes { FromData, Absent, Value } scopes = Scopes::FromData;
    QByteArray scopesValue;
    // Wait this long after the request before sending the head.
    int headDelayMs = 0;
    // After the head: send the body normally, send half of it and then nothing, send half of it
    // and close the connection, or send half of it and reset the connection (a TCP reset, as a
    // dying mobile link or a middlebox gives).
    enum class Body { Normal, Stall, Drop, Reset } body_ = Body::Normal;
    // Cut the connection once the request has arrived, with no answer at all: before the request
    // takes effect, or after (GitHub applied it; only the answer is lost).
    enum class Cut { None, BeforeApplying, AfterApplying } cut = Cut::None;
    // GitHub refuses the request: it is answered with the fault but never applied.
    bool refuses = false;
    // Extra header lines of the answer (a Location for a redirection, say).
    Headers headers;
    // How many requests it applies to; -1 = until cleared.
    int times = -1;

    // GitHub's refusals for rate reasons, never applied: a secondary limit (403 or 429 with
    // retry-after), a spent hour on REST (403, x-ratelimit-remaining 0, reset at `resetSeconds`),
    // and GraphQL's RATE_LIMITED error.
    static Fault secondaryLimit(int retryAfterSeconds, int status = 403);
    static Fault primaryLimit(qint64 resetSeconds);
    static Fault graphqlRateLimited(qint64 resetSeconds);

    static Fault withStatus(int status, QByteArray body = {}, QByteArray contentType = "application/json")
    {
        Fault f;
        f.status = status;
        f.body = std::move(body);
        f.contentType = std::move(contentType);
        return f;
    }
};

// One request as the fake received it.
struct RecordedRequest {
    QString route;
    QByteArray method;
    QString path;
    QUrlQuery query;
    Headers headers;
    QByteArray body;
    QJsonObject variables; // GraphQL only
    QString document;      // GraphQL only
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
};

class HttpFront;

class FakeGitHub : public QObject {
    Q_OBJECT
public:
    explicit FakeGitHub(QObject *parent = nullptr);
    ~FakeGitHub() override;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port cannot be had.
    bool start(quint16 port = 0);
    // Closes the port and cuts every open connection, as if GitHub had gone away.
    void stop();
    // Listens again on the same port.
    bool restart();
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QUrl baseUrl() const;

    [[nodiscard]] Data &data() { return m_data; }
    void setData(Data data) { m_data = std::move(data); }
    bool loadFixture(const QString &path, QString *error = nullptr);

    void setFault(const QString &route, Fault fault);
    void clearFault(const QString &route);
    void clearFaults();

    // GitHub's limits, switched on with these rules; off (the default) answers everything.
    void setRateLimits(std::optional<RateLimitRules> rules);
    [[nodiscard]] const RateLimitModel *rateLimits() const { return m_limits ? &*m_limits : nullptr; }

    [[nodiscard]] int requestCount(const QString &route) const;
    [[nodiscard]] int totalRequests() const { return int(m_requests.size()); }
    [[nodiscard]] QList<RecordedRequest> requests(const QString &route = {}) const;
    void clearRequests();

Q_SIGNALS:
    void requestReceived(const QString &route);

private:
    friend class HttpFront;
    struct Answer {
        int status = 200;
        std::optional<QByteArray> reason;
        Headers headers;
        QByteArray body;
    };
    void handle(RecordedRequest request, QTcpSocket *socket);
    Answer answer(const RecordedRequest &request);
    Answer answerGraphql(const RecordedRequest &request);
    Answer answerRest(const RecordedRequest &request, const QStringList &args);
    std::optional<Fault> takeFault(const QString &route);
    void write(QPointer<QTcpSocket> socket, Answer answer, Fault fault);

    std::unique_ptr<HttpFront> m_front;
    quint16 m_port = 0;
    Data m_data;
    QHash<QString, Fault> m_faults;
    QList<RecordedRequest> m_requests;
    std::optional<RateLimitModel> m_limits;
};

// The route name of a REST request, and the values of its placeholders; empty when unknown.
QString restRoute(const QByteArray &method, const QString &path, QStringList *args = nullptr);

// Cursor texts as GitHub's look: opaque base64 of a position.
QString cursorFor(int index);
int positionOf(const QString &cursor);

} // namespace fakegithub
