// Reading a GitHub address handed to the program: which board, which card, or nothing.
#include "board/board_address.h"

#include <QtTest>

using namespace quorvel;

// Registers the optional address as a metatype, which QTest data columns and QFETCH need.
Q_DECLARE_METATYPE(std::optional<quorvel::GitHubAddress>)

namespace {

// Builds an expected board address; itemId stays empty unless a row names a card.
GitHubAddress board(const QString &owner, bool org, int number, const QString &itemId = {})
{
    GitHubAddress a;
    a.kind = GitHubAddress::Kind::Board;
    a.owner = owner;
    a.ownerIsOrg = org;
    a.number = number;
    a.itemId = itemId;
    return a;
}

// Builds an expected issue address; the pull-request row expects this same Issue kind.
GitHubAddress issue(const QString &owner, const QString &repo, int number)
{
    GitHubAddress a;
    a.kind = GitHubAddress::Kind::Issue;
    a.owner = owner;
    a.repo = repo;
    a.number = number;
    return a;
}

} // namespace

class BoardAddressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parses_data();
    void parses();
    void boardsAndCardsMatchTheirOwnAddresses();
    void itemNumbersComeFromNodeIds_data();
    void itemNumbersComeFromNodeIds();
};

// Each row pairs an input text with the address it should give, or an empty optional where nothing
// should be read.
void BoardAddressTest::parses_data()
{
    using Opt = std::optional<GitHubAddress>;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Opt>("expected");
    QTest::newRow("org board") << "https://github.com/orgs/acme/projects/7" << Opt(board("acme", true, 7));
    // Leading and trailing spaces and a trailing view segment are expected to be ignored.
    QTest::newRow("user board, a view, spaces")
        << "  https://github.com/users/octocat/projects/3/views/2 " << Opt(board("octocat", false, 3));
    // The item id is kept only with the issue pane; the next row drops it when the pane is absent.
    QTest::newRow("card on a board")
        << "https://github.com/orgs/acme/projects/7/views/1?pane=issue&itemId=5601246"
        << Opt(board("acme", true, 7, "5601246"));
    QTest::newRow("itemId without the issue pane")
        << "https://github.com/orgs/acme/projects/7?itemId=5601246" << Opt(board("acme", true, 7));
    QTest::newRow("issue") << "https://github.com/acme/site/issues/42" << Opt(issue("acme", "site", 42));
    QTest::newRow("pull request") << "https://github.com/acme/site/pull/9" << Opt(issue("acme", "site", 9));
    // A board path followed by a segment other than a view gives nothing.
    QTest::newRow("board settings") << "https://github.com/orgs/acme/projects/7/settings" << Opt();
    QTest::newRow("number not a number") << "https://github.com/orgs/acme/projects/seven" << Opt();
    // Numbers must be positive: zero is refused like a non-number.
    QTest::newRow("number zero") << "https://github.com/acme/site/issues/0" << Opt();
    QTest::newRow("another host") << "https://gitlab.com/orgs/acme/projects/7" << Opt();
    QTest::newRow("another scheme") << "file:///orgs/acme/projects/7" << Opt();
    QTest::newRow("a repository") << "https://github.com/acme/site" << Opt();
    QTest::newRow("not an address") << "--frobnicate" << Opt();
    QTest::newRow("empty") << "" << Opt();
}

void BoardAddressTest::parses()
{
    QFETCH(QString, text);
    QFETCH(std::optional<GitHubAddress>, expected);
    // Relies on GitHubAddress comparing field by field, and an empty optional comparing equal only
    // to another empty one.
    QCOMPARE(parseGitHubAddress(text), expected);
}

void BoardAddressTest::boardsAndCardsMatchTheirOwnAddresses()
{
    // Dereferencing assumes the parse succeeds; the org-board row already checks this form.
    const auto acme7 = *parseGitHubAddress(QStringLiteral("https://github.com/orgs/ACME/projects/7"));
    // Owner case is ignored (ACME parsed, acme matched), but the owner kind and the board number
    // are not.
    QVERIFY(boardUrlMatches(QStringLiteral("https://github.com/orgs/acme/projects/7"), acme7));
    QVERIFY(!boardUrlMatches(QStringLiteral("https://github.com/users/acme/projects/7"), acme7));
    QVERIFY(!boardUrlMatches(QStringLiteral("https://github.com/orgs/acme/projects/17"), acme7));
    QVERIFY(!boardUrlMatches(QString(), acme7));

    const auto site42 = *parseGitHubAddress(QStringLiteral("https://github.com/acme/site/issues/42"));
    // Card matching ignores case in owner and repo and treats issue and pull links with the same
    // number as one card.
    QVERIFY(cardUrlMatches(QStringLiteral("https://github.com/Acme/Site/issues/42"), site42));
    QVERIFY(cardUrlMatches(QStringLiteral("https://github.com/acme/site/pull/42"), site42));
    QVERIFY(!cardUrlMatches(QStringLiteral("https://github.com/acme/other/issues/42"), site42));
    // 4 against 42 checks that the number is compared whole, not as a prefix.
    QVERIFY(!cardUrlMatches(QStringLiteral("https://github.com/acme/site/issues/4"), site42));
    // An issue address never matches as a board.
    QVERIFY(!boardUrlMatches(QStringLiteral("https://github.com/acme/site/issues/42"), site42));
}

void BoardAddressTest::itemNumbersComeFromNodeIds_data()
{
    QTest::addColumn<QString>("nodeId");
    QTest::addColumn<qint64>("number"); // -1: none
    // GitHub's documented example of a project item's id.
    QTest::newRow("item") << "PVTI_lADOANN5s84ACbL0zgBVd94" << qint64(5601246);
    // Only the item kind gives a number; the other prefix, the short numeric tail, the truncated
    // id and the characters outside base64 each give none.
    QTest::newRow("another kind") << "PVT_kwDOANN5s84ACbL0" << qint64(-1);
    QTest::newRow("old numeric form") << "PVTI_1007" << qint64(-1);
    QTest::newRow("cut short") << "PVTI_lADOANN5s84ACbL0zgBV" << qint64(-1);
    QTest::newRow("not base64") << "PVTI_!!!!" << qint64(-1);
}

void BoardAddressTest::itemNumbersComeFromNodeIds()
{
    QFETCH(QString, nodeId);
    QFETCH(qint64, number);
    const auto read = projectItemNumber(nodeId);
    // value_or(-1) folds "no number" into the table's -1.
    QCOMPARE(read.value_or(-1), number);
    if (number >= 0) {
        // An address naming the decoded number matches the node id, and one naming the next number
        // does not.
        QVERIFY(itemMatches(nodeId, board(QStringLiteral("acme"), true, 1, QString::number(number))));
        QVERIFY(!itemMatches(nodeId, board(QStringLiteral("acme"), true, 1, QString::number(number + 1))));
    }
    // The node id itself always names its card.
    QVERIFY(itemMatches(nodeId, board(QStringLiteral("acme"), true, 1, nodeId)));
    // An address with no item id matches no item.
    QVERIFY(!itemMatches(nodeId, board(QStringLiteral("acme"), true, 1)));
}

QTEST_GUILESS_MAIN(BoardAddressTest)
#include "test_board_address.moc"
