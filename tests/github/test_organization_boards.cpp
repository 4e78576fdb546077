// The organisations' boards: GitHub's answers read into readable and refusing organisations (a
// refusal is never a failure of the whole list), paging of organisations and of each one's boards,
// and a board looked up by its owner and number.
#include "github/graphql_operations.h"
#include "github/organization_boards.h"
#include "github_test_support.h"

#include <QJsonDocument>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Returns the "v" member of the parsed text, so each fixture wraps its value under that key; text
// that does not parse gives an undefined value.
QJsonValue parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object().value(QLatin1String("v"));
}

// acme is readable and has a cursor for more boards, while globex's boards are null, the spot
// where GitHub's errors point; the organisation list itself also has a further page.
const char *kTwoOrganizations = R"({"v": {"viewer": {"organizations": {
    "nodes": [
        {"login": "acme", "projectsV2": {"nodes": [{"id": "PVT_a"}],
                                         "pageInfo": {"hasNextPage": true, "endCursor": "c1"}}},
        {"login": "globex", "projectsV2": null}
    ],
    "pageInfo": {"hasNextPage": true, "endCursor": "o1"}}}}})";

// GitHub's errors beside the two organisations above (moc reads no raw strings in a class).
const char *kNoErrors = R"([])";
// The error path ends at nodes index 1, which is globex in the fixture above, so the refused
// organisation is found by its path and not by the message's wording.
const char *kSingleSignOn =
    R"([{"type": "FORBIDDEN", "path": ["viewer", "organizations", "nodes", 1, "projectsV2"],
                   "message": "Resource protected by organization SAML enforcement. You must grant your Personal Access token access to this organization."}])";
const char *kSingleSignOnWithoutAddress =
    R"([{"type": "FORBIDDEN", "path": ["viewer", "organizations", "nodes", 1, "projectsV2"],
                   "message": "Resource protected by organization SAML enforcement."}])";
// This path goes one step deeper into the boards' nodes and still marks globex as refused.
const char *kOAuthRestriction =
    R"([{"type": "FORBIDDEN", "path": ["viewer", "organizations", "nodes", 1, "projectsV2", "nodes"],
                   "message": "Although you appear to have the correct authorization credentials, the `globex` organization has enabled OAuth App access restrictions."}])";
const char *kFineGrainedToken =
    R"([{"type": "FORBIDDEN", "path": ["viewer", "organizations", "nodes", 1, "projectsV2"],
                   "message": "The fine-grained token does not grant access to this owner."}])";
// A path that reaches no organisation refuses no one; the error is kept apart as another error.
const char *kErrorElsewhere =
    R"([{"type": "INTERNAL", "path": ["viewer"], "message": "Something went wrong"}])";

} // namespace

// A fresh rig is built before each test and dropped after it, so data seeded by one test or data
// row never reaches the next.
class TestOrganizationBoards : public QObject {
    Q_OBJECT
    std::unique_ptr<GitHubRig> rig;
    GitHubTransport *transport() { return rig->transport.get(); }
    fakegithub::Data &data() { return rig->fake.data(); }
    QString token() const { return QLatin1String(kToken); }

private Q_SLOTS:
    void init() { rig = std::make_unique<GitHubRig>(); }
    void cleanup() { rig.reset(); }

    void refusingOrganizationsAreReadApart_data()
    {
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QByteArray>("sso");
        QTest::addColumn<QStringList>("readable");
        QTest::addColumn<QString>("refused"); // "login|reason|fixUrl", empty = none
        QTest::addColumn<int>("otherErrors");

        // The fallback fix address for globex, used whenever the sso header does not give a usable
        // address on GitHub's own host.
        const QString apps = QStringLiteral("https://github.com/organizations/globex/settings/apps");
        QTest::newRow("every organisation readable")
            << kNoErrors << QByteArray() << QStringList{"acme", "globex"} << QString() << 0;
        QTest::newRow("single sign-on, with GitHub's address to authorise")
            << kSingleSignOn
            << QByteArray("required; url=https://github.com/orgs/globex/sso?authorization_request=A1")
            << QStringList{"acme"}
            << "globex|Resource protected by organization SAML enforcement. You must grant your Personal "
               "Access "
               "token access to this "
               "organization.|https://github.com/orgs/globex/sso?authorization_request=A1"
            << 0;
        QTest::newRow("single sign-on without an address")
            << kSingleSignOnWithoutAddress << QByteArray() << QStringList{"acme"}
            << "globex|Resource protected by organization SAML enforcement.|" + apps << 0;
        QTest::newRow("OAuth app restriction")
            << kOAuthRestriction << QByteArray() << QStringList{"acme"}
            << "globex|Although you appear to have the correct authorization credentials, the `globex` "
               "organization has enabled OAuth App access restrictions.|" +
                   apps
            << 0;
        // An sso address on a host other than GitHub's is ignored, so the fallback is offered even
        // though a header was given.
        QTest::newRow("fine-grained token of another owner; an address elsewhere is not offered")
            << kFineGrainedToken << QByteArray("required; url=https://evil.example/orgs/globex/sso")
            << QStringList{"acme"}
            << "globex|The fine-grained token does not grant access to this owner.|" + apps << 0;
        QTest::newRow("an error outside the organisations")
            << kErrorElsewhere << QByteArray() << QStringList{"acme", "globex"} << QString() << 1;
    }

    // Each row reads the same two organisations with different errors: a refused organisation
    // leaves the readable list and appears in refused, and errors that match no organisation are
    // counted apart.
    void refusingOrganizationsAreReadApart()
    {
        QFETCH(QString, errors);
        QFETCH(QByteArray, sso);
        QFETCH(QStringList, readable);
        QFETCH(QString, refused);
        QFETCH(int, otherErrors);

        const QJsonArray errorArray = QJsonDocument::fromJson(errors.toUtf8()).array();
        const OrganizationsPage page =
            readOrganizationsPage(parse(kTwoOrganizations).toObject(), errorArray, sso);
        QStringList logins;
        for (const auto &organization : page.organizations)
            logins << organization.login;
        QCOMPARE(logins, readable);
        QStringList refusals;
        for (const RefusedOwner &owner : page.refused)
            refusals << owner.login + u'|' + owner.reason + u'|' + owner.fixUrl;
        QCOMPARE(refusals, refused.isEmpty() ? QStringList() : QStringList{refused});
        QCOMPARE(page.otherErrors.size(), otherErrors);
        // Paging goes on past a refusal: the next page of organisations, and acme's next boards.
        QCOMPARE(page.next, std::optional<QString>(QStringLiteral("o1")));
        QCOMPARE(page.organizations.first().nextProjects, std::optional<QString>(QStringLiteral("c1")));
    }

    // There are 12 member organisations and org3 refuses, which leaves 11 readable ones; outsiders
    // is not a member, so neither it nor its board appears. The organisation list takes two
    // requests, and only org11's 45 boards need further board requests, so both requests name
    // org11 and org0's single board comes with the organisation list.
    void everyOrganizationAndEveryBoardIsPaged()
    {
        data().addProject(QStringLiteral("Mine"));
        for (int i = 0; i < 12; ++i)
            data().addOrganization(QStringLiteral("org%1").arg(i));
        for (int i = 0; i < 45; ++i)
            data().addOrganizationProject(QStringLiteral("org11"), QStringLiteral("Board %1").arg(i));
        data().addOrganizationProject(QStringLiteral("org0"), QStringLiteral("Roadmap"));
        data().organizations[3].refusal =
            QStringLiteral("Resource protected by organization SAML enforcement.");
        data().organizations[3].ssoUrl =
            QStringLiteral("https://github.com/orgs/org3/sso?authorization_request=Z");
        data().addOrganization(QStringLiteral("outsiders")).member = false;
        data().addOrganizationProject(QStringLiteral("outsiders"), QStringLiteral("Not listed"));

        const BoardListAnswer answer = wait(fetchBoardList(transport(), token()));
        QCOMPARE(answer.projects.size(), 1);
        QCOMPARE(answer.organizations.size(), 11);
        QCOMPARE(answer.organizations.first().login, QStringLiteral("org0"));
        QCOMPARE(answer.organizations.first().projects.size(), 1);
        QCOMPARE(answer.organizations.last().login, QStringLiteral("org11"));
        QCOMPARE(answer.organizations.last().projects.size(), 45);
        QCOMPARE(answer.organizations.last().projects.at(44).toObject().value(u"title").toString(),
                 QStringLiteral("Board 44"));
        QCOMPARE(answer.refused.size(), 1);
        QCOMPARE(answer.refused.first().login, QStringLiteral("org3"));
        QCOMPARE(answer.refused.first().fixUrl,
                 QStringLiteral("https://github.com/orgs/org3/sso?authorization_request=Z"));
        QCOMPARE(rig->fake.requestCount(QStringLiteral("ListViewerOrganizations")), 2);
        QCOMPARE(rig->fake.requestCount(QStringLiteral("ListOrganizationBoards")), 2);
        for (const auto &request : rig->fake.requests(QStringLiteral("ListOrganizationBoards")))
            QCOMPARE(request.variables.value(u"login").toString(), QStringLiteral("org11"));
    }

    // Without read:org, no organisation is listed, but the viewer's own board still comes back,
    // and one refusal with an empty login names the missing scope and points to the token settings
    // page.
    void aTokenWithoutReadOrgStillListsItsOwnBoards()
    {
        data().addProject(QStringLiteral("Mine"));
        data().addOrganizationProject(QStringLiteral("acme"), QStringLiteral("Team"));
        data().scopes = QByteArray("repo, project");
        const BoardListAnswer answer = wait(fetchBoardList(transport(), token()));
        QCOMPARE(answer.projects.size(), 1);
        QVERIFY(answer.organizations.isEmpty());
        QCOMPARE(answer.refused.size(), 1);
        QVERIFY(answer.refused.first().login.isEmpty());
        QVERIFY(answer.refused.first().reason.contains(u"read:org"));
        QCOMPARE(answer.refused.first().fixUrl, QStringLiteral("https://github.com/settings/tokens"));
    }

    // An address is looked up directly, so a board is found even in an organisation the viewer is
    // not in; an unknown number, an unknown login, or an organisation looked up as a user each
    // give NotFound.
    void aBoardIsFoundByItsAddress_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("organization");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("title"); // found: the board's; refused: the fix address

        using Outcome = BoardAtAddress::Outcome;
        QTest::newRow("a member organisation's") << "acme" << true << 1 << int(Outcome::Found) << "Team";
        QTest::newRow("an organisation the viewer is not in")
            << "outsiders" << true << 1 << int(Outcome::Found) << "Open roadmap";
        QTest::newRow("the viewer's own") << "octocat" << false << 1 << int(Outcome::Found) << "Mine";
        QTest::newRow("no such number") << "acme" << true << 9 << int(Outcome::NotFound) << "";
        QTest::newRow("no such organisation") << "nobody" << true << 1 << int(Outcome::NotFound) << "";
        QTest::newRow("an organisation as a user") << "acme" << false << 1 << int(Outcome::NotFound) << "";
        QTest::newRow("a refusing organisation") << "locked" << true << 1 << int(Outcome::Refused)
                                                 << "https://github.com/organizations/locked/settings/apps";
    }

    // Every row seeds the same boards: outsiders is marked as not a member and locked as refusing.
    // The outcome is compared as an int to match its column, and the title column holds the
    // board's title when one is found or the fix address when access is refused.
    void aBoardIsFoundByItsAddress()
    {
        QFETCH(QString, login);
        QFETCH(bool, organization);
        QFETCH(int, number);
        QFETCH(int, outcome);
        QFETCH(QString, title);
        data().addProject(QStringLiteral("Mine"));
        data().addOrganizationProject(QStringLiteral("acme"), QStringLiteral("Team"));
        data().addOrganizationProject(QStringLiteral("outsiders"), QStringLiteral("Open roadmap"));
        data().organization(QStringLiteral("outsiders"))->member = false;
        data().addOrganizationProject(QStringLiteral("locked"), QStringLiteral("Secret"));
        data().organization(QStringLiteral("locked"))->refusal =
            QStringLiteral("Although you appear to have the correct authorization credentials, the `locked` "
                           "organization has enabled OAuth App access restrictions.");

        const BoardAtAddress found =
            wait(fetchBoardAtAddress(transport(), login, organization, number, token()));
        QCOMPARE(int(found.outcome), outcome);
        if (found.outcome == BoardAtAddress::Outcome::Found)
            QCOMPARE(found.project.value(u"title").toString(), title);
        if (found.outcome == BoardAtAddress::Outcome::Refused) {
            QCOMPARE(found.fixUrl, title);
            QVERIFY(found.reason.contains(u"OAuth App access restrictions"));
        }
    }
};

// Runs the tests with a non-GUI application, whose event loop lets wait drive the transport's
// requests.
QTEST_GUILESS_MAIN(TestOrganizationBoards)
#include "test_organization_boards.moc"
