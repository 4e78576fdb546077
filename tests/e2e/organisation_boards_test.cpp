// A team's boards: the organisations' boards listed under their logins after the user's own, an
// organisation that refuses the token shown as one line with the link to put it right, and a board
// of an organisation the user is not in opened by its address, edited, and kept in the list.
#include "app/address_opener.h"
#include "app/desktop_session.h"
#include "board_driving.h"
#include "changes/change_queue.h"
#include "github/connectivity_monitor.h"
#include "state/selection_state.h"

#include <QQmlEngine>

using namespace quorvel;
using namespace quorvel::driving;

namespace {

struct TeamBoard {
    QString projectId;
    QString fieldId;
    QStringList options;
};

// A board of `organization` with one issue in its first lane.
TeamBoard seedTeamBoard(fakegithub::Data &data, const QString &organization, const QString &title,
                        const QString &issueTitle)
{
    auto &repo = data.addRepo(organization, QStringLiteral("site"));
    auto &project = data.addOrganizationProject(organization, title);
    project.repositories = {repo.fullName()};
    TeamBoard board;
    board.projectId = project.id;
    const fakegithub::Field *status = fakegithub::Data::statusField(project);
    board.fieldId = status->id;
    for (const auto &option : status->options)
        board.options << option.id;
    data.addIssueItem(project, data.addIssue(repo, issueTitle), board.options.at(0));
    return board;
}

QString statusOnGitHub(fakegithub::Data &data, const TeamBoard &board)
{
    return data.project(board.projectId)->items.constFirst().values.value(board.fieldId).toString();
}

qreal topOf(UiHarness &h, const QString &objectName)
{
    QQuickItem *item = h.item(objectName);
    return item ? item->mapToScene(QPointF(0, 0)).y() : -1;
}

// The texts of the owner headings of the sidebar, top to bottom.
QStringList headingsShown(UiHarness &h)
{
    QList<QPair<qreal, QString>> placed;
    for (QQuickItem *item : visibleItems(h.window())) {
        if (item->objectName() == QLatin1String("ownerHeading") && item->height() > 0)
            placed.append({item->mapToScene(QPointF(0, 0)).y(), item->property("text").toString()});
    }
    std::sort(placed.begin(), placed.end());
    QStringList out;
    for (const auto &entry : placed)
        out << entry.second;
    return out;
}

void submitAddress(UiHarness &h, const QString &address)
{
    QQuickItem *field = h.item(QStringLiteral("boardAddressField"));
    QVERIFY(field);
    field->forceActiveFocus();
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), kWait);
    QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
    h.type(address);
    h.key(Qt::Key_Return);
}

} // namespace

class OrganisationBoardsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void organisationBoardsAreGroupedAfterTheUsersOwn();
    void aBoardOpensByItsAddressTakesAMoveAndStaysListed();
    void theTokenScreenListsOrganisationsAndOpensByAddress();
    void anAddressGivenToTheProgramOpensABoardOutsideTheList();
};

void OrganisationBoardsTest::organisationBoardsAreGroupedAfterTheUsersOwn()
{
    UiHarness h;
    auto &data = h.github();
    // The organisation's board is made first: the list still puts the user's own boards first.
    const TeamBoard team = seedTeamBoard(data, QStringLiteral("acme"), QStringLiteral("Team plan"),
                                         QStringLiteral("Plan the offsite"));
    const Roadmap roadmap = seedRoadmap(data);
    const QString sso = QStringLiteral("https://github.com/orgs/globex/sso?authorization_request=A7");
    fakegithub::Organization &globex = data.addOrganization(QStringLiteral("globex"));
    globex.refusal =
        QStringLiteral("Resource protected by organization SAML enforcement. You must grant your "
                       "Personal Access token access to this organization.");
    globex.ssoUrl = sso;
    h.tokens().token = QStringLiteral("ghp_teamboardstoken0001");
    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);

    const QString own = QStringLiteral("board_") + roadmap.projectId;
    const QString teams = QStringLiteral("board_") + team.projectId;
    QTRY_VERIFY_WITH_TIMEOUT(h.item(own) && h.item(teams), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(topOf(h, own) >= 0 && topOf(h, own) < topOf(h, teams), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(headingsShown(h), (QStringList{"octocat", "acme", "globex"}), kWait);

    // The refusing organisation is one line with GitHub's reason, and its link leads to the sign-on.
    QVERIFY(h.item(QStringLiteral("refusedOwner_globex")));
    QVERIFY(h.shows(QStringLiteral("Resource protected by organization SAML enforcement. You must grant your "
                                   "Personal Access token access to this organization.")));
    QVERIFY(!h.shows(QStringLiteral("Failed to load boards")));
    QVERIFY(h.click(QStringLiteral("refusedFix_globex")));
    QTRY_VERIFY_WITH_TIMEOUT(h.openedLinks().contains(sso), kWait);

    // The organisation's board opens as any other, and a move made offline reaches it once back.
    QVERIFY(h.click(teams));
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Plan the offsite")), kWait);
    h.ui()->connectivity()->setSimulateOffline(true);
    dragCardToLane(h, QStringLiteral("Plan the offsite"), team.options.at(1));
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->queue()->getOps().size(), 1, kWait);
    QCOMPARE(statusOnGitHub(data, team), team.options.at(0));
    h.ui()->connectivity()->setSimulateOffline(false);
    QTRY_COMPARE_WITH_TIMEOUT(statusOnGitHub(data, team), team.options.at(1), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty(), kWait);
}

void OrganisationBoardsTest::theTokenScreenListsOrganisationsAndOpensByAddress()
{
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedRoadmap(data);
    const TeamBoard team = seedTeamBoard(data, QStringLiteral("acme"), QStringLiteral("Team plan"),
                                         QStringLiteral("Plan the offsite"));
    data.addOrganization(QStringLiteral("globex")).refusal =
        QStringLiteral("Although you appear to have the correct authorization credentials, the `globex` "
                       "organization has enabled OAuth App access restrictions.");
    const TeamBoard outside = seedTeamBoard(data, QStringLiteral("outsiders"), QStringLiteral("Open roadmap"),
                                            QStringLiteral("Publish the roadmap"));
    data.organization(QStringLiteral("outsiders"))->member = false;

    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
    QVERIFY(h.clickWhenShown(QStringLiteral("haveTokenButton")));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("tokenField")) &&
                                 h.item(QStringLiteral("tokenField"))->hasActiveFocus(),
                             kWait);
    h.type(QStringLiteral("ghp_teamboardstoken0003"));
    QVERIFY(h.click(QStringLiteral("checkTokenButton")));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("checkSuccessCard")), kWait);
    QVERIFY(h.click(QStringLiteral("continueButton")));

    // The board step: the user's own boards, then acme's, then globex as one line with its link.
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("boardChoice_") + team.projectId), kWait);
    // The layout places the choices on its next polish, after they are made: wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(topOf(h, QStringLiteral("boardChoice_") + roadmap.projectId) >= 0 &&
                                 topOf(h, QStringLiteral("boardChoice_") + roadmap.projectId) <
                                     topOf(h, QStringLiteral("boardChoice_") + team.projectId),
                             kWait);
    QTRY_COMPARE_WITH_TIMEOUT(headingsShown(h), (QStringList{"octocat", "acme", "globex"}), kWait);
    QVERIFY(h.click(QStringLiteral("refusedFix_globex")));
    QTRY_VERIFY_WITH_TIMEOUT(
        h.openedLinks().contains(QStringLiteral("https://github.com/organizations/globex/settings/apps")),
        kWait);

    // A board of an organisation the user is not in, by its address: the token is kept, the board opens.
    submitAddress(h, QStringLiteral("https://github.com/orgs/outsiders/projects/1"));
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Publish the roadmap")), kWait);
    QCOMPARE(h.tokens().token, QStringLiteral("ghp_teamboardstoken0003"));
    QCOMPARE(h.ui()->selection()->selectedProjectId(), outside.projectId);
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("board_") + team.projectId), kWait);
}

void OrganisationBoardsTest::aBoardOpensByItsAddressTakesAMoveAndStaysListed()
{
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedRoadmap(data);
    const TeamBoard outside = seedTeamBoard(data, QStringLiteral("outsiders"), QStringLiteral("Open roadmap"),
                                            QStringLiteral("Publish the roadmap"));
    data.organization(QStringLiteral("outsiders"))->member = false;
    h.tokens().token = QStringLiteral("ghp_teamboardstoken0002");
    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("boardAddressField")), kWait);
    QVERIFY(!h.item(QStringLiteral("board_") + outside.projectId));
    QCOMPARE(h.item(QStringLiteral("boardAddressField"))->property("accessibleName").toString(),
             QStringLiteral("Open a board by its address"));

    // What cannot be opened is said under the field.
    submitAddress(h, QStringLiteral("not a board"));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("boardAddressMessage")), kWait);
    QVERIFY(h.item(QStringLiteral("boardAddressMessage"))
                ->property("text")
                .toString()
                .startsWith(QStringLiteral("That isn't a board's address.")));
    submitAddress(h, QStringLiteral("https://github.com/orgs/outsiders/projects/9"));
    QTRY_COMPARE_WITH_TIMEOUT(
        h.item(QStringLiteral("boardAddressMessage"))
            ? h.item(QStringLiteral("boardAddressMessage"))->property("text").toString()
            : QString(),
        QStringLiteral("No board at this address, or none this token may read: project 9 "
                       "of outsiders."),
        kWait);

    // The board of an organisation the user is not in opens, and a move reaches GitHub.
    submitAddress(h, QStringLiteral("https://github.com/orgs/outsiders/projects/1"));
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Publish the roadmap")), kWait);
    QVERIFY(!h.item(QStringLiteral("boardAddressMessage")));
    QCOMPARE(h.ui()->selection()->selectedProjectId(), outside.projectId);
    dragCardToLane(h, QStringLiteral("Publish the roadmap"), outside.options.at(2));
    QTRY_COMPARE_WITH_TIMEOUT(statusOnGitHub(data, outside), outside.options.at(2), kWait);
    QCOMPARE(h.server().requestCount(QStringLiteral("UpdateItemStatus")), 1);

    // Kept in the list under its owner, also after a restart.
    QVERIFY(h.restart());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    QVERIFY(h.clickWhenShown(QStringLiteral("board_") + roadmap.projectId));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("board_") + outside.projectId), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(headingsShown(h), QStringList{QStringLiteral("outsiders")}, kWait);
}

// `quorvel <address>` of a board of an organisation the user is not in: looked up on GitHub, opened,
// and kept in the list; an address GitHub shows no board at is still said as before.
void OrganisationBoardsTest::anAddressGivenToTheProgramOpensABoardOutsideTheList()
{
    UiHarness h;
    auto &data = h.github();
    seedRoadmap(data);
    const TeamBoard outside = seedTeamBoard(data, QStringLiteral("outsiders"), QStringLiteral("Open roadmap"),
                                            QStringLiteral("Publish the roadmap"));
    data.organization(QStringLiteral("outsiders"))->member = false;
    h.tokens().token = QStringLiteral("ghp_teamboardstoken0004");
    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    DesktopSession session(h.ui(), qmlEngine(h.window()), h.window(), nullptr);

    session.open({QStringLiteral("https://github.com/orgs/outsiders/projects/1")});
    QTRY_VERIFY_WITH_TIMEOUT(!session.opener()->waiting(), kWait);
    QCOMPARE(h.ui()->selection()->selectedProjectId(), outside.projectId);
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Publish the roadmap")), kWait);
    QVERIFY2(session.notice().isEmpty(), qPrintable(session.notice()));

    session.open({QStringLiteral("https://github.com/orgs/outsiders/projects/7")});
    QTRY_VERIFY_WITH_TIMEOUT(!session.opener()->waiting(), kWait);
    QCOMPARE(session.notice(),
             QStringLiteral("None of your boards is at https://github.com/orgs/outsiders/projects/7."));
    QCOMPARE(h.ui()->selection()->selectedProjectId(), outside.projectId);
}

QTEST_MAIN(OrganisationBoardsTest)
#include "organisation_boards_test.moc"
