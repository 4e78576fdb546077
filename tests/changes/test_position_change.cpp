// A card's place in GitHub's order as a queued Change: how it is stored (and how queue files
// without it still read), how it folds into an earlier place of the same card, how it is laid
// over the board, and how replay checks and sends it.
#include "change_builders.h"
#include "changes/change_rules.h"
#include "changes/replay_position.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

// QTest::addColumn and QFETCH need these metatypes to carry Change and ChangeList values in data
// rows.
Q_DECLARE_METATYPE(quorvel::Change)
Q_DECLARE_METATYPE(quorvel::ChangeList)

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Builds a Position Change in which itemId is to follow afterId; an empty afterId means first, as
// the "first" rows show. baseAfterId is the card it followed on GitHub when the place was chosen,
// and nullopt is stored for an unknown base. Every Change is passed through stampChange with the
// same 1000.
Change positionChange(const QString &itemId, const QString &afterId,
                      const std::optional<QString> &baseAfterId)
{
    Change c;
    c.kind = ChangeKind::Position;
    c.projectId = kProject;
    c.itemId = itemId;
    c.afterId = afterId;
    c.baseAfterId = baseAfterId;
    return stampChange(c, 1000);
}

CardList board(const QStringList &ids)
{
    CardList cards;
    for (const QString &id : ids) {
        Card c;
        c.itemId = id;
        c.title = id;
        c.statusOptionId = QStringLiteral("todo");
        cards.append(c);
    }
    return cards;
}

QStringList idsOf(const CardList &cards)
{
    QStringList ids;
    for (const Card &c : cards)
        ids << c.itemId;
    return ids;
}

// GitHub's board for replay: its order, and the places it was asked for.
class OrderApi : public SyncApi {
public:
    // What fetchCards hands out. setPosition never reorders it, so GitHub's order stays as the
    // test set it.
    CardList cards;
    // One "item>after" line per place asked for. An empty afterId gives "C>", meaning first.
    QStringList sent;
    QCoro::Task<CardList> fetchCards(QString) override { co_return cards; }
    QCoro::Task<QJsonArray> fetchComments(QString, int) override { co_return QJsonArray(); }
    QCoro::Task<> setStatus(QString, QString, QString, QString) override { co_return; }
    QCoro::Task<> updateIssue(QString, EditFields) override { co_return; }
    QCoro::Task<> updateDraft(QString, EditFields) override { co_return; }
    QCoro::Task<> addLabel(QString, QString) override { co_return; }
    QCoro::Task<> removeLabel(QString, QString) override { co_return; }
    QCoro::Task<QJsonObject> addComment(QString, int, QString) override { co_return QJsonObject(); }
    QCoro::Task<CreatedDraft> addDraft(QString, QString, QString) override { co_return CreatedDraft{}; }
    QCoro::Task<> setPosition(QString, QString itemId, QString afterId) override
    {
        sent << itemId + u'>' + afterId;
        co_return;
    }
};

// Waits for replayPosition the way awaited does in the sender tests, but polls out itself. It
// hands back a default ReplayOutcome if the replay does not end within two seconds. boards is
// shared by every call a test makes, so one replay sees the order left by the replay before it.
ReplayOutcome replayed(const Change &change, OrderApi *api, DrainBoards *boards)
{
    std::optional<ReplayOutcome> out;
    auto run = [](Change c, OrderApi *a, DrainBoards *b, std::optional<ReplayOutcome> *o) -> QCoro::Task<> {
        QCoro::Task<ReplayOutcome> replaying = replayPosition(c, a, b);
        const ReplayOutcome r = co_await replaying;
        *o = r;
    };
    auto task = run(change, api, boards, &out);
    if (!QTest::qWaitFor([&out] { return out.has_value(); }, 2000))
        qWarning("the replay did not end");
    return out.value_or(ReplayOutcome{});
}

} // namespace

class TestPositionChange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedAndReadBack();
    void foldsIntoThePlaceBefore();
    void laidOverTheBoard_data();
    void laidOverTheBoard();
    void replayChecksAndSends_data();
    void replayChecksAndSends();
    // A drain's own earlier places must not count as a teammate's move when the next place is
    // checked.
    void placesOfOneDrainAreNotSomeoneElses();
};

void TestPositionChange::storedAndReadBack()
{
    // Written and read back as it was, "first" and an unknown base included.
    for (const Change &c : {positionChange(QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")),
                            positionChange(QStringLiteral("B"), QString(), std::nullopt)}) {
        // A position Change is stored with the kind "position" and reads back equal to what was
        // written, both with an empty afterId and with no base.
        const QJsonObject json = changeToJson(c);
        QCOMPARE(json.value(QLatin1String("kind")).toString(), QStringLiteral("position"));
        QCOMPARE(changeFromJson(json), c);
    }
    // A queue file of a version without places reads as before: a move stays a move.
    const QJsonObject older =
        QJsonDocument::fromJson(
            R"({"id":"x-1","createdAt":1000,"state":"pending","attempts":0,"kind":"move",
        "projectId":"PVT_1","itemId":"B","cardTitle":"B","uncertain":false,"fieldId":"F",
        "toOptionId":"done","toOptionName":"Done","baseOptionId":"todo","baseOptionName":"Todo"})")
            .object();
    // A "move" record with none of the place fields reads as a Move and writes back to exactly the
    // same JSON, so nothing is added to records from before places.
    const Change move = changeFromJson(older);
    QCOMPARE(move.kind, ChangeKind::Move);
    QCOMPARE(move.toOptionId, QStringLiteral("done"));
    QCOMPARE(changeToJson(move), older);
}

void TestPositionChange::foldsIntoThePlaceBefore()
{
    // B is to follow D, and it followed A on GitHub. A move of B sits ahead of it in the list.
    const Change first = positionChange(QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("A"));
    const Change move = moveChange(QStringLiteral("B"), QStringLiteral("todo"), QStringLiteral("done"));
    ChangeList list{move, first};
    // A second place for the same card replaces the first; its base stays GitHub's.
    list = mergeChange(list, positionChange(QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")),
                       std::nullopt);
    // The new place B after C has taken the old one's slot. It keeps the old base A rather than
    // its own D, which is only the place chosen before.
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).kind, ChangeKind::Move); // the move stays first: the place follows it
    QCOMPARE(list.at(1).afterId, QStringLiteral("C"));
    QCOMPARE(list.at(1).baseAfterId, QStringLiteral("A"));
    // Back where GitHub has it: nothing left to send for the place.
    list = mergeChange(list, positionChange(QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")),
                       std::nullopt);
    // B after A matches the kept base A, so the position Change is dropped and only the move is
    // left.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).kind, ChangeKind::Move);
    // The one on its way to GitHub is never rewritten.
    const ChangeList busy{first};
    // The third argument is the id of the Change on its way. The new place is not folded into it
    // but added after it, leaving it unchanged at the front.
    const ChangeList after = mergeChange(
        busy, positionChange(QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")), first.id);
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.at(0), first);
}

// Board A B C D. D after A gives A D B C. C first gives C A B D. A after C gives B C A D. Two in a
// row: D first gives D A B C, then C after D gives D C A B. A missing anchor Z, or a Change in
// conflict, leaves GitHub's order.
void TestPositionChange::laidOverTheBoard_data()
{
    QTest::addColumn<ChangeList>("changes");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("after a card") << ChangeList{positionChange("D", "A", "C")}
                                  << QStringList{"A", "D", "B", "C"};
    QTest::newRow("first") << ChangeList{positionChange("C", "", "B")} << QStringList{"C", "A", "B", "D"};
    QTest::newRow("down") << ChangeList{positionChange("A", "C", "")} << QStringList{"B", "C", "A", "D"};
    QTest::newRow("two in a row") << ChangeList{positionChange("D", "", "C"), positionChange("C", "D", "B")}
                                  << QStringList{"D", "C", "A", "B"};
    QTest::newRow("the card to follow is gone")
        << ChangeList{positionChange("D", "Z", "C")} << QStringList{"A", "B", "C", "D"};
    Change stopped = positionChange("D", "A", "C");
    stopped.state = ChangeState::Conflict;
    QTest::newRow("in conflict: GitHub's order") << ChangeList{stopped} << QStringList{"A", "B", "C", "D"};
}

void TestPositionChange::laidOverTheBoard()
{
    QFETCH(ChangeList, changes);
    QFETCH(QStringList, order);
    // Pending places are laid over the fetched board in list order, with each one working on the
    // result of the one before.
    QCOMPARE(idsOf(applyPendingChanges(board({"A", "B", "C", "D"}), changes, kProject)), order);
}

void TestPositionChange::replayChecksAndSends_data()
{
    // github is GitHub's order when replay starts. conflict is the expected message, empty when
    // none. sent lists the places asked for, and after is the order left in the drain's board for
    // the project.
    QTest::addColumn<QStringList>("github");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("conflict");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("after");
    const QStringList abcd{"A", "B", "C", "D"};
    QTest::newRow("as chosen") << abcd << positionChange("D", "A", "C") << QString() << QStringList{"D>A"}
                               << QStringList{"A", "D", "B", "C"};
    QTest::newRow("first") << abcd << positionChange("C", "", "B") << QString() << QStringList{"C>"}
                           << QStringList{"C", "A", "B", "D"};
    // D already follows A on GitHub, so nothing is sent and there is no conflict.
    QTest::newRow("already there") << QStringList{"A", "D", "B", "C"} << positionChange("D", "A", "C")
                                   << QString() << QStringList{} << QStringList{"A", "D", "B", "C"};
    // GitHub shows D first, while the Change's base says it followed C, so replay stops with a
    // conflict and sends nothing.
    QTest::newRow("moved by someone else")
        << QStringList{"D", "A", "B", "C"} << positionChange("D", "B", "C") << positionConflictMessage()
        << QStringList{} << QStringList{"D", "A", "B", "C"};
    // force skips the base check: D is sent after B, and the drain's board becomes A B D C.
    Change forced = positionChange("D", "B", "C");
    forced.force = true;
    QTest::newRow("use mine") << QStringList{"D", "A", "B", "C"} << forced << QString() << QStringList{"D>B"}
                              << QStringList{"A", "B", "D", "C"};
    // The anchor A is missing from GitHub's board, and the card itself is missing in the next row.
    // Each stops with its own message and sends nothing.
    QTest::newRow("the card to follow is gone")
        << QStringList{"B", "C", "D"} << positionChange("D", "A", "C") << positionAnchorGoneMessage()
        << QStringList{} << QStringList{"B", "C", "D"};
    QTest::newRow("the card is gone") << QStringList{"A", "B", "C"} << positionChange("D", "A", "C")
                                      << missingCardMessage() << QStringList{} << QStringList{"A", "B", "C"};
}

void TestPositionChange::replayChecksAndSends()
{
    QFETCH(QStringList, github);
    QFETCH(Change, change);
    QFETCH(QString, conflict);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, after);
    OrderApi api;
    api.cards = board(github);
    DrainBoards boards;
    const ReplayOutcome outcome = replayed(change, &api, &boards);
    // conflict is set exactly when a message is expected. A card already in place counts as done,
    // not as a conflict.
    QCOMPARE(outcome.conflict, !conflict.isEmpty());
    QCOMPARE(outcome.message, conflict);
    QCOMPARE(api.sent, sent);
    // Even with nothing sent, the drain's board holds GitHub's order, since it was fetched for the
    // check.
    QCOMPARE(idsOf(boards.cards.value(kProject)), after);
}

void TestPositionChange::placesOfOneDrainAreNotSomeoneElses()
{
    // Offline on B, C, A, D: A is put first, then D after B. D's card before it was A; that A
    // has left is this drain's doing, not a teammate's.
    OrderApi api;
    // OrderApi keeps answering B C A D. The orders checked below therefore come from boards, which
    // carries each replay's result into the next one.
    api.cards = board({"B", "C", "A", "D"});
    DrainBoards boards;
    // A goes first with base C, matching GitHub, so the order is A B C D and "A>" is sent.
    QVERIFY(!replayed(positionChange("A", "", "C"), &api, &boards).conflict);
    QCOMPARE(idsOf(boards.cards.value(kProject)), (QStringList{"A", "B", "C", "D"}));
    // On the drain's board D now follows C, not its base A. Because A left through this drain's
    // own place, this is not a conflict: D is sent after B, giving A B D C.
    const ReplayOutcome second = replayed(positionChange("D", "B", "A"), &api, &boards);
    QVERIFY2(!second.conflict, qPrintable(second.message));
    // A second place for A starts from the first one.
    QVERIFY(!replayed(positionChange("A", "D", ""), &api, &boards).conflict);
    // The third place, A after D with base first, matches the drain's board, where A is first. It
    // is sent, giving B D A C.
    QCOMPARE(api.sent, (QStringList{"A>", "D>B", "A>D"}));
    QCOMPARE(idsOf(boards.cards.value(kProject)), (QStringList{"B", "D", "A", "C"}));
}

QTEST_MAIN(TestPositionChange)
#include "test_position_change.moc"
