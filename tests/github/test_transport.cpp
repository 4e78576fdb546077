// The transport over real loopback HTTP against the fake GitHub: headers, failure rules, the
// deadline, connectivity reports, the demo switch and paging.
#include "github/demo_backend.h"
#include "github_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvel;
using namespace quorvel::testing;
using fakegithub::Fault;

namespace {

// Stands in for the demo board: answers everything and counts what it was asked.
class RecordingDemo : public DemoBackend {
public:
    // Each request is appended in arrival order: GraphQL ones as "graphql " plus the operation
    // name, REST ones as the method, a space and the path. demoTokenNeverReachesTheNetwork
    // compares this list exactly.
    QStringList calls;
    // Answers {"demo": true} for any document and ignores the variables, so a test can tell a demo
    // answer from one the fake server produced.
    QCoro::Task<QJsonValue> graphql(QString document, QJsonObject variables) override
    {
        calls.append(QStringLiteral("graphql ") + gql_name(document));
        Q_UNUSED(variables);
        co_return QJsonObject{{QStringLiteral("demo"), true}};
    }
    // Answers a one-element array whatever the method, path, query or body. The paged read in
    // demoTokenNeverReachesTheNetwork expects exactly that one entry and a single recorded call.
    QCoro::Task<QJsonValue> rest(QString method, QString path, QMap<QString, QString>, QJsonValue) override
    {
        calls.append(method + u' ' + path);
        co_return QJsonArray{QJsonObject{{QStringLiteral("demo"), true}}};
    }
    // Takes the second space-separated word of the document. For "query GetProjectItems { x }"
    // that is "GetProjectItems"; a document with no space gives an empty name.
    static QString gql_name(const QString &document) { return document.section(u' ', 1, 1); }
};

// Response handler for sendGitHubRequest that cancels the body and answers only the status code.
// The demo test passes it so that the transport's own refusal, not the handler, decides the
// outcome.
QCoro::Task<QJsonValue> readStatus(GitHubResponse response)
{
    response.cancelBody();
    co_return response.status();
}

} // namespace

// Drives the transport against a fake GitHub server on loopback. Each test reads its results from
// three places: the fake's request log, the exceptions from failureOf, and the connectivity
// reports the rig collects.
class TestTransport : public QObject {
    Q_OBJECT
    std::unique_ptr<GitHubRig> rig;

    // Dereferences rig->transport without a check, so it must not be called after a test resets
    // the transport, as aReadWhoseTransportGoesFailsThere does partway through a paged read.
    GitHubTransport &transport() { return *rig->transport; }
    fakegithub::FakeGitHub &fake() { return rig->fake; }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. Each run therefore gets a
    // fresh fake server, transport and monitor, and an empty report list.
    void init() { rig = std::make_unique<GitHubRig>(); }
    void cleanup()
    {
        // The check runs before the rig is destroyed. An exchange leaked by a failure, a timeout
        // or a cancelled body therefore fails the test that leaked it, not a later one.
        QCOMPARE(rig->http->openExchanges(), 0); // every way out closes its exchange
        rig.reset();
    }

    // A GET must carry the bearer token, the GitHub JSON media type and the API version header,
    // and must have no Content-Type. A POST with an explicit Accept keeps that value, gets a JSON
    // Content-Type and sends the object as its body.
    void restSendsTheHeadersOfTheTable()
    {
        const QJsonValue user = wait(transport().restGet(QStringLiteral("/user"), QLatin1String(kToken)));
        QCOMPARE(user.toObject().value(u"login").toString(), QStringLiteral("octocat"));
        const fakegithub::RecordedRequest get = fake().requests().last();
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.header("Authorization"), QByteArray("Bearer ") + kToken);
        QCOMPARE(get.header("Accept"), QByteArray("application/vnd.github+json"));
        QCOMPARE(get.header("X-GitHub-Api-Version"), QByteArray("2022-11-28"));
        QVERIFY(get.header("Content-Type").isEmpty()); // no body, no content type

        // Creates repository o/r with issue 1, so the comment POST below has an existing issue to
        // land on.
        Repo(fake());
        const QJsonObject body{{QStringLiteral("body"), QStringLiteral("Hi")}};
        wait(transport().restPost(QStringLiteral("/repos/o/r/issues/1/comments"), QLatin1String(kToken), body,
                                  QStringLiteral("application/vnd.github.full+json")));
        const fakegithub::RecordedRequest post = fake().requests().last();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.header("Accept"), QByteArray("application/vnd.github.full+json"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(QJsonDocument::fromJson(post.body).object(), body);
    }

    // The query text must reach the server byte for byte under "query". A variable set to null
    // must stay in "variables" as an explicit null rather than being dropped.
    void graphqlSendsTheDocumentUnchangedWithItsVariables()
    {
        const QString document =
            QStringLiteral("query ListViewerBoards($after: String) { viewer { login } }");
        const QJsonObject variables{{QStringLiteral("after"), QJsonValue::Null}};
        wait(transport().graphqlRequest(document, variables, QLatin1String(kToken)));
        const fakegithub::RecordedRequest sent = fake().requests().last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QStringLiteral("/graphql"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("X-GitHub-Api-Version"), QByteArray("2022-11-28"));
        const QJsonObject payload = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(payload.value(u"query").toString(), document);
        QCOMPARE(payload.value(u"variables").toObject(), variables);
        QVERIFY(payload.value(u"variables").toObject().value(u"after").isNull());
    }

    // Every message reads "GitHub API error <status>: <text>". The text comes from the JSON
    // "message", cut to 300 of 500 characters in the second row. Failing that, it is the first
    // entry of "errors", then the reason phrase, then "Request failed" when the reason is empty.
    void answersOutside2xxAreApiErrorsAndCountAsContact_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("401") << 401 << QByteArray(R"({"message":"Bad credentials"})")
                             << QByteArray("application/json") << QByteArray("Unauthorized")
                             << "GitHub API error 401: Bad credentials";
        QTest::newRow("500-character message")
            << 422 << QJsonDocument(QJsonObject{{QStringLiteral("message"), QString(500, u'a')}}).toJson()
            << QByteArray("application/json") << QByteArray("Unprocessable Entity")
            << "GitHub API error 422: " + QString(300, u'a');
        QTest::newRow("html body") << 502 << QByteArray("<html><h1>502 Bad Gateway</h1></html>")
                                   << QByteArray("text/html") << QByteArray("Bad Gateway")
                                   << "GitHub API error 502: Bad Gateway";
        QTest::newRow("html body, empty status text")
            << 503 << QByteArray("<html></html>") << QByteArray("text/html") << QByteArray()
            << "GitHub API error 503: Request failed";
        QTest::newRow("errors list") << 400
                                     << QByteArray(R"({"errors":[{"message":"Problems parsing JSON"}]})")
                                     << QByteArray("application/json") << QByteArray("Bad Request")
                                     << "GitHub API error 400: Problems parsing JSON";
    }

    // Any answer outside 2xx is still proof that GitHub was reached. Starting from offline, one
    // failed request must yield exactly one "contact" report, set the monitor online and record a
    // last-success time.
    void answersOutside2xxAreApiErrorsAndCountAsContact()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, reason);
        QFETCH(QString, message);
        rig->monitor->recordUnreachable(); // start offline: the answer must bring us back
        // The reports are cleared after going offline, so the comparison below sees only what the
        // failing request reported.
        rig->reports.clear();
        Fault fault = Fault::withStatus(status, body, contentType);
        fault.reason = reason;
        // The route "*" applies the fault to every request, so the GraphQL call at the end fails
        // with the same message as the REST one.
        fake().setFault(QStringLiteral("*"), fault);

        const std::exception_ptr rest =
            failureOf(transport().restGet(QStringLiteral("/user"), QLatin1String(kToken)));
        QCOMPARE(errorName(rest), QStringLiteral("GitHubApiError"));
        QCOMPARE(statusOf(rest), status);
        QCOMPARE(errorMessage(rest), message);
        QCOMPARE(rig->reports, QStringList{QStringLiteral("contact")});
        QVERIFY(rig->monitor->isOnline());
        QVERIFY(rig->monitor->lastSuccessAt().has_value());

        const std::exception_ptr graphql = failureOf(transport().graphqlRequest(
            QStringLiteral("query X { viewer { login } }"), {}, QLatin1String(kToken)));
        QCOMPARE(errorMessage(graphql), message);
    }

    // A 200 answer whose body carries GraphQL errors still fails, and keeps status 200.
    // describeChangeFailure gives only the error's own text, without the "GitHub API error 200: "
    // prefix.
    void graphqlErrorsFailEvenAtStatus200()
    {
        Fault fault;
        fault.graphqlErrors = QJsonArray{
            QJsonObject{{QStringLiteral("type"), QStringLiteral("NOT_FOUND")},
                        {QStringLiteral("message"),
                         QStringLiteral("Could not resolve to a node with the global id of 'PVT_x'")}}};
        fake().setFault(QStringLiteral("ListViewerBoards"), fault);
        const std::exception_ptr error = failureOf(transport().graphqlRequest(
            QStringLiteral("query ListViewerBoards { viewer { login } }"), {}, QLatin1String(kToken)));
        QCOMPARE(statusOf(error), 200);
        QCOMPARE(errorMessage(error),
                 QStringLiteral(
                     "GitHub API error 200: Could not resolve to a node with the global id of 'PVT_x'"));
        QCOMPARE(describeChangeFailure(error),
                 QStringLiteral("Could not resolve to a node with the global id of 'PVT_x'"));

        // The first error's message is null, so the text falls back to "GraphQL error".
        fault.graphqlErrors = QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonValue::Null}}};
        fake().setFault(QStringLiteral("ListViewerBoards"), fault);
        const std::exception_ptr unnamed = failureOf(transport().graphqlRequest(
            QStringLiteral("query ListViewerBoards { viewer { login } }"), {}, QLatin1String(kToken)));
        QCOMPARE(errorMessage(unnamed), QStringLiteral("GitHub API error 200: GraphQL error"));
        // One "contact" for each of the two GraphQL requests: an error answer still counts as
        // reaching GitHub.
        QCOMPARE(rig->reports, (QStringList{QStringLiteral("contact"), QStringLiteral("contact")}));
    }

    // Three body shapes. An empty answer to DELETE comes back as an undefined QJsonValue. A
    // "text/html" Accept returns the body as a string. A body that claims to be JSON but does not
    // parse raises SyntaxError.
    void restAnswersNothingTextOrJson()
    {
        fakegithub::Repo &repo = fake().data().addRepo(QStringLiteral("o"), QStringLiteral("r"));
        fakegithub::Issue &issue = fake().data().addIssue(repo, QStringLiteral("T"));
        // Comment id 77 is fixed here so the DELETE path below can name it. The check afterwards
        // confirms that the fake really removed it.
        issue.comments.append({77, QStringLiteral("bye"), {}, {}, {}});

        const QJsonValue deleted = wait(transport().restRequest(
            QStringLiteral("/repos/o/r/issues/comments/77"),
            RestOptions{QStringLiteral("DELETE"), QLatin1String(kToken), {}, {}, {}}));
        QVERIFY(deleted.isUndefined());
        QVERIFY(
            fake().data().repo(QStringLiteral("o"), QStringLiteral("r"))->issues.first().comments.isEmpty());

        const QJsonValue html = wait(transport().restPost(
            QStringLiteral("/markdown"), QLatin1String(kToken),
            QJsonObject{{QStringLiteral("text"), QStringLiteral("a < b")}}, QStringLiteral("text/html")));
        // The fake renders the markdown and escapes "<". The transport must return that HTML
        // unchanged as a string instead of trying to parse it as JSON.
        QCOMPARE(html.toString(), QStringLiteral("<p>a &lt; b</p>"));

        // A body announced as JSON that is not JSON is a parse error, not a network error.
        fake().setFault(QStringLiteral("GET /user"), Fault::withStatus(200, "{not json", "application/json"));
        rig->reports.clear();
        const std::exception_ptr error =
            failureOf(transport().restGet(QStringLiteral("/user"), QLatin1String(kToken)));
        QCOMPARE(errorName(error), QStringLiteral("SyntaxError"));
        QVERIFY(!isNetworkError(error));
        // The server did answer, so the parse failure still reports contact and leaves the monitor
        // online.
        QCOMPARE(rig->reports, QStringList{QStringLiteral("contact")});
        QVERIFY(rig->monitor->isOnline());
    }

    // With a demo backend set, the demo token sends restGet, graphqlRequest and restGetAllPages to
    // the backend, and nothing reaches the fake. Sending the same token through sendGitHubRequest
    // directly is refused with a 400 error.
    void demoTokenNeverReachesTheNetwork()
    {
        RecordingDemo demo;
        transport().setDemoBackend(&demo);
        const QJsonValue rest =
            wait(transport().restGet(QStringLiteral("/user/repos"), QLatin1String(kDemoToken)));
        QVERIFY(rest.isArray());
        const QJsonObject data = wait(transport().graphqlRequest(
            QStringLiteral("query GetProjectItems { x }"), {}, QLatin1String(kDemoToken)));
        QCOMPARE(data.value(u"demo").toBool(), true);
        const QJsonArray pages =
            wait(transport().restGetAllPages(QStringLiteral("/user/repos"), QLatin1String(kDemoToken)));
        // The demo answers one entry, fewer than a full page, so the paged read stops after one
        // call. That is why demo.calls lists "GET /user/repos" twice and not more.
        QCOMPARE(pages.size(), 1);
        QCOMPARE(demo.calls,
                 (QStringList{QStringLiteral("GET /user/repos"), QStringLiteral("graphql GetProjectItems"),
                              QStringLiteral("GET /user/repos")}));

        // The same token handed to the transport directly is refused before anything is sent.
        GitHubRequest direct;
        direct.url = QUrl(transport().apiBase().toString() + QStringLiteral("/user"));
        direct.headers = {{"Authorization", QByteArray("Bearer ") + kDemoToken}};
        const std::exception_ptr error = failureOf(transport().sendGitHubRequest(direct, readStatus));
        QCOMPARE(errorMessage(error),
                 QStringLiteral("GitHub API error 400: Not available on the demo board."));
        // Zero requests covers all four calls in this test, the refused direct send included.
        QCOMPARE(fake().totalRequests(), 0);
        // Nothing was sent, so there is no "contact" and no "unreachable" report.
        QVERIFY(rig->reports.isEmpty());
    }

    // With an 800 ms deadline: in row one the head arrives at 200 ms, which reports contact, then
    // the stalled body runs past the deadline, which reports unreachable. In row two nothing
    // arrives before 5000 ms, so only "unreachable" is reported.
    void deadlineCoversTheWholeExchange_data()
    {
        QTest::addColumn<int>("headDelayMs");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QStringList>("reports");
        // The head comes late but within the deadline, then the body stalls past it.
        QTest::newRow("stalled body after a late head")
            << 200 << true << QStringList{QStringLiteral("contact"), QStringLiteral("unreachable")};
        QTest::newRow("no head in time") << 5000 << false << QStringList{QStringLiteral("unreachable")};
    }

    void deadlineCoversTheWholeExchange()
    {
        QFETCH(int, headDelayMs);
        QFETCH(bool, stall);
        QFETCH(QStringList, reports);
        // 800 ms lies between the two head delays: the 200 ms head gets through and the 5000 ms
        // head does not. The timeout is therefore measured over the whole exchange, not just until
        // the head.
        transport().setDeadline(std::chrono::milliseconds(800));
        Fault fault;
        fault.headDelayMs = headDelayMs;
        fault.body_ = stall ? Fault::Body::Stall : Fault::Body::Normal;
        fake().setFault(QStringLiteral("GET /user"), fault);
        const std::exception_ptr error =
            failureOf(transport().restGet(QStringLiteral("/user"), QLatin1String(kToken)));
        // Both rows fail the same way whether or not the head had arrived. The error counts as a
        // network error and leaves the monitor offline.
        QCOMPARE(errorName(error), QStringLiteral("TimeoutError"));
        QCOMPARE(errorMessage(error), QStringLiteral("GitHub didn't answer in time"));
        QVERIFY(isNetworkError(error));
        QCOMPARE(rig->reports, reports);
        QVERIFY(!rig->monitor->isOnline());
    }

    // If the connection drops after the head, the message says "dropped" and reports contact, then
    // unreachable. If the server is stopped, the message says "Couldn't reach" and reports only
    // unreachable. After a restart, a plain GET brings the monitor back online.
    void networkFailuresSayWhetherTheAnswerHadBegun()
    {
        Fault drop;
        drop.body_ = Fault::Body::Drop;
        fake().setFault(QStringLiteral("GET /user"), drop);
        const std::exception_ptr dropped =
            failureOf(transport().restGet(QStringLiteral("/user"), QLatin1String(kToken)));
        QCOMPARE(errorName(dropped), QStringLiteral("NetworkError"));
        QCOMPARE(errorMessage(dropped),
                 QStringLiteral("The connection to GitHub dropped. Check your connection."));
        QCOMPARE(rig->reports, (QStringList{QStringLiteral("contact"), QStringLiteral("unreachable")}));

        rig->reports.clear();
        fake().stop();
        const std::exception_ptr down =
            failureOf(transport().graphqlRequest(QStringLiteral("query A { x }"), {}, QLatin1String(kToken)));
        QCOMPARE(errorName(down), QStringLiteral("NetworkError"));
        QCOMPARE(errorMessage(down), QStringLiteral("Couldn't reach GitHub. Check your connection."));
        QCOMPARE(rig->reports, QStringList{QStringLiteral("unreachable")});
        QVERIFY(!rig->monitor->isOnline());

        // GitHub comes back on the same address.
        QVERIFY(fake().restart());
        // The Drop fault for "GET /user" is still set and would break the recovery GET, so it is
        // removed first.
        fake().clearFaults();
        wait(transport().restGet(QStringLiteral("/user"), QLatin1String(kToken)));
        QVERIFY(rig->monitor->isOnline());
    }

    // A connection cut once the request is on its way: the network stack must not send an edit
    // again by itself; the program learns of a network failure and decides. Reads may go again.
    void anEditIsSentOnceWhenItsConnectionIsCut_data()
    {
        // Each of the four routes is paired with each of the two cut points, giving eight rows. A
        // route is the fake's key: a GraphQL operation name, or a method followed by a path
        // pattern.
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("cut");
        const QStringList routes{QStringLiteral("AddDraftIssue"),
                                 QStringLiteral("POST /repos/:owner/:repo/issues/:number/comments"),
                                 QStringLiteral("PATCH /repos/:owner/:repo/issues/comments/:id"),
                                 QStringLiteral("DELETE /repos/:owner/:repo/issues/comments/:id")};
        for (const QString &route : routes) {
            QTest::addRow("%s, cut before it applies", qPrintable(route))
                << route << int(Fault::Cut::BeforeApplying);
            QTest::addRow("%s, cut after it applied", qPrintable(route))
                << route << int(Fault::Cut::AfterApplying);
        }
    }
    // A comment is created first for the PATCH and DELETE paths, and a project for AddDraftIssue.
    // The request log and reports are then cleared, so the count of 1 and the single "unreachable"
    // belong to the edit alone.
    void anEditIsSentOnceWhenItsConnectionIsCut()
    {
        QFETCH(QString, route);
        QFETCH(int, cut);
        Repo(fake());
        const qint64 commentId =
            wait(transport().restPost(QStringLiteral("/repos/o/r/issues/1/comments"), QLatin1String(kToken),
                                      QJsonObject{{QStringLiteral("body"), u"first"_qs}}))
                .toObject()
                .value(u"id")
                .toInteger();
        const QString projectId = fake().data().addProject(QStringLiteral("Board")).id;
        fake().clearRequests();
        rig->reports.clear();
        Fault fault;
        fault.cut = Fault::Cut(cut);
        // The fault fires once only, so a resend would succeed and raise the count to 2. That is
        // what the count of 1 below rules out.
        fault.times = 1;
        fake().setFault(route, fault);

        const QString commentPath = QStringLiteral("/repos/o/r/issues/comments/%1").arg(commentId);
        const QJsonObject body{{QStringLiteral("body"), u"second"_qs}};
        std::exception_ptr error;
        // The route decides which call is made. The GraphQL mutation's operation name is what the
        // fake matches against "AddDraftIssue".
        if (route == u"AddDraftIssue") {
            error = failureOf(transport().graphqlRequest(
                QStringLiteral("mutation AddDraftIssue($projectId: ID!, $title: String!) { "
                               "addProjectV2DraftIssue(input: {projectId: $projectId, title: $title}) "
                               "{ projectItem { id } } }"),
                QJsonObject{{QStringLiteral("projectId"), projectId}, {QStringLiteral("title"), u"T"_qs}},
                QLatin1String(kToken)));
        } else if (route.startsWith(u"POST")) {
            error = failureOf(transport().restPost(QStringLiteral("/repos/o/r/issues/1/comments"),
                                                   QLatin1String(kToken), body));
        } else if (route.startsWith(u"PATCH")) {
            error = failureOf(transport().restPatch(commentPath, QLatin1String(kToken), body));
        } else {
            error = failureOf(transport().restDelete(commentPath, QLatin1String(kToken)));
        }
        QCOMPARE(errorName(error), QStringLiteral("NetworkError"));
        // The error text is the same whether the cut came before or after the edit applied, so the
        // caller cannot tell which happened and must treat it as unknown.
        QCOMPARE(errorMessage(error), QStringLiteral("Couldn't reach GitHub. Check your connection."));
        QTest::qWait(100); // a resend would come at once
        QCOMPARE(fake().requestCount(route), 1);
        QCOMPARE(rig->reports, QStringList{QStringLiteral("unreachable")});
    }

    // A query cut once before it applies is sent again on its own and succeeds. The fake therefore
    // counts two ListViewerBoards requests, and the caller gets the data.
    void aReadIsSentAgainWhenItsConnectionIsCut()
    {
        Fault fault;
        fault.cut = Fault::Cut::BeforeApplying;
        fault.times = 1;
        fake().setFault(QStringLiteral("ListViewerBoards"), fault);
        const QJsonObject data = wait(transport().graphqlRequest(
            QStringLiteral("query ListViewerBoards { viewer { login } }"), {}, QLatin1String(kToken)));
        QVERIFY(data.contains(u"viewer"));
        QCOMPARE(fake().requestCount(QStringLiteral("ListViewerBoards")), 2);
    }

    // An answer that ends before its length, whether the connection closes or is reset, is a
    // network failure: the edit may have been applied. Resets are timing-sensitive in Qt, so a
    // few rounds each.
    void anAnswerCutMidBodyIsANetworkFailure_data()
    {
        QTest::addColumn<int>("cut");
        QTest::newRow("closed") << int(Fault::Body::Drop);
        QTest::newRow("reset") << int(Fault::Body::Reset);
    }
    // The fault is set again each round with times = 1, and the log is cleared each round. So
    // every one of the five rounds must fail with "dropped" after exactly one request, whether the
    // connection closed or was reset.
    void anAnswerCutMidBodyIsANetworkFailure()
    {
        QFETCH(int, cut);
        const QString projectId = fake().data().addProject(QStringLiteral("Board")).id;
        for (int round = 0; round < 5; ++round) {
            fake().clearRequests();
            Fault fault;
            fault.body_ = Fault::Body(cut);
            fault.times = 1;
            fake().setFault(QStringLiteral("AddDraftIssue"), fault);
            const std::exception_ptr error = failureOf(transport().graphqlRequest(
                QStringLiteral("mutation AddDraftIssue($projectId: ID!, $title: String!) { "
                               "addProjectV2DraftIssue(input: {projectId: $projectId, title: $title}) "
                               "{ projectItem { id title: id } } }"),
                QJsonObject{{QStringLiteral("projectId"), projectId}, {QStringLiteral("title"), u"T"_qs}},
                QLatin1String(kToken)));
            QCOMPARE(errorName(error), QStringLiteral("NetworkError"));
            QCOMPARE(errorMessage(error),
                     QStringLiteral("The connection to GitHub dropped. Check your connection."));
            QCOMPARE(fake().requestCount(QStringLiteral("AddDraftIssue")), 1);
        }
        // A whole body that is not JSON stays a parse error.
        fake().setFault(QStringLiteral("AddDraftIssue"), Fault::withStatus(200, "{\"data\": nope}"));
        const std::exception_ptr broken = failureOf(transport().graphqlRequest(
            QStringLiteral("mutation AddDraftIssue { x }"), {}, QLatin1String(kToken)));
        QCOMPARE(errorName(broken), QStringLiteral("SyntaxError"));
        QVERIFY(!isNetworkError(broken));
    }

    // "#" comment lines and blank lines before the first word are skipped. The keyword "query", or
    // a bare "{" selection, reads. "mutation", a word that merely begins with "query", and an
    // empty document do not.
    void onlyQueriesCountAsReads_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("reads");
        QTest::newRow("query") << u"query GetProjectItems($id: ID!) { node(id: $id) { id } }"_qs << true;
        QTest::newRow("after comments and blanks") << u"# items\n\n  query A { x }"_qs << true;
        QTest::newRow("bare selection") << u"{ viewer { login } }"_qs << true;
        QTest::newRow("mutation") << u"mutation UpdateIssue { updateIssue { issue { id } } }"_qs << false;
        QTest::newRow("mutation after a comment") << u"# query\nmutation A { x }"_qs << false;
        QTest::newRow("a name that starts like query") << u"queryish A { x }"_qs << false;
        QTest::newRow("empty") << QString() << false;
    }
    void onlyQueriesCountAsReads()
    {
        QFETCH(QString, document);
        QFETCH(bool, reads);
        QCOMPARE(graphqlDocumentOnlyReads(document), reads);
    }

    // Pages hold 100 entries. 250 gives pages of 100, 100 and 50, so three requests. 200 needs a
    // third, empty page to see the end. 99 and 0 each end on the first, short page.
    void pagedListsStopAtTheFirstShortPage_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("requests");
        QTest::newRow("250") << 250 << 3;
        QTest::newRow("exactly 200") << 200 << 3;
        QTest::newRow("99") << 99 << 1;
        QTest::newRow("none") << 0 << 1;
    }

    // Every entry comes back in order, the last being "r<entries-1>". Each request puts
    // per_page=100 and its page number, counted from 1, before the caller's own "sort" parameter.
    void pagedListsStopAtTheFirstShortPage()
    {
        QFETCH(int, entries);
        QFETCH(int, requests);
        for (int i = 0; i < entries; ++i)
            fake().data().addRepo(QStringLiteral("octocat"), QStringLiteral("r%1").arg(i));
        const QJsonArray all =
            wait(transport().restGetAllPages(QStringLiteral("/user/repos"), QLatin1String(kToken),
                                             {{QStringLiteral("sort"), QStringLiteral("updated")}}));
        QCOMPARE(all.size(), entries);
        if (entries > 0)
            QCOMPARE(all.last().toObject().value(u"name").toString(), QStringLiteral("r%1").arg(entries - 1));
        const auto sent = fake().requests(QStringLiteral("GET /user/repos"));
        QCOMPARE(sent.size(), requests);
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent.at(i).query.toString(),
                     QStringLiteral("per_page=100&page=%1&sort=updated").arg(i + 1));
        }
    }

    // 150 repositories make two pages. The 500 fault is installed as the first request arrives,
    // and the expectations here assume it applies only from the second. The whole list then fails
    // with 500 after exactly two requests.
    void aFailedPageFailsTheWholeList()
    {
        for (int i = 0; i < 150; ++i)
            fake().data().addRepo(QStringLiteral("octocat"), QStringLiteral("r%1").arg(i));
        Fault second = Fault::withStatus(500, R"({"message":"Server Error"})");
        // Let the first page through, then fail.
        QObject::connect(&fake(), &fakegithub::FakeGitHub::requestReceived, &fake(),
                         [&](const QString &route) {
                             if (route == u"GET /user/repos")
                                 fake().setFault(route, second);
                         });
        const std::exception_ptr error =
            failureOf(transport().restGetAllPages(QStringLiteral("/user/repos"), QLatin1String(kToken)));
        QCOMPARE(statusOf(error), 500);
        QCOMPARE(fake().requestCount(QStringLiteral("GET /user/repos")), 2);
    }

    // A paged read asks its transport for each next page. When the transport goes (the window or
    // the session that owns it closes) with a page on its way, the read fails there instead of
    // asking a transport that is no longer there, and says nothing about GitHub being unreachable.
    void aReadWhoseTransportGoesFailsThere()
    {
        for (int i = 0; i < 150; ++i)
            fake().data().addRepo(QStringLiteral("octocat"), QStringLiteral("r%1").arg(i));
        QObject::connect(&fake(), &fakegithub::FakeGitHub::requestReceived, &fake(),
                         [this](const QString &route) {
                             // The transport is destroyed from inside the fake's signal while the
                             // first page is in flight. cleanup still requires that no exchange
                             // stays open afterwards.
                             if (route == u"GET /user/repos")
                                 rig->transport.reset();
                         });
        const std::exception_ptr error =
            failureOf(transport().restGetAllPages(QStringLiteral("/user/repos"), QLatin1String(kToken)));
        // The failure is a NetworkError, yet no "unreachable" is reported and only one request was
        // made, so no second page was asked for.
        QCOMPARE(errorName(error), QStringLiteral("NetworkError"));
        QCOMPARE(fake().requestCount(QStringLiteral("GET /user/repos")), 1);
        QVERIFY(!rig->reports.contains(QStringLiteral("unreachable")));
    }

private:
    // Adds repository o/r with a single issue titled "T". Tests post comments to issue 1 of that
    // repository.
    static void Repo(fakegithub::FakeGitHub &fake)
    {
        fakegithub::Repo &repo = fake.data().addRepo(QStringLiteral("o"), QStringLiteral("r"));
        fake.data().addIssue(repo, QStringLiteral("T"));
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "test_transport.moc"
