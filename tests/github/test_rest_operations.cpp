// The REST operations against the fake GitHub: paths, parameters, media types and paging, and the
// demo switch for each of them.
#include "github/demo_backend.h"
#include "github/rest_operations.h"
#include "github_test_support.h"

#include <QJsonDocument>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Each rest call is recorded as "METHOD path keys body". QMap keys come out in ascending order, so
// the parameter list is stable. A body that is not an object serialises as "{}". The answers are
// shaped by the route: HTML for /markdown, undefined for DELETE, an empty array for a GET whose
// path ends in "s", and an object with id 1 otherwise.
class RecordingDemo : public DemoBackend {
public:
    QStringList calls;
    // No operation in these tests goes through GraphQL, so an empty object is enough here.
    QCoro::Task<QJsonValue> graphql(QString, QJsonObject) override { co_return QJsonObject{}; }
    QCoro::Task<QJsonValue> rest(QString method, QString path, QMap<QString, QString> params,
                                 QJsonValue body) override
    {
        QStringList keys = params.keys();
        calls.append(method + u' ' + path + u' ' + keys.join(u',') + u' ' +
                     QString::fromUtf8(QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)));
        if (path == u"/markdown")
            co_return QStringLiteral("<p>demo</p>");
        if (method == u"DELETE")
            co_return QJsonValue(QJsonValue::Undefined);
        // The "s" suffix catches list routes such as /labels and /comments. /repos/demo/board ends
        // otherwise and gets the object.
        if (method == u"GET" && path.endsWith(u"s"))
            co_return QJsonArray{};
        co_return QJsonObject{{QStringLiteral("id"), 1}};
    }
};

} // namespace

// init and cleanup build a fresh rig for every test, so recorded requests and fake data never
// carry over between tests.
class TestRestOperations : public QObject {
    Q_OBJECT
    std::unique_ptr<GitHubRig> rig;
    GitHubTransport *transport() { return rig->transport.get(); }
    fakegithub::Data &data() { return rig->fake.data(); }
    QString token() const { return QLatin1String(kToken); }

private Q_SLOTS:
    void init() { rig = std::make_unique<GitHubRig>(); }
    void cleanup() { rig.reset(); }

    // 230 repositories at per_page=100 take pages 1, 2 and 3 (100 + 100 + 30). Paging stops after
    // the short third page.
    void userReposTakeThreeRequestsFor230()
    {
        for (int i = 0; i < 230; ++i)
            data().addRepo(QStringLiteral("octocat"), QStringLiteral("repo-%1").arg(i));
        const QJsonArray repos = wait(fetchUserRepos(transport(), token()));
        QCOMPARE(repos.size(), 230);
        const QJsonObject first = repos.at(0).toObject();
        QCOMPARE(first.value(u"full_name").toString(), QStringLiteral("octocat/repo-0"));
        QVERIFY(!first.value(u"node_id").toString().isEmpty());
        // requests() filters the recorded requests by "METHOD path", in the order they were sent.
        const auto sent = rig->fake.requests(QStringLiteral("GET /user/repos"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).query.toString(), QStringLiteral("per_page=100&page=1&sort=updated&type=all"));
        QCOMPARE(sent.at(2).query.toString(), QStringLiteral("per_page=100&page=3&sort=updated&type=all"));
        QCOMPARE(sent.at(0).header("Accept"), QByteArray("application/vnd.github+json"));
    }

    void repositoryAndLabels()
    {
        fakegithub::Repo &repo = data().addRepo(QStringLiteral("octo-org"), QStringLiteral("site"));
        // addLabel returns a reference, so the description is set on the stored label itself.
        data().addLabel(repo, QStringLiteral("bug"), QStringLiteral("d73a4a")).description =
            QStringLiteral("Broken");
        const QJsonObject fetched = wait(fetchRepo(transport(), QStringLiteral("octo-org/site"), token()));
        QCOMPARE(fetched.value(u"owner").toObject().value(u"login").toString(), QStringLiteral("octo-org"));
        QCOMPARE(rig->fake.requests().last().path, QStringLiteral("/repos/octo-org/site"));

        const QJsonArray labels = wait(fetchLabels(transport(), QStringLiteral("octo-org/site"), token()));
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.at(0).toObject().value(u"description").toString(), QStringLiteral("Broken"));
        // A single label still goes through the paged request, starting at page 1 with
        // per_page=100.
        QCOMPARE(rig->fake.requests().last().query.toString(), QStringLiteral("per_page=100&page=1"));

        const std::exception_ptr missing =
            failureOf(fetchRepo(transport(), QStringLiteral("octo-org/gone"), token()));
        // A missing repository becomes a thrown error whose message carries the status and
        // GitHub's message.
        QCOMPARE(errorMessage(missing), QStringLiteral("GitHub API error 404: Not Found"));
    }

    void commentsWithTheirRenderedHtml()
    {
        fakegithub::Repo &repo = data().addRepo(QStringLiteral("octocat"), QStringLiteral("app"));
        data().addIssue(repo, QStringLiteral("Quiet"));
        // Issue numbers follow insertion order, so "Quiet" is #1 and "Busy" is #2.
        fakegithub::Issue &busy = data().addIssue(repo, QStringLiteral("Busy"));
        for (int i = 0; i < 3; ++i)
            busy.comments.append({500 + i, QStringLiteral("Comment **%1**").arg(i), data().viewer, {}, {}});

        const QJsonArray none =
            wait(fetchIssueComments(transport(), QStringLiteral("octocat/app"), 1, token()));
        QVERIFY(none.isEmpty());
        // requestCount is keyed by the route pattern with :placeholders, not by the concrete path.
        // An empty issue still costs exactly one request.
        QCOMPARE(rig->fake.requestCount(QStringLiteral("GET /repos/:owner/:repo/issues/:number/comments")),
                 1);

        const QJsonArray comments =
            wait(fetchIssueComments(transport(), QStringLiteral("octocat/app"), 2, token()));
        QCOMPARE(comments.size(), 3);
        QVERIFY(comments.at(0).toObject().contains(u"body_html"));
        // Listing asks for the full media type, which is what makes body_html appear in each
        // comment.
        QCOMPARE(rig->fake.requests().last().header("Accept"),
                 QByteArray("application/vnd.github.full+json"));

        const QJsonObject added = wait(addIssueComment(transport(), QStringLiteral("octocat/app"), 2,
                                                       QStringLiteral("Me too"), token()));
        QCOMPARE(added.value(u"body").toString(), QStringLiteral("Me too"));
        QVERIFY(added.contains(u"body_html"));
        QCOMPARE(rig->fake.requests().last().path, QStringLiteral("/repos/octocat/app/issues/2/comments"));
        QCOMPARE(QJsonDocument::fromJson(rig->fake.requests().last().body).object(),
                 (QJsonObject{{QStringLiteral("body"), QStringLiteral("Me too")}}));

        const qint64 id = qint64(added.value(u"id").toDouble());
        const QJsonObject edited = wait(editIssueComment(transport(), QStringLiteral("octocat/app"), id,
                                                         QStringLiteral("Me three"), token()));
        QCOMPARE(edited.value(u"body").toString(), QStringLiteral("Me three"));
        QCOMPARE(rig->fake.requests().last().method, QByteArray("PATCH"));
        QCOMPARE(rig->fake.requests().last().path,
                 QStringLiteral("/repos/octocat/app/issues/comments/%1").arg(id));

        wait(deleteIssueComment(transport(), QStringLiteral("octocat/app"), id, token()));
        QCOMPARE(rig->fake.requests().last().method, QByteArray("DELETE"));
        QCOMPARE(rig->fake.requests().last().header("Accept"), QByteArray("application/vnd.github+json"));
        // Index 1 is issue #2. Its count is back to 3 because the added comment was deleted again.
        QCOMPARE(data().repo(QStringLiteral("octocat"), QStringLiteral("app"))->issues.at(1).comments.size(),
                 3);
    }

    // With no repository the body carries only text and mode, with no "context" key. mode is "gfm"
    // in both rows.
    void markdownPreview_data()
    {
        QTest::addColumn<std::optional<QString>>("context");
        QTest::addColumn<QJsonObject>("sent");
        QTest::newRow("card with a repository")
            << std::optional<QString>(QStringLiteral("octocat/app"))
            << QJsonObject{{QStringLiteral("text"), QStringLiteral("*hi*")},
                           {QStringLiteral("mode"), QStringLiteral("gfm")},
                           {QStringLiteral("context"), QStringLiteral("octocat/app")}};
        QTest::newRow("draft without a repository")
            << std::optional<QString>()
            << QJsonObject{{QStringLiteral("text"), QStringLiteral("*hi*")},
                           {QStringLiteral("mode"), QStringLiteral("gfm")}};
    }

    void markdownPreview()
    {
        QFETCH(std::optional<QString>, context);
        QFETCH(QJsonObject, sent);
        const QString html = wait(renderMarkdown(transport(), QStringLiteral("*hi*"), context, token()));
        // The fake wraps the text in a paragraph without interpreting the Markdown, so "*hi*"
        // stays literal.
        QCOMPARE(html, QStringLiteral("<p>*hi*</p>"));
        const fakegithub::RecordedRequest request = rig->fake.requests().last();
        QCOMPARE(request.path, QStringLiteral("/markdown"));
        QCOMPARE(request.header("Accept"), QByteArray("text/html"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), sent);
    }

    // With the demo token every operation is answered by the DemoBackend, and the fake sees no
    // request at all.
    void demoTokenAnswersEveryOperationWithoutARequest()
    {
        RecordingDemo demo;
        transport()->setDemoBackend(&demo);
        const QString t = QLatin1String(kDemoToken);
        wait(fetchUserRepos(transport(), t));
        wait(fetchRepo(transport(), QStringLiteral("demo/board"), t));
        wait(fetchLabels(transport(), QStringLiteral("demo/board"), t));
        wait(fetchIssueComments(transport(), QStringLiteral("demo/board"), 3, t));
        wait(addIssueComment(transport(), QStringLiteral("demo/board"), 3, QStringLiteral("x"), t));
        wait(editIssueComment(transport(), QStringLiteral("demo/board"), 9, QStringLiteral("y"), t));
        wait(deleteIssueComment(transport(), QStringLiteral("demo/board"), 9, t));
        QCOMPARE(wait(renderMarkdown(transport(), QStringLiteral("z"), std::nullopt, t)),
                 QStringLiteral("<p>demo</p>"));
        QCOMPARE(rig->fake.totalRequests(), 0);
        // In the expected lines a double space means no parameters. Body keys appear sorted
        // ("mode" before "text") because QJsonObject keeps its keys in order.
        QCOMPARE(demo.calls, (QStringList{
                                 QStringLiteral("GET /user/repos page,per_page,sort,type {}"),
                                 QStringLiteral("GET /repos/demo/board  {}"),
                                 QStringLiteral("GET /repos/demo/board/labels page,per_page {}"),
                                 QStringLiteral("GET /repos/demo/board/issues/3/comments page,per_page {}"),
                                 QStringLiteral(R"(POST /repos/demo/board/issues/3/comments  {"body":"x"})"),
                                 QStringLiteral(R"(PATCH /repos/demo/board/issues/comments/9  {"body":"y"})"),
                                 QStringLiteral("DELETE /repos/demo/board/issues/comments/9  {}"),
                                 QStringLiteral(R"(POST /markdown  {"mode":"gfm","text":"z"})"),
                             }));
    }
};

QTEST_GUILESS_MAIN(TestRestOperations)
#include "test_rest_operations.moc"
