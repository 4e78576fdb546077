// The board list the program shows: the user's own boards first, then each organisation's, the
// boards opened by their address kept with their owner's (per token, across starts).
#include "board/board_list.h"
#include "github/graphql_operations.h"
#include "state/local_storage.h"

#include <QJsonObject>
#include <QTest>

using namespace quorvel;

namespace {

// A minimal board node as the list answer carries it; the title repeats the id, and closed marks a
// board the list should leave out.
QJsonObject node(const QString &id, bool closed = false)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), id},
            {QStringLiteral("number"), 1},
            {QStringLiteral("url"), QStringLiteral("https://github.com/orgs/x/projects/1")},
            {QStringLiteral("closed"), closed}};
}

// A board built directly for the merge tests, owned by an organisation unless told otherwise.
Board board(const QString &id, const QString &owner, bool organization = true)
{
    Board b;
    b.project.id = id;
    b.project.title = id;
    b.owner = owner;
    b.ownerIsOrganization = organization;
    return b;
}

// Flattens a list to "id@owner", with "(org)" for organisation owners, e.g. "a1@acme(org)", so
// order and ownership are checked in one comparison.
QStringList idsAndOwners(const BoardList &list)
{
    QStringList out;
    for (const Board &b : list.boards)
        out << b.project.id + QLatin1Char('@') + b.owner +
                   (b.ownerIsOrganization ? QStringLiteral("(org)") : QString());
    return out;
}

} // namespace

class TestBoardList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownBoardsComeFirstThenEachOrganisations()
    {
        BoardListAnswer answer;
        answer.viewerLogin = QStringLiteral("me");
        // The closed "old" board is expected to be left out.
        answer.projects = {node(QStringLiteral("mine")), node(QStringLiteral("old"), true)};
        // The null in acme's list is expected to be skipped.
        answer.organizations = {{QStringLiteral("acme"), {node(QStringLiteral("a1")), QJsonValue()}},
                                {QStringLiteral("globex"), {node(QStringLiteral("g1"))}}};
        // A refused organisation contributes no boards; its entry is expected to pass through
        // unchanged.
        answer.refused = {{QStringLiteral("initech"), QStringLiteral("SAML"), QStringLiteral("https://x")}};
        const BoardList list = boardListFromAnswer(answer);
        QCOMPARE(idsAndOwners(list), (QStringList{"mine@me", "a1@acme(org)", "g1@globex(org)"}));
        QCOMPARE(list.refused, answer.refused);
    }

    void rememberedBoardsJoinTheirOwners_data()
    {
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("rememberedId");
        QTest::addColumn<QString>("rememberedOwner");
        // A remembered board whose owner is already listed goes after that owner's boards and
        // before the next owner's.
        QTest::newRow("an organisation already listed")
            << QStringList{"mine@me", "a1@acme(org)", "a9@acme(org)", "g1@globex(org)"} << "a9"
            << "acme";
        // A board of an owner not in the list goes at the end.
        QTest::newRow("an organisation the user is not in")
            << QStringList{"mine@me", "a1@acme(org)", "g1@globex(org)", "o1@outsiders(org)"} << "o1"
            << "outsiders";
        // An id already listed is not added again, even when remembered under another owner.
        QTest::newRow("a board GitHub lists already stays as listed")
            << QStringList{"mine@me", "a1@acme(org)", "g1@globex(org)"} << "a1"
            << "elsewhere";
    }

    void rememberedBoardsJoinTheirOwners()
    {
        QFETCH(QStringList, expected);
        QFETCH(QString, rememberedId);
        QFETCH(QString, rememberedOwner);
        BoardList list;
        list.boards = {board(QStringLiteral("mine"), QStringLiteral("me"), false),
                       board(QStringLiteral("a1"), QStringLiteral("acme")),
                       board(QStringLiteral("g1"), QStringLiteral("globex"))};
        // The remembered board is built with board(), so it always counts as an organisation's.
        QCOMPARE(idsAndOwners(withRememberedBoards(list, {board(rememberedId, rememberedOwner)})), expected);
    }

    void rememberedBoardsAreKeptPerToken()
    {
        // In-memory storage that exposes its entries and can be switched to fail.
        MemoryLocalStorage storage;
        rememberBoard(&storage, QStringLiteral("ghp_one"),
                      board(QStringLiteral("o1"), QStringLiteral("outsiders")));
        rememberBoard(&storage, QStringLiteral("ghp_one"),
                      board(QStringLiteral("o2"), QStringLiteral("outsiders")));
        Board renamed = board(QStringLiteral("o1"), QStringLiteral("outsiders"));
        renamed.project.title = QStringLiteral("Renamed");
        // Remembering o1 again replaces the earlier entry and moves it last, giving o2 then the
        // renamed o1.
        rememberBoard(&storage, QStringLiteral("ghp_one"), renamed);

        const QList<Board> kept = readRememberedBoards(&storage, QStringLiteral("ghp_one"));
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).project.id, QStringLiteral("o2"));
        QCOMPARE(kept.at(1), renamed);
        // Entries are kept per token: another token reads none.
        QVERIFY(readRememberedBoards(&storage, QStringLiteral("ghp_two")).isEmpty());
        // The token itself is never written, only its fingerprint names the entry.
        for (auto it = storage.values().cbegin(); it != storage.values().cend(); ++it) {
            QVERIFY(!it.key().contains(u"ghp_one"));
            QVERIFY(!it.value().contains(u"ghp_one"));
        }
        // Unreadable storage gives nothing and takes nothing, without failing.
        storage.setFailing(true);
        QVERIFY(readRememberedBoards(&storage, QStringLiteral("ghp_one")).isEmpty());
        // Writing while failing must return normally; there is nothing to check beyond that.
        rememberBoard(&storage, QStringLiteral("ghp_one"), board(QStringLiteral("o3"), QStringLiteral("x")));
    }
};

QTEST_GUILESS_MAIN(TestBoardList)
#include "test_board_list.moc"
