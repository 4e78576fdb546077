#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace quorvel {

// Header lines in the order they were given or received; names keep their spelling.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The https base of GitHub's API. In a build made with QUORVEL_DEV_ENDPOINTS, the environment
// variable QUORVEL_DEV_API_URL (for example http://127.0.0.1:8765) takes its place; any other
// build reads no environment variable. No trailing slash.
[[nodiscard]] QUrl githubApiBase();

// True for the URLs the program may send requests to: https on GitHub's API host, or the dev
// API base (same scheme, host and port) in a dev build.
[[nodiscard]] bool isAllowedApiUrl(const QUrl &url);

// The case-blind value of a header, several lines of the same name joined with ", ".
// Absent headers give a null QByteArray; a present but empty header gives an empty, non-null one.
[[nodiscard]] QByteArray headerValue(const HttpHeaders &headers, QByteArrayView name);

// A failure of the HTTP facility: a refused URL, a cancelled exchange ("Request cancelled"),
// or the network's own error text.
class HttpError : public std::exception {
public:
    explicit HttpError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    [[nodiscard]] const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    static QString cancelledText() { return QStringLiteral("Request cancelled"); }

private:
    QString m_message;
    QByteArray m_utf8;
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body;
    std::optional<int> maxRedirections; // 0 = never follow a redirection
    std::optional<int> connectTimeoutMs;
    // Whether the network stack may send the request again by itself when a connection closes
    // before the answer. Unset: only GET, HEAD and OPTIONS may be, as reading twice changes nothing.
    std::optional<bool> resendable;

    [[nodiscard]] bool mayBeResent() const;
};

struct HttpResponseHead {
    int status = 0;
    QString statusText;
    QUrl url; // the final URL after redirections
    HttpHeaders headers;
};

struct HttpBodyChunk {
    QByteArray bytes;
    bool end = false; // true once the body has ended; bytes is then empty
};

class HttpExchange;

// Wakes whatever waits on an exchange: body bytes, the reply's end, or the reply destroyed with
// its manager. QCoro's own reply awaiting resumes through the reply, so it never wakes for the last.
class HttpExchangeNews : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void arrived();
};

// Requests to GitHub's API made on the interface's behalf, over the one injected network access
// manager. Any URL outside isAllowedApiUrl is refused before anything is sent, redirections
// included; certificate checks are Qt's defaults and are never switched off.
class HttpFacility : public QObject {
    Q_OBJECT
public:
    explicit HttpFacility(QNetworkAccessManager *network, QObject *parent = nullptr);

    // Checks the URL and prepares the exchange; nothing goes out yet. Throws HttpError when refused.
    std::shared_ptr<HttpExchange> start(HttpRequest request);

    // Exchanges still open, for tests that check nothing leaks.
    [[nodiscard]] int openExchanges() const { return *m_open; }

private:
    QPointer<QNetworkAccessManager> m_network;
    std::shared_ptr<int> m_open = std::make_shared<int>(0);
};

// One request and its answer, in the order of the exchange: send, read the body, and cancel at
// any point. It closes once its body has ended, once it failed, or when cancelled; dropping the
// last hold on an open exchange cancels it.
class HttpExchange : public std::enable_shared_from_this<HttpExchange> {
public:
    HttpExchange(QPointer<QNetworkAccessManager> network, HttpRequest request, std::shared_ptr<int> open);
    ~HttpExchange();
    Q_DISABLE_COPY_MOVE(HttpExchange)

    // Sends the request and waits for the response head. Throws HttpError.
    QCoro::Task<HttpResponseHead> send();
    // The next chunk of the body; a chunk with end set closes the body. Throws HttpError.
    QCoro::Task<HttpBodyChunk> readBody();
    // Aborts the exchange; whatever waits on it fails with "Request cancelled".
    void cancel() { close(); }

private:
    QNetworkReply *post();
    QCoro::Task<> news();
    void close();

    QPointer<QNetworkAccessManager> m_network;
    HttpRequest m_request;
    std::shared_ptr<int> m_open;
    QPointer<QNetworkReply> m_reply;
    // Also the context of the reply's connections, which end with the exchange.
    HttpExchangeNews m_news;
    bool m_awaitingNews = false;
    std::unique_ptr<QTimer> m_connectTimer;
    bool m_closed = false;
    QString m_error; // why the exchange failed, when the program ended it (refused redirection, time-out)
    qint64 m_delivered = 0; // body bytes handed to the reader
};

} // namespace quorvel
