// The HTTP facility over real loopback HTTP: what it refuses, how a body is read, and cancelling.
#include "fake_github.h"
#include "shell/http_facility.h"
#include "task_wait.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>

using namespace quorvel;
using fakegithub::Fault;
using quorvel::testing::wait;

namespace {

// Reads chunks until one arrives with its end flag set, appending each earlier chunk's bytes and
// counting it in *chunks; the end chunk's bytes are not appended. The shared_ptr parameter lives
// in the coroutine frame, so the exchange stays alive across every suspension. A readBody that
// fails throws out of the co_await, so callers wrap this in failureText.
QCoro::Task<QByteArray> readWholeBody(std::shared_ptr<HttpExchange> exchange, int *chunks)
{
    QByteArray all;
    for (;;) {
        QCoro::Task<HttpBodyChunk> reading = exchange->readBody();
        const HttpBodyChunk chunk = co_await reading;
        if (chunk.end)
            break;
        ++*chunks;
        all += chunk.bytes;
    }
    co_return all;
}

// Runs the callable and turns an HttpError into its message, or returns the "no failure" text when
// nothing is thrown, so a test can compare success and failure alike as strings. Exceptions of
// other types are not caught here.
QString failureText(std::function<void()> run)
{
    try {
        run();
    } catch (const HttpError &e) {
        return e.message();
    }
    return QStringLiteral("no failure");
}

} // namespace

// All test functions share one loopback server, one network manager and one facility, and run in
// declaration order; init clears only faults and recorded requests, so a test that adds repos
// clears them itself before it ends.
class TestHttpFacility : public QObject {
    Q_OBJECT

    fakegithub::FakeGitHub m_fake;
    // Declared before m_http, so it is destroyed after it, and the facility's pointer to this
    // manager stays valid for the facility's whole life.
    QNetworkAccessManager m_network;
    std::unique_ptr<HttpFacility> m_http;

    // The URL is built by plain string concatenation, so path must begin with a slash and may
    // carry a query string; every request carries the same bearer header and GitHub JSON Accept
    // header.
    HttpRequest request(const QString &path)
    {
        HttpRequest r;
        r.url = QUrl(m_fake.baseUrl().toString() + path);
        r.headers = {{"Authorization", "Bearer ghp_x"}, {"Accept", "application/vnd.github+json"}};
        return r;
    }

private Q_SLOTS:
    // The server must start first because the variable needs its base URL, which holds a port
    // known only once it is listening; with the variable set, the loopback base counts as an
    // allowed API address.
    void initTestCase()
    {
        QVERIFY(m_fake.start());
        qputenv("QUORVEL_DEV_API_URL", m_fake.baseUrl().toString().toUtf8());
        m_http = std::make_unique<HttpFacility>(&m_network);
    }

    void init()
    {
        m_fake.clearFaults();
        m_fake.clearRequests();
    }

    // Unsetting the variable makes both calls switch to the public API base at once, so the
    // allowance is read on each call; the variable is restored at the end so later tests can still
    // reach m_fake.
    void apiBaseFollowsTheDevVariableOnlyWhenSet()
    {
        QCOMPARE(githubApiBase(), m_fake.baseUrl());
        qunsetenv("QUORVEL_DEV_API_URL");
        QCOMPARE(githubApiBase(), QUrl(QStringLiteral("https://api.github.com")));
        QVERIFY(!isAllowedApiUrl(m_fake.baseUrl()));
        qputenv("QUORVEL_DEV_API_URL", m_fake.baseUrl().toString().toUtf8());
    }

    // Allowed are https on the default port of the exact API host, compared without regard to case
    // and without user info, or the dev base with exactly its scheme, host and port; a host that
    // only begins or ends like the API host is refused.
    void refusesEveryOtherUrlBeforeSending_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        const QString port = QString::number(m_fake.port());
        QTest::newRow("github api over https") << "https://api.github.com/user" << true;
        QTest::newRow("any path") << "https://api.github.com/repos/a/b/issues/1/comments?x=1" << true;
        QTest::newRow("host in capitals") << "https://API.GITHUB.COM/user" << true;
        QTest::newRow("plain http") << "http://api.github.com/user" << false;
        QTest::newRow("web host") << "https://github.com/settings/tokens" << false;
        QTest::newRow("look-alike host") << "https://api.github.com.evil.example/user" << false;
        QTest::newRow("subdomain") << "https://uploads.api.github.com/user" << false;
        QTest::newRow("other port") << "https://api.github.com:8443/user" << false;
        QTest::newRow("user info") << "https://me@api.github.com/user" << false;
        QTest::newRow("dev base") << "http://127.0.0.1:" + port + "/user" << true;
        // Assumes that the server's port plus one is not the server's own port, so only the port
        // differs from the allowed dev base.
        QTest::newRow("dev host, other port")
            << "http://127.0.0.1:" + QString::number(m_fake.port() + 1) + "/user" << false;
        QTest::newRow("dev port, other name") << "http://localhost:" + port + "/user" << false;
        QTest::newRow("dev base over https") << "https://127.0.0.1:" + port + "/user" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "/user" << false;
    }

    // Allowed rows only check the predicate. For refused rows, start must throw at once: the
    // server records no request and no exchange is counted as open.
    void refusesEveryOtherUrlBeforeSending()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedApiUrl(QUrl(url)), allowed);
        if (allowed)
            return;
        HttpRequest r;
        r.url = QUrl(url);
        // The cast discards the exchange that start would return, because only the thrown message
        // matters here.
        const QString text = failureText([&] { (void)m_http->start(r); });
        QVERIFY2(text.startsWith(u"URL not allowed"), qPrintable(text));
        QCOMPARE(m_fake.totalRequests(), 0);
        QCOMPARE(m_http->openExchanges(), 0);
    }

    // With 150 repos and per_page=100, the first page holds 100 entries, so the array size shows
    // that the query string reached the server. The test also shows that start sends nothing and
    // that only send puts the request on the wire.
    void sendsAndReadsTheBodyToItsEnd()
    {
        for (int i = 0; i < 150; ++i)
            m_fake.data().addRepo(QStringLiteral("octocat"), QStringLiteral("repo-%1").arg(i));
        HttpRequest r = request(QStringLiteral("/user/repos?per_page=100&page=1"));
        r.headers.append({QByteArray("X-Custom"), QByteArray("yes")});
        const std::shared_ptr<HttpExchange> exchange = m_http->start(r);
        QCOMPARE(m_fake.totalRequests(), 0); // start sends nothing

        const HttpResponseHead head = wait(exchange->send());
        QCOMPARE(head.status, 200);
        QCOMPARE(head.statusText, QStringLiteral("OK"));
        // With no redirect, the head's URL is the request's own URL.
        QCOMPARE(head.url, r.url);
        // Header names are matched without regard to case, which is why a lower-case name and an
        // upper-case name both find their values, while an absent name gives a null array rather
        // than an empty one.
        QVERIFY(headerValue(head.headers, "content-type").startsWith("application/json"));
        QCOMPARE(headerValue(head.headers, "X-OAUTH-SCOPES"), QByteArray("repo, project, read:org"));
        QVERIFY(headerValue(head.headers, "x-not-there").isNull());
        QCOMPARE(m_fake.requests().at(0).header("X-Custom"), QByteArray("yes"));

        int chunks = 0;
        const QByteArray body = wait(readWholeBody(exchange, &chunks));
        QVERIFY(chunks >= 1);
        QCOMPARE(QJsonDocument::fromJson(body).array().size(), 100);
        // Once the end flag was given the body is closed.
        QCOMPARE(m_http->openExchanges(), 0);
        // A read after the end flag fails with the same message as an explicit cancel.
        const QString text = failureText([&] { wait(exchange->readBody()); });
        QCOMPARE(text, QStringLiteral("Request cancelled"));
        // init does not clear data, so the 150 repos would otherwise leak into later tests.
        m_fake.data().repos.clear();
    }

    // A 404 comes back as an ordinary head with its status text, not as an HttpError, and its body
    // can still be read to the end.
    void errorStatusesAreAnswersNotFailures()
    {
        m_fake.setFault(QStringLiteral("GET /user"), Fault::withStatus(404, R"({"message":"Not Found"})"));
        const std::shared_ptr<HttpExchange> exchange = m_http->start(request(QStringLiteral("/user")));
        const HttpResponseHead head = wait(exchange->send());
        QCOMPARE(head.status, 404);
        QCOMPARE(head.statusText, QStringLiteral("Not Found"));
        int chunks = 0;
        QCOMPARE(wait(readWholeBody(exchange, &chunks)), QByteArray(R"({"message":"Not Found"})"));
    }

    // The issue must exist for the POST to the comments path to get 201. Cancelling right after
    // the head closes the exchange without reading the body, and the open count drops to zero.
    void sendsTheBodyAndMethod()
    {
        m_fake.data().addIssue(m_fake.data().addRepo(QStringLiteral("o"), QStringLiteral("r")),
                               QStringLiteral("T"));
        HttpRequest r = request(QStringLiteral("/repos/o/r/issues/1/comments"));
        r.method = "POST";
        r.body = QByteArray(R"({"body":"hello"})");
        r.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        const std::shared_ptr<HttpExchange> exchange = m_http->start(r);
        const HttpResponseHead head = wait(exchange->send());
        QCOMPARE(head.status, 201);
        exchange->cancel();
        QCOMPARE(m_fake.requests().at(0).method, QByteArray("POST"));
        QCOMPARE(m_fake.requests().at(0).body, QByteArray(R"({"body":"hello"})"));
        QCOMPARE(m_http->openExchanges(), 0);
        m_fake.data().repos.clear();
    }

    // times = 1 makes the 301 answer only the first GET /user. The redirect to /rate_limit is then
    // followed on the same allowed base, and the head reports the final URL.
    void followsRedirectsOnlyWithinTheAllowList()
    {
        Fault moved = Fault::withStatus(301, R"({"message":"Moved Permanently"})");
        moved.headers = {{"Location", m_fake.baseUrl().toString().toUtf8() + "/rate_limit"}};
        moved.times = 1;
        m_fake.setFault(QStringLiteral("GET /user"), moved);
        const std::shared_ptr<HttpExchange> followed = m_http->start(request(QStringLiteral("/user")));
        const HttpResponseHead head = wait(followed->send());
        QCOMPARE(head.status, 200);
        QCOMPARE(head.url.path(), QStringLiteral("/rate_limit"));
        followed->cancel();

        // Setting the fault again gives it one more use. A Location outside the allow list makes
        // send throw, and the exchange is closed rather than left open.
        moved.headers = {{"Location", "https://example.com/steal"}};
        m_fake.setFault(QStringLiteral("GET /user"), moved);
        const std::shared_ptr<HttpExchange> refused = m_http->start(request(QStringLiteral("/user")));
        const QString text = failureText([&] { wait(refused->send()); });
        QVERIFY2(text.startsWith(u"Redirect refused"), qPrintable(text));
        QCOMPARE(m_http->openExchanges(), 0);
    }

    // All three points of cancellation end in the same message. The head delay of 5000 ms is far
    // longer than the 50 ms timer, so the cancel lands while send is still waiting, and the timer
    // fires while wait is running.
    void cancellingEndsWithRequestCancelled()
    {
        // While waiting for a late head.
        Fault late;
        late.headDelayMs = 5000;
        m_fake.setFault(QStringLiteral("GET /user"), late);
        const std::shared_ptr<HttpExchange> waiting = m_http->start(request(QStringLiteral("/user")));
        QTimer::singleShot(50, this, [&] { waiting->cancel(); });
        QCOMPARE(failureText([&] { wait(waiting->send()); }), QStringLiteral("Request cancelled"));

        // While a body stalls.
        Fault stall;
        // A stalled body never sends its end, so only the timed cancel can end readWholeBody.
        stall.body_ = Fault::Body::Stall;
        m_fake.setFault(QStringLiteral("GET /user"), stall);
        const std::shared_ptr<HttpExchange> stalled = m_http->start(request(QStringLiteral("/user")));
        const HttpResponseHead head = wait(stalled->send());
        QCOMPARE(head.status, 200);
        QTimer::singleShot(50, this, [&] { stalled->cancel(); });
        int chunks = 0;
        QCOMPARE(failureText([&] { wait(readWholeBody(stalled, &chunks)); }),
                 QStringLiteral("Request cancelled"));

        // Before sending.
        const std::shared_ptr<HttpExchange> unsent = m_http->start(request(QStringLiteral("/user")));
        // Cancelling before send means send fails without waiting on the network at all.
        unsent->cancel();
        QCOMPARE(failureText([&] { wait(unsent->send()); }), QStringLiteral("Request cancelled"));
        QCOMPARE(m_http->openExchanges(), 0);
    }

    // The stall keeps the body open, so the exchange counts as open inside the block; when its
    // last shared_ptr is destroyed at the closing brace, the count returns to zero without any
    // call to cancel.
    void lettingGoOfAnOpenExchangeEndsIt()
    {
        Fault stall;
        stall.body_ = Fault::Body::Stall;
        m_fake.setFault(QStringLiteral("GET /user"), stall);
        {
            const std::shared_ptr<HttpExchange> exchange = m_http->start(request(QStringLiteral("/user")));
            QCOMPARE(wait(exchange->send()).status, 200);
            QCOMPARE(m_http->openExchanges(), 1);
        }
        QCOMPARE(m_http->openExchanges(), 0);
    }

    void anExchangeOutlivingItsManagerFailsAsCancelled()
    {
        // A window closing with a request on the way destroys the manager, and its replies with it,
        // while the exchange's resumption is still queued.
        Fault late;
        late.headDelayMs = 5000;
        m_fake.setFault(QStringLiteral("GET /user"), late);
        // The manager is on the heap and the facility is local, so the timer can delete the
        // manager while the facility and the exchange both live on; the lambda captures the raw
        // pointer by value.
        auto *network = new QNetworkAccessManager;
        HttpFacility http(network);
        const std::shared_ptr<HttpExchange> exchange = http.start(request(QStringLiteral("/user")));
        QTimer::singleShot(50, this, [network] { delete network; });
        // Deleting the manager must end the pending send as cancelled, and the facility must still
        // count the exchange as closed.
        QCOMPARE(failureText([&] { wait(exchange->send()); }), QStringLiteral("Request cancelled"));
        QCOMPARE(http.openExchanges(), 0);
    }

    // A body cut off mid-stream and a refused connection each throw an HttpError whose text is
    // neither sentinel string, so they are told apart from success and from cancelling.
    void aDroppedBodyAndAClosedPortAreFailures()
    {
        Fault drop;
        drop.body_ = Fault::Body::Drop;
        m_fake.setFault(QStringLiteral("GET /user"), drop);
        const std::shared_ptr<HttpExchange> cut = m_http->start(request(QStringLiteral("/user")));
        const HttpResponseHead head = wait(cut->send());
        QCOMPARE(head.status, 200);
        int chunks = 0;
        const QString dropped = failureText([&] { wait(readWholeBody(cut, &chunks)); });
        QVERIFY(dropped != u"no failure" && dropped != u"Request cancelled");

        // After stop, nothing listens on the port, so send fails when it tries to connect.
        m_fake.stop();
        const std::shared_ptr<HttpExchange> closedPort = m_http->start(request(QStringLiteral("/user")));
        const QString refused = failureText([&] { wait(closedPort->send()); });
        QVERIFY(refused != u"no failure" && refused != u"Request cancelled");
        QVERIFY(m_fake.restart());
        // Without this, the drop fault would still apply to GET /user; the 200 afterwards also
        // needs the restarted server to answer at the base allowed by the variable set in
        // initTestCase.
        m_fake.clearFaults();
        const std::shared_ptr<HttpExchange> again = m_http->start(request(QStringLiteral("/user")));
        QCOMPARE(wait(again->send()).status, 200);
        again->cancel();
        QCOMPARE(m_http->openExchanges(), 0);
    }
};

// Runs the tests with a non-GUI application, whose event loop drives the network replies and
// timers used above.
QTEST_GUILESS_MAIN(TestHttpFacility)
#include "test_http_facility.moc"
