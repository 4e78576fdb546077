// What sending an edit at most once costs: mutations through the HTTP facility with the body Qt
// cannot rewind (every edit) against the same request with a body Qt may resend (reads), over a
// keep-alive loopback server that answers like GitHub (a 3 KB and a 40 KB JSON answer), in plain
// HTTP and in TLS. Prints the time per mutation, the connections the server saw, and what a new
// TLS connection costs. Asserts nothing.
#include "shell/http_facility.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace quorvel;

namespace {

// A keep-alive HTTP/1.1 server that answers every request with the same JSON body.
class AnswerServer : public QObject {
public:
    // Each accepted connection is counted and gets its own buffer. The buffer is shared with the
    // readyRead lambda, so a request split over several reads is put back together. The socket is
    // the context of both connections, and it is deleted on disconnect.
    explicit AnswerServer(QTcpServer *server) : m_server(server)
    {
        connect(server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                ++connections;
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    serve(socket, *buffer);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Set by main before each row. connections only grows; measure reads the difference across a
    // row.
    QByteArray answer;
    int connections = 0;

private:
    // Serves every complete request in the buffer, so requests that arrive together each get an
    // answer. It waits for the blank line ending the head, then takes Content-Length
    // case-insensitively (15 is the length of "content-length:"), and a head without it counts as
    // no body. It then waits for the whole body: a head ending at 200 with length 1580 needs 1784
    // bytes. Finally it drops the request and writes the same answer.
    void serve(QTcpSocket *socket, QByteArray &buffer)
    {
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            qsizetype length = 0;
            for (const QByteArray &line : buffer.left(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer.size() < headEnd + 4 + length)
                return;
            buffer.remove(0, headEnd + 4 + length);
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                QByteArray::number(answer.size()) + "\r\nConnection: keep-alive\r\n\r\n" + answer);
        }
    }
    QTcpServer *m_server;
};

// The padding is size minus the prefix minus 8, and the closing part adds 5, so the answer is 3
// bytes under size: 3072 gives 3069. The padding is clamped at zero for small sizes.
QByteArray jsonAnswer(qsizetype size)
{
    QByteArray body = R"({"data":{"updateProjectV2ItemFieldValue":{"projectV2Item":{"id":"PVTI_x","note":")";
    body += QByteArray(std::max<qsizetype>(0, size - body.size() - 8), 'a');
    body += R"("}}}})";
    return body;
}

// Builds a 1.6 KB POST: the prefix, 1500 bytes of 'v', and the closing braces. resendable is the
// only thing the rows vary. It awaits the head, reads chunks until the end one, and only then sets
// done.
QCoro::Task<> sendOne(HttpFacility *http, QUrl url, bool resendable, bool *done)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer bench"}};
    request.body =
        QByteArray(R"({"query":"mutation UpdateItemStatus($projectId: ID!) { x }","variables":{)") +
        QByteArray(1500, 'v') + "}}";
    request.resendable = resendable;
    const std::shared_ptr<HttpExchange> exchange = http->start(request);
    QCoro::Task<HttpResponseHead> sending = exchange->send();
    const HttpResponseHead head = co_await sending;
    Q_UNUSED(head);
    for (;;) {
        QCoro::Task<HttpBodyChunk> reading = exchange->readBody();
        const HttpBodyChunk chunk = co_await reading;
        if (chunk.end)
            break;
    }
    *done = true;
}

// Pumps events until the exchange ends, with a limit of 10 s; false on timeout.
bool runOne(HttpFacility *http, const QUrl &url, bool resendable)
{
    bool done = false;
    sendOne(http, url, resendable, &done);
    QElapsedTimer limit;
    limit.start();
    while (!done && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done;
}

struct Figures {
    double medianMs = 0;
    double meanMs = 0;
    // Excluded from median and mean: with 300 requests, those two are taken over the other 299.
    double firstMs = 0; // the first request, which opens the connection
    int connections = 0;
};

// A new network manager and facility for each row, so every row opens its own connections and the
// first-request time covers a fresh connect. A request that does not finish stops the row, and the
// figures use what was timed.
Figures measure(AnswerServer &server, const QUrl &url, bool resendable, int count)
{
    QNetworkAccessManager network;
    HttpFacility http(&network);
    const int before = server.connections;
    QList<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        timer.start();
        if (!runOne(&http, url, resendable)) {
            std::fprintf(stderr, "a request did not finish\n");
            break;
        }
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    Figures f;
    if (times.isEmpty())
        return f;
    f.firstMs = times.first();
    times.removeFirst();
    std::sort(times.begin(), times.end());
    f.medianMs = times.isEmpty() ? 0 : times.at(times.size() / 2);
    double sum = 0;
    for (double t : std::as_const(times))
        sum += t;
    f.meanMs = times.isEmpty() ? 0 : sum / double(times.size());
    f.connections = server.connections - before;
    return f;
}

// A certificate for 127.0.0.1 made for this run, or nothing when openssl is missing.
bool makeCertificate(const QString &dir, QSslCertificate *certificate, QSslKey *key)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   dir + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                   dir + QStringLiteral("/cert.pem"), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Waits up to 30 s; openssl failing to start, timing out or exiting non-zero all give false.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(dir + QStringLiteral("/cert.pem"));
    QFile keyFile(dir + QStringLiteral("/key.pem"));
    if (certs.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        return false;
    *certificate = certs.first();
    *key = QSslKey(keyFile.readAll(), QSsl::Rsa);
    return !key->isNull();
}

void report(const char *line, const Figures &f)
{
    std::printf("  %-44s median %6.3f ms  mean %6.3f ms  first %7.3f ms  connections %d\n", line, f.medianMs,
                f.meanMs, f.firstMs, f.connections);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kCount = 300;
    std::printf("%d sequential mutations (1.6 KB request) per row, through the HTTP facility\n", kCount);

    QTcpServer plain;
    plain.listen(QHostAddress::LocalHost);
    AnswerServer plainServer(&plain);
    const QUrl plainUrl(QStringLiteral("http://127.0.0.1:%1/graphql").arg(plain.serverPort()));

    QTemporaryDir dir;
    QSslCertificate certificate;
    QSslKey key;
    // TLS rows run only when Qt has a TLS backend and openssl made a certificate.
    const bool tls = QSslSocket::supportsSsl() && makeCertificate(dir.path(), &certificate, &key);
    QSslServer secure;
    AnswerServer secureServer(&secure);
    QUrl secureUrl;
    if (tls) {
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(certificate);
        server.setPrivateKey(key);
        secure.setSslConfiguration(server);
        secure.listen(QHostAddress::LocalHost);
        // The certificate is added as a CA to the process-wide default configuration before any
        // request, so the client's connections to the secure server trust it.
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(client);
        secureUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/graphql").arg(secure.serverPort()));
    }

    // Two answer sizes, 3 KB and 40 KB, each measured in every row.
    for (const qsizetype size : {qsizetype(3 * 1024), qsizetype(40 * 1024)}) {
        plainServer.answer = jsonAnswer(size);
        secureServer.answer = plainServer.answer;
        std::printf("\nAnswers of %lld KB\n", static_cast<long long>(size / 1024));
        // The facility takes only GitHub's host or the dev base; point the dev base at each server.
        qputenv("QUORVEL_DEV_API_URL", plainUrl.adjusted(QUrl::RemovePath).toString().toUtf8());
        report("http, body Qt may resend (reads)", measure(plainServer, plainUrl, true, kCount));
        report("http, body sent once (edits)", measure(plainServer, plainUrl, false, kCount));
        if (tls) {
            qputenv("QUORVEL_DEV_API_URL", secureUrl.adjusted(QUrl::RemovePath).toString().toUtf8());
            report("https, body Qt may resend (reads)", measure(secureServer, secureUrl, true, kCount));
            report("https, body sent once (edits)", measure(secureServer, secureUrl, false, kCount));
        }
    }
    if (!tls)
        std::printf("\n(no TLS rows: openssl or Qt's TLS backend is missing)\n");
    return 0;
}
