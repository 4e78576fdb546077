// Checking a new token against the fake GitHub: kinds, scope rules, the organisation probe, and
// which failures are results and which are thrown.
#include "github/demo_backend.h"
#include "github/token_check.h"
#include "github_test_support.h"

using namespace quorvel;
using namespace quorvel::testing;
using fakegithub::Fault;

namespace {

// The expected messages are compared exactly, so any change to their wording must be made here
// too.
const QString kProjectMissing =
    QStringLiteral("The token is missing the \u201cproject\u201d scope, so it can't open your boards.");
const QString kRepoMissing =
    QStringLiteral("The token is missing the \u201crepo\u201d scope, so it can't read or edit issues.");
const QString kReadProjectOnly = QStringLiteral("The token can read boards but not change them (it has "
                                                "\u201cread:project\u201d, not \u201cproject\u201d).");
const QString kPublicOnly =
    QStringLiteral("Only public repositories: issues in private repositories won't show.");
const QString kFineGrained =
    QStringLiteral("Fine-grained tokens can't open boards owned by your personal account, "
                   "and only reach one organisation. A classic token is the better fit.");

} // namespace

// The scopes column needs std::optional so a row can tell a missing scopes header (nullopt) from
// an empty one.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestTokenCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<GitHubRig> rig;
    GitHubTransport *transport() { return rig->transport.get(); }
    // An organisation probe counts whichever of the two organisation routes it used.
    int orgProbes() const
    {
        return rig->fake.requestCount(QStringLiteral("GET /user/orgs")) +
               rig->fake.requestCount(QStringLiteral("GET /users/:login/orgs"));
    }

private Q_SLOTS:
    void init() { rig = std::make_unique<GitHubRig>(); }
    void cleanup() { rig.reset(); }

    // The kind comes from the prefix after trimming: ghp_ is classic, github_pat_ is fine-grained,
    // anything else is unknown. parseScopes splits on commas, trims each part and drops empty
    // ones.
    void kindFromThePrefix()
    {
        QCOMPARE(tokenKind(QStringLiteral("ghp_abc")), QStringLiteral("classic"));
        QCOMPARE(tokenKind(QStringLiteral("  github_pat_11abc ")), QStringLiteral("fine-grained"));
        QCOMPARE(tokenKind(QStringLiteral("gho_abc")), QStringLiteral("unknown"));
        QCOMPARE(
            parseScopes(" repo ,, project ,read:org,"),
            (QStringList{QStringLiteral("repo"), QStringLiteral("project"), QStringLiteral("read:org")}));
        QVERIFY(parseScopes("").isEmpty());
    }

    // "orgs" are all memberships and "publicOrgs" the public ones. "probed" says whether any
    // organisation request should have been made.
    void scopeRules_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<std::optional<QByteArray>>("scopes");
        QTest::addColumn<QStringList>("orgs");
        QTest::addColumn<QStringList>("publicOrgs");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<bool>("probed");
        const QString classic = QStringLiteral("ghp_classic");
        const QStringList none;
        const QStringList orgNote{orgScopeNote()};
        const QStringList inOrg{QStringLiteral("octo-org")};
        using Scopes = std::optional<QByteArray>;

        // With read:org or admin:org the scopes already settle organisation access, so no probe is
        // made.
        QTest::newRow("everything, spaces around commas") << classic << Scopes(" repo , project ,read:org ")
                                                          << inOrg << none << none << none << none << false;
        QTest::newRow("admin:org counts as org access") << classic << Scopes("repo, project, admin:org")
                                                        << inOrg << none << none << none << none << false;
        QTest::newRow("read-only board, public repositories")
            << classic << Scopes("read:project, public_repo") << none << none << none
            << QStringList{kReadProjectOnly, kPublicOnly} << none << true;
        // An empty header yields both errors, in the order project, then repo.
        QTest::newRow("empty header: both errors, project first")
            << classic << Scopes("") << none << none << QStringList{kProjectMissing, kRepoMissing} << none
            << none << true;
        QTest::newRow("no read:org, no organisation")
            << classic << Scopes("repo, project") << none << none << none << none << none << true;
        // Without read:org the probe runs. Only a membership it can see produces the note; a
        // private-only membership leaves notes empty.
        QTest::newRow("no read:org, public membership")
            << classic << Scopes("repo, project") << inOrg << inOrg << none << none << orgNote << true;
        QTest::newRow("no read:org, private membership only")
            << classic << Scopes("repo, project") << inOrg << none << none << none << none << true;
        // With the user scope the probe sees private memberships too, so the note appears even
        // though publicOrgs is empty.
        QTest::newRow("user scope lists memberships")
            << classic << Scopes("repo, project, user") << inOrg << none << none << none << orgNote << true;
        // Qt's client cannot tell an empty header from none; a classic token always carries it.
        QTest::newRow("classic without the header")
            << classic << Scopes() << none << none << QStringList{kProjectMissing, kRepoMissing} << none
            << none << true;
        // A fine-grained token sends no scopes header. It gets a warning rather than errors, and
        // no probe.
        QTest::newRow("fine-grained without the header")
            << QStringLiteral("github_pat_11fine") << Scopes() << inOrg << none << none
            << QStringList{kFineGrained} << none << false;
        QTest::newRow("unknown kind without the header")
            << QStringLiteral("gho_oauth") << Scopes() << inOrg << none << none << none << none << false;
    }

    // The identity checked below (octocat, The Octocat, avatar) comes from the fake's default
    // viewer. ok must hold exactly when errors is empty.
    void scopeRules()
    {
        QFETCH(QString, token);
        QFETCH(std::optional<QByteArray>, scopes);
        QFETCH(QStringList, orgs);
        QFETCH(QStringList, publicOrgs);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, notes);
        QFETCH(bool, probed);
        rig->fake.data().scopes = scopes;
        rig->fake.data().orgs = orgs;
        rig->fake.data().publicOrgs = publicOrgs;

        const TokenCheck check = wait(checkToken(transport(), token));
        QCOMPARE(check.errors, errors);
        QCOMPARE(check.warnings, warnings);
        QCOMPARE(check.notes, notes);
        QCOMPARE(check.ok, errors.isEmpty());
        QCOMPARE(check.kind, tokenKind(token));
        QCOMPARE(check.login, std::optional<QString>(QStringLiteral("octocat")));
        QCOMPARE(check.name.toString(), QStringLiteral("The Octocat"));
        QCOMPARE(check.avatarUrl,
                 std::optional<QString>(QStringLiteral("https://avatars.githubusercontent.com/u/1")));
        QCOMPARE(orgProbes() > 0, probed);
        // A probe only needs to know whether at least one organisation exists, so it asks for one
        // entry per page.
        for (const auto &request : rig->fake.requests(QStringLiteral("GET /user/orgs")))
            QCOMPARE(request.query.toString(), QStringLiteral("per_page=1"));
    }

    void sendsTheTrimmedTokenWithTwoHeaders()
    {
        // Surrounding spaces and the newline are trimmed before the token goes into the Bearer
        // header.
        wait(checkToken(transport(), QStringLiteral("  ghp_spaced \n")));
        const fakegithub::RecordedRequest sent = rig->fake.requests(QStringLiteral("GET /user")).first();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer ghp_spaced"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/vnd.github+json"));
        QVERIFY(sent.header("X-GitHub-Api-Version").isEmpty());
    }

    // These statuses come back inside the TokenCheck as error text rather than being thrown. The
    // 403 here carries no rate words, so it falls under the generic message.
    void refusedAndErrorAnswersAreResults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("401")
            << 401
            << "GitHub didn't accept this token. Check you copied all of it and that it hasn't expired.";
        QTest::newRow("403") << 403 << "GitHub answered with an error (403). Try again in a moment.";
        QTest::newRow("502") << 502 << "GitHub answered with an error (502). Try again in a moment.";
    }

    void refusedAndErrorAnswersAreResults()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        rig->fake.setFault(QStringLiteral("GET /user"), Fault::withStatus(status, R"({"message":"no"})"));
        const TokenCheck check = wait(checkToken(transport(), QStringLiteral("github_pat_x")));
        QVERIFY(!check.ok);
        QCOMPARE(check.errors, QStringList{error});
        QVERIFY(check.warnings.isEmpty());
        QVERIFY(check.notes.isEmpty());
        // The kind is still derived from the token although the request failed. The identity
        // fields stay empty, and name is an undefined QJsonValue.
        QCOMPARE(check.kind, QStringLiteral("fine-grained"));
        QVERIFY(!check.login.has_value());
        QVERIFY(check.name.isUndefined());
        QVERIFY(!check.avatarUrl.has_value());
        // No exchange is left open after a refused answer.
        QCOMPARE(rig->http->openExchanges(), 0);
    }

    // The cases that throw: a 200 whose body is not JSON (SyntaxError), the demo token (an API
    // error with status 400), and an unreachable server (NetworkError).
    void onlyUnreachableOrUnreadableThrows()
    {
        rig->fake.setFault(QStringLiteral("GET /user"), Fault::withStatus(200, "<html>", "application/json"));
        QCOMPARE(errorName(failureOf(checkToken(transport(), QStringLiteral("ghp_x")))),
                 QStringLiteral("SyntaxError"));

        const std::exception_ptr demo = failureOf(checkToken(transport(), QLatin1String(kDemoToken)));
        QCOMPARE(errorMessage(demo),
                 QStringLiteral("GitHub API error 400: Not available on the demo board."));

        rig->fake.stop();
        QCOMPARE(errorName(failureOf(checkToken(transport(), QStringLiteral("ghp_x")))),
                 QStringLiteral("NetworkError"));
    }

    // probeOrgs returns a bool and reports false, without throwing, on a 500, an unreadable body
    // or the demo token.
    void orgProbeNeverFails()
    {
        rig->fake.data().scopes = QByteArray("repo, project, user");
        rig->fake.data().orgs = {QStringLiteral("octo-org")};
        QVERIFY(wait(probeOrgs(transport(), QStringLiteral("ghp_x"), QStringLiteral("octocat"))));

        rig->fake.setFault(QStringLiteral("GET /user/orgs"), Fault::withStatus(500, "{}"));
        QVERIFY(!wait(probeOrgs(transport(), QStringLiteral("ghp_x"), QStringLiteral("octocat"))));
        rig->fake.setFault(QStringLiteral("GET /user/orgs"),
                           Fault::withStatus(200, "not json", "application/json"));
        QVERIFY(!wait(probeOrgs(transport(), QStringLiteral("ghp_x"))));
        QVERIFY(!wait(probeOrgs(transport(), QLatin1String(kDemoToken))));

        // A probe that breaks off does not spoil a check that went well.
        rig->fake.clearFaults();
        rig->fake.data().scopes = QByteArray("repo, project");
        Fault drop;
        // A Drop body breaks the answer off. The check before it still ends ok, and the failed
        // probe adds no note.
        drop.body_ = Fault::Body::Drop;
        rig->fake.setFault(QStringLiteral("GET /user/orgs"), drop);
        const TokenCheck check = wait(checkToken(transport(), QStringLiteral("ghp_x")));
        QVERIFY(check.ok);
        QVERIFY(check.notes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTokenCheck)
#include "test_token_check.moc"
