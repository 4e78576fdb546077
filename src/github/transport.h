#pragma once

#include "github/errors.h"
#include "shell/http_facility.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quorvel {

class ConnectivityMonitor;
class DemoBackend;

// Query parameters in order; setting a name that is already there replaces its value in place.
using QueryParams = QList<QPair<QString, QString>>;
void setQueryParam(QueryParams &params, const QString &name, const QString &value);

// Any JSON value as the body of an answer. Throws JsonParseError when the body is not JSON.
[[nodiscard]] QJsonValue parseJsonBody(const QByteArray &body);

class GitHubTransport;

// A GraphQL answer that may carry errors beside its data, and GitHub's single sign-on header
// (`x-github-sso`), which names where the token is authorised for an organisation that needs it.
struct GraphqlAnswer {
    QJsonObject data;
    QJsonArray errors;
    QByteArray sso;
};

// One answer as handed to a response handler: the head at once, the body on demand.
class GitHubResponse {
public:
    GitHubResponse() = default;
    GitHubResponse(std::shared_ptr<HttpExchange> exchange, HttpResponseHead head)
        : m_exchange(std::move(exchange)), m_head(std::move(head))
    {}

    [[nodiscard]] int status() const { return m_head.status; }
    [[nodiscard]] const QString &statusText() const { return m_head.statusText; }
    [[nodiscard]] const QUrl &url() const { return m_head.url; }
    [[nodiscard]] const HttpHeaders &headers() const { return m_head.headers; }
    // Null when absent, empty when present without a value.
    [[nodiscard]] QByteArray header(QByteArrayView name) const { return headerValue(m_head.headers, name); }
    [[nodiscard]] bool isSuccess() const { return m_head.status >= 200 && m_head.status <= 299; }
    // 101, 103, 204, 205 and 304 carry no body.
    [[nodiscard]] bool hasNoBody() const;

    // The whole body, chunk by chunk. Throws HttpError when the connection fails.
    QCoro::Task<QByteArray> readAll();
    // The body parsed as JSON. Throws JsonParseError when it is not JSON.
    QCoro::Task<QJsonValue> readJson();
    // Drops the rest of the body; errors of the cancel are ignored.
    void cancelBody();

private:
    std::shared_ptr<HttpExchange> m_exchange;
    HttpResponseHead m_head;
};

// What sendGitHubRequest sends.
struct GitHubRequest {
    QUrl url;
    QByteArray method = "GET";
    HttpHeaders headers;
    std::optional<QByteArray> body;
    // Whether the network stack may send it again by itself; unset: only reads (GET) may be.
    std::optional<bool> resendable;
};

// True when a GraphQL document only reads: its first operation is a query (or a bare selection).
// Mutations are never sent twice behind the program's back.
[[nodiscard]] bool graphqlDocumentOnlyReads(const QString &document);

// Reads the answer and returns what the caller wants from it; may throw.
using ResponseHandler = std::function<QCoro::Task<QJsonValue>(GitHubResponse)>;

// The options of restRequest. An undefined body means no body.
struct RestOptions {
    QString method = QStringLiteral("GET");
    QString token;
    QueryParams params;
    QJsonValue body = QJsonValue(QJsonValue::Undefined);
    QString accept; // empty = "application/vnd.github+json"
};

// Every call to GitHub's API goes through here: token and version headers, the 20 s deadline over
// the whole exchange, the connectivity reports, and the hand-off of demo-token calls to the demo
// backend. Failures leave as GitHubApiError, NetworkError, TimeoutError or JsonParseError.
class GitHubTransport {
public:
    static constexpr std::chrono::milliseconds kDeadline{20000};
    static constexpr auto kApiVersion = "2022-11-28";
    static constexpr auto kDefaultAccept = "application/vnd.github+json";

    GitHubTransport(HttpFacility *http, QUrl apiBase, ConnectivityMonitor *monitor = nullptr,
                    DemoBackend *demo = nullptr, std::chrono::milliseconds deadline = kDeadline);
    // Cancels the exchanges still open: what waits on them fails instead of coming back to a
    // transport that is gone (a paged read asks for its next page through it).
    ~GitHubTransport();
    Q_DISABLE_COPY_MOVE(GitHubTransport)

    void setDemoBackend(DemoBackend *demo) { m_demo = demo; }
    void setMonitor(ConnectivityMonitor *monitor);
    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

    [[nodiscard]] HttpFacility *http() const { return m_http; }
    [[nodiscard]] QUrl apiBase() const { return m_apiBase; }
    [[nodiscard]] QUrl graphqlEndpoint() const;
    [[nodiscard]] ConnectivityMonitor *monitor() const;
    [[nodiscard]] DemoBackend *demoBackend() const { return m_demo; }
    [[nodiscard]] std::chrono::milliseconds deadline() const { return m_deadline; }

    // One exchange under the deadline; returns what handleResponse returns.
    QCoro::Task<QJsonValue> sendGitHubRequest(GitHubRequest request, ResponseHandler handleResponse);

    // Parsed JSON, the body as a JSON string when it is not JSON, or undefined for a 204.
    QCoro::Task<QJsonValue> restRequest(QString path, RestOptions options);
    QCoro::Task<QJsonValue> restGet(QString path, QString token, QueryParams params = {},
                                    QString accept = {});
    QCoro::Task<QJsonValue> restPost(QString path, QString token, QJsonValue body, QString accept = {});
    QCoro::Task<QJsonValue> restPatch(QString path, QString token, QJsonValue body, QString accept = {});
    QCoro::Task<> restDelete(QString path, QString token);
    // Every entry of every page, in page order: per_page=100, page=1,2,… then the caller's
    // parameters, until a page holds fewer than 100 entries.
    QCoro::Task<QJsonArray> restGetAllPages(QString path, QString token, QueryParams params = {},
                                            QString accept = {});

    // The `data` of the answer; a non-empty `errors` array fails even at status 200.
    QCoro::Task<QJsonObject> graphqlRequest(QString document, QJsonObject variables, QString token);
    // The `data` of the answer with its `errors` beside it, for queries whose answer may be partly
    // refused (an organisation that refuses the token among those that do not). Fails only as an
    // answer outside 2xx, a rate limit, or an answer without data fails.
    QCoro::Task<GraphqlAnswer> graphqlPartialRequest(QString document, QJsonObject variables, QString token);

private:
    struct OpenExchange;

    HttpFacility *m_http;
    QUrl m_apiBase;
    QPointer<ConnectivityMonitor> m_monitor;
    DemoBackend *m_demo;
    std::chrono::milliseconds m_deadline;
    std::vector<std::weak_ptr<OpenExchange>> m_open;
};

} // namespace quorvel
