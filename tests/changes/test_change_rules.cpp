/*
 * Checks the pure rules for Change lists: how mergeChange folds a new Change into the list, how
 * rebasedOn moves a base onto what was sent, how pending and synced Changes are laid over board
 * cards, which sync mark each card gets, the text each Change is shown with, the shape of ids, and
 * the JSON form. Data-driven cases build rows with the change builders and compare them through
 * summary(), one string per Change, so the order and count of a merged list are checked together.
 * recordAll replays a sequence through mergeChange with one fixed busy id, as if the Changes had
 * been recorded one by one.
 */
#include "change_builders.h"
#include "changes/change_rules.h"

#include <QJsonDocument>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

// Registering both types lets QTest hold them in data columns and lets QFETCH read them back.
Q_DECLARE_METATYPE(quorvel::ChangeList)
Q_DECLARE_METATYPE(quorvel::Change)

namespace {

// One line per Change: what the review would show, for which card, and its state.
QStringList summary(const ChangeList &list)
{
    // A pending Change shows only description@item; any other state adds / and its state name,
    // e.g. Move to "Lane B"@c1/conflict.
    QStringList out;
    for (const Change &c : list)
        out << describeChange(c) + QLatin1Char('@') + c.itemId +
                   (c.isPending() ? QString() : QLatin1Char('/') + changeStateName(c.state));
    return out;
}

ChangeList recordAll(const ChangeList &sequence, const std::optional<QString> &busyId = std::nullopt)
{
    // Starts from an empty list and feeds each Change in order, so each merge sees the result of
    // the earlier ones.
    ChangeList list;
    for (const Change &c : sequence)
        list = quorvel::mergeChange(list, c, busyId);
    return list;
}

// Builds a card in the given lane, named "Lane " plus the option to match the lane names in the
// move descriptions. It carries label L1 so that label adds and removes have something to match.
Card card(const QString &id, const QString &option)
{
    Card c;
    c.itemId = id;
    c.title = QStringLiteral("Card ") + id;
    c.statusOptionId = option;
    c.statusName = QStringLiteral("Lane ") + option;
    c.type = QStringLiteral("ISSUE");
    c.state = QStringLiteral("OPEN");
    c.labels = {Label{QStringLiteral("L1"), QStringLiteral("bug"), QStringLiteral("d73a4a")}};
    return c;
}

} // namespace

class TestChangeRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives Changes in recording order and the summary lines expected after merging; an
    // empty list means they cancelled out.
    void mergeChange_data()
    {
        QTest::addColumn<ChangeList>("sequence");
        QTest::addColumn<QStringList>("expected");

        const QString c1 = QStringLiteral("c1");
        const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C");
        const QString T = QStringLiteral("Title");

        // The second move goes back to the base A kept from the first, so the pair cancels. With C
        // in its place, one move remains, still based on A and heading for C.
        QTest::newRow("move A to B to A leaves nothing")
            << ChangeList{moveChange(c1, A, B), moveChange(c1, A, A)} << QStringList{};
        QTest::newRow("move A to B to C keeps one move from A")
            << ChangeList{moveChange(c1, A, B), moveChange(c1, A, C)} << QStringList{"Move to \"Lane C\"@c1"};
        QTest::newRow("moves of two cards stay apart")
            << ChangeList{moveChange(c1, A, B), moveChange(QStringLiteral("c2"), A, B)}
            << QStringList{"Move to \"Lane B\"@c1", "Move to \"Lane B\"@c2"};
        // PVT_2 makes the second Change belong to another project, so the two never merge even
        // though the item is the same.
        QTest::newRow("same item on another board is no twin")
            << ChangeList{moveChange(c1, A, B), moveChange(c1, A, A, QStringLiteral("PVT_2"))}
            << QStringList{"Move to \"Lane B\"@c1", "Move to \"Lane A\"@c1"};
        // Text is normalized before it is compared, so "  Title\r\n" equals the base and the edit
        // disappears.
        QTest::newRow("title edited back removes the edit")
            << ChangeList{editChange(c1, fields(QStringLiteral("New")), fields(T)),
                          editChange(c1, fields(QStringLiteral("  Title\r\n")), fields(T))}
            << QStringList{};
        // Edits of one item merge into one Change that holds both fields.
        QTest::newRow("title then description is one edit")
            << ChangeList{editChange(c1, fields(QStringLiteral("New")), fields(T)),
                          editChange(c1, fields(std::nullopt, QStringLiteral("Body")),
                                     fields(std::nullopt, QString()))}
            << QStringList{"Edit title, description@c1"};
        // The state returns to the base OPEN, which cancels the close.
        QTest::newRow("close then reopen leaves nothing")
            << ChangeList{editChange(c1, fields({}, {}, QStringLiteral("CLOSED")),
                                     fields({}, {}, QStringLiteral("OPEN"))),
                          editChange(c1, fields({}, {}, QStringLiteral("OPEN")),
                                     fields({}, {}, QStringLiteral("OPEN")))}
            << QStringList{};
        // Only the title returns to its base. The description still differs from B1, so the edit
        // stays with that field alone.
        QTest::newRow("edit back keeps the other field")
            << ChangeList{editChange(c1, fields(QStringLiteral("New"), QStringLiteral("B2")),
                                     fields(T, QStringLiteral("B1"))),
                          editChange(c1, fields(T), fields(T))}
            << QStringList{"Edit description@c1"};
        // Opposite ops on the same label cancel, the same op twice collapses into one, and ops on
        // different labels stay apart.
        QTest::newRow("label added then removed leaves nothing")
            << ChangeList{labelChange(c1, QStringLiteral("add"), QStringLiteral("L2")),
                          labelChange(c1, QStringLiteral("remove"), QStringLiteral("L2"))}
            << QStringList{};
        QTest::newRow("label added twice is one change")
            << ChangeList{labelChange(c1, QStringLiteral("add"), QStringLiteral("L2")),
                          labelChange(c1, QStringLiteral("add"), QStringLiteral("L2"))}
            << QStringList{"Add label \"name-L2\"@c1"};
        QTest::newRow("two labels stay two changes")
            << ChangeList{labelChange(c1, QStringLiteral("add"), QStringLiteral("L2")),
                          labelChange(c1, QStringLiteral("remove"), QStringLiteral("L3"))}
            << QStringList{"Add label \"name-L2\"@c1", "Remove label \"name-L3\"@c1"};
        // Comments never merge, even when their text is identical.
        QTest::newRow("comments never fold")
            << ChangeList{commentChange(c1, QStringLiteral("hi")), commentChange(c1, QStringLiteral("hi"))}
            << QStringList{"New comment@c1", "New comment@c1"};

        // Only pending, certain Changes act as merge twins. A conflict, a failed Change or an
        // uncertain one is left as it is, and the new Change goes after it.
        Change conflict = moveChange(c1, A, B);
        conflict.state = ChangeState::Conflict;
        QTest::newRow("a conflict is not an open twin")
            << ChangeList{conflict, moveChange(c1, A, A)}
            << QStringList{"Move to \"Lane B\"@c1/conflict", "Move to \"Lane A\"@c1"};
        Change failedLabel = labelChange(c1, QStringLiteral("add"), QStringLiteral("L2"));
        failedLabel.state = ChangeState::Failed;
        // The failed add stays, so the remove follows it instead of cancelling it.
        QTest::newRow("a failed label is not an open twin")
            << ChangeList{failedLabel, labelChange(c1, QStringLiteral("remove"), QStringLiteral("L2"))}
            << QStringList{"Add label \"name-L2\"@c1/failed", "Remove label \"name-L2\"@c1"};
        // A Change whose connection dropped may be on GitHub already: later edits follow it.
        Change uncertainMove = moveChange(c1, A, B);
        uncertainMove.uncertain = true;
        QTest::newRow("an uncertain move is not an open twin")
            << ChangeList{uncertainMove, moveChange(c1, B, C)}
            << QStringList{"Move to \"Lane B\"@c1", "Move to \"Lane C\"@c1"};
        Change uncertainLabel = labelChange(c1, QStringLiteral("add"), QStringLiteral("L2"));
        uncertainLabel.uncertain = true;
        // Here too the remove is kept beside the uncertain add.
        QTest::newRow("an uncertain label is not cancelled")
            << ChangeList{uncertainLabel, labelChange(c1, QStringLiteral("remove"), QStringLiteral("L2"))}
            << QStringList{"Add label \"name-L2\"@c1", "Remove label \"name-L2\"@c1"};
    }

    void mergeChange()
    {
        QFETCH(ChangeList, sequence);
        QFETCH(QStringList, expected);
        // Each row's sequence is merged with no busy Change.
        QCOMPARE(summary(recordAll(sequence)), expected);
    }

    void editsOfLocalCardFoldIntoItsCreate()
    {
        // A create gets a local item id. Later moves and draft edits of that id fold into the
        // create itself, so one Change with the create's id carries lane B, its lane name, and the
        // new title and body.
        const Change create = createChange(QStringLiteral("Draft"), QStringLiteral("A"));
        ChangeList list = quorvel::mergeChange({}, create, std::nullopt);
        Change move = moveChange(create.itemId, std::nullopt, QStringLiteral("B"));
        list = quorvel::mergeChange(list, move, std::nullopt);
        list = quorvel::mergeChange(list,
                                    editChange(create.itemId,
                                               fields(QStringLiteral("Renamed"), QStringLiteral("Text")), {},
                                               EditTarget::Draft),
                                    std::nullopt);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].id, create.id);
        QCOMPARE(list[0].statusOptionId, QStringLiteral("B"));
        QCOMPARE(list[0].statusName, QStringLiteral("Lane B"));
        QCOMPARE(list[0].title, QStringLiteral("Renamed"));
        QCOMPARE(list[0].body, QStringLiteral("Text"));

        // The create is on its way to GitHub: the move becomes a Change of its own behind it.
        const ChangeList whileBusy = quorvel::mergeChange(
            list, moveChange(create.itemId, std::nullopt, QStringLiteral("C")), create.id);
        QCOMPARE(summary(whileBusy), (QStringList{"New card in \"Lane B\"@" + create.itemId,
                                                  "Move to \"Lane C\"@" + create.itemId}));
    }

    void busyChangeIsNeverRewritten()
    {
        const Change first = moveChange(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("B"));
        // The second move would cancel the first, but first is busy, so both stay and the first is
        // unchanged field for field.
        const ChangeList list = recordAll(
            {first, moveChange(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("A"))}, first.id);
        QCOMPARE(summary(list), (QStringList{"Move to \"Lane B\"@c1", "Move to \"Lane A\"@c1"}));
        QCOMPARE(list[0], first);
    }

    void rebasedOnWhatReachedGitHub()
    {
        const QString c1 = QStringLiteral("c1");
        // In rebasedOn(later, sent), the later move's base becomes the lane the sent move
        // targeted, B, together with its name.
        const Change move = rebasedOn(moveChange(c1, QStringLiteral("A"), QStringLiteral("A")),
                                      moveChange(c1, QStringLiteral("A"), QStringLiteral("B")));
        QCOMPARE(move.baseOptionId, QStringLiteral("B"));
        QCOMPARE(move.baseOptionName, QStringLiteral("Lane B"));

        // Only the fields both touch: the body's base is still GitHub's.
        const Change edit =
            rebasedOn(editChange(c1, fields(QStringLiteral("T2"), QStringLiteral("B2")),
                                 fields(QStringLiteral("T0"), QStringLiteral("B0"))),
                      editChange(c1, fields(QStringLiteral("T1")), fields(QStringLiteral("T0"))));
        QCOMPARE(edit.base, fields(QStringLiteral("T1"), QStringLiteral("B0")));

        // Another card's Change, a different kind, or one already stopped stays as it is.
        const Change other = moveChange(QStringLiteral("c2"), QStringLiteral("A"), QStringLiteral("C"));
        // A Change for another item, a label Change against a move, and a Conflict Change each
        // come back equal to the input.
        QCOMPARE(rebasedOn(other, moveChange(c1, QStringLiteral("A"), QStringLiteral("B"))), other);
        const Change label = labelChange(c1, QStringLiteral("add"), QStringLiteral("L2"));
        QCOMPARE(rebasedOn(label, moveChange(c1, QStringLiteral("A"), QStringLiteral("B"))), label);
        Change stopped = moveChange(c1, QStringLiteral("A"), QStringLiteral("C"));
        stopped.state = ChangeState::Conflict;
        QCOMPARE(rebasedOn(stopped, moveChange(c1, QStringLiteral("A"), QStringLiteral("B"))), stopped);
    }

    void mergedEditKeepsOldestBase()
    {
        // The first edit saw body B0 on GitHub; by the second the cached copy shows B9.
        const ChangeList list =
            recordAll({editChange(QStringLiteral("c1"), fields(std::nullopt, QStringLiteral("B1")),
                                  fields(std::nullopt, QStringLiteral("B0"))),
                       editChange(QStringLiteral("c1"), fields(QStringLiteral("T2")),
                                  fields(QStringLiteral("T"), QStringLiteral("B9")))});
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].changes, fields(QStringLiteral("T2"), QStringLiteral("B1")));
        QCOMPARE(list[0].base, fields(QStringLiteral("T"), QStringLiteral("B0")));
    }

    void normalizeText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // CRLF becomes LF, surrounding whitespace including newlines and tabs is trimmed, a lone
        // CR inside the text is kept, and empty stays empty.
        QTest::newRow("crlf") << "a\r\nb"
                              << "a\nb";
        QTest::newRow("trim") << "  a b \n\t"
                              << "a b";
        QTest::newRow("lone cr kept inside") << "a\rb"
                                             << "a\rb";
        QTest::newRow("empty") << ""
                               << "";
    }

    void normalizeText()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(quorvel::normalizeText(in), out);
        // An absent value normalizes to an empty string.
        QCOMPARE(quorvel::normalizeText(std::optional<QString>()), QString());
    }

    void applyPendingChangesOverlaysPendingOnly()
    {
        // Both cards start in lane A with label L1.
        const CardList cards{card(QStringLiteral("c1"), QStringLiteral("A")),
                             card(QStringLiteral("c2"), QStringLiteral("A"))};
        Change conflict = moveChange(QStringLiteral("c2"), QStringLiteral("A"), QStringLiteral("C"));
        conflict.state = ChangeState::Conflict;
        Change create = createChange(QStringLiteral("New"), QStringLiteral("B"), 1700000000123);
        Change madeCreate = createChange(QStringLiteral("Made"), QStringLiteral("B"));
        madeCreate.createdItemId = QStringLiteral("c2"); // GitHub already lists it
        // On c1 the move, the edit of title, body and state, the add of L2 and both comments all
        // show; adding L1, which c1 already has, does not duplicate it. On c2 only the label
        // removal shows, since the conflict is skipped and the PVT_other move belongs to another
        // board. The move of gone has no card to act on and adds none.
        const ChangeList changes{
            moveChange(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("B")),
            editChange(QStringLiteral("c1"),
                       fields(QStringLiteral("T"), QStringLiteral("Body"), QStringLiteral("CLOSED")), {}),
            labelChange(QStringLiteral("c1"), QStringLiteral("add"), QStringLiteral("L1")), // has it already
            labelChange(QStringLiteral("c1"), QStringLiteral("add"), QStringLiteral("L2")),
            labelChange(QStringLiteral("c2"), QStringLiteral("remove"), QStringLiteral("L1")),
            commentChange(QStringLiteral("c1"), QStringLiteral("x")),
            commentChange(QStringLiteral("c1"), QStringLiteral("y")),
            moveChange(QStringLiteral("gone"), QStringLiteral("A"), QStringLiteral("B")),
            moveChange(QStringLiteral("c2"), QStringLiteral("A"), QStringLiteral("B"),
                       QStringLiteral("PVT_other")),
            conflict,
            create,
            madeCreate,
        };
        // The result has three cards: c1, c2 and one for the pending create. madeCreate adds none,
        // because its createdItemId c2 is already listed.
        const CardList out = applyPendingChanges(cards, changes, kProject);
        QCOMPARE(out.size(), 3);
        const Card &c1 = out[0];
        QCOMPARE(c1.statusOptionId, QStringLiteral("B"));
        QCOMPARE(c1.statusName, QStringLiteral("Lane B"));
        QCOMPARE(c1.title, QStringLiteral("T"));
        QCOMPARE(c1.body, QStringLiteral("Body"));
        QCOMPARE(c1.state, QStringLiteral("CLOSED"));
        QCOMPARE(c1.labels.size(), 2);
        QCOMPARE(c1.labels[1].id, QStringLiteral("L2"));
        // Both comments show in the count.
        QCOMPARE(c1.commentCount, 2);
        // The conflicting move is not laid over c2, while the L1 removal is.
        QCOMPARE(out[1].statusOptionId, QStringLiteral("A")); // the conflict shows GitHub's lane
        QVERIFY(out[1].labels.isEmpty());
        const Card &local = out[2];
        QCOMPARE(local.itemId, create.itemId);
        // The local card is a draft in the create's lane. Its createdAt is built from the create's
        // timestamp argument as UTC text with milliseconds.
        QCOMPARE(local.type, QStringLiteral("DRAFT_ISSUE"));
        QCOMPARE(local.statusOptionId, QStringLiteral("B"));
        QCOMPARE(local.createdAt, QStringLiteral("2023-11-14T22:13:20.123Z"));
        QCOMPARE(local.updatedAt, local.createdAt);
        // A draft that exists only locally has no issue number, node id, state or repository.
        QVERIFY(!local.issueNumber && !local.issueNodeId && !local.state && !local.sourceRepoFullName);
        QCOMPARE(cards[0].statusOptionId, QStringLiteral("A")); // the input is left alone

        Change failedCreate = createChange(QStringLiteral("F"), QStringLiteral("A"));
        failedCreate.state = ChangeState::Failed;
        // A failed create adds no card, so the cards come back equal; empty input gives empty
        // output.
        QCOMPARE(applyPendingChanges(cards, {failedCreate}, kProject), cards);
        QCOMPARE(applyPendingChanges({}, {}, kProject), CardList{});
    }

    // What a drain sent, laid on a board it could not keep its own copy of: once each, however
    // often, and the comment counts left to the next reading of the board.
    void syncedChangesLaidOnTheBoardOnce()
    {
        const CardList cards{card(QStringLiteral("c1"), QStringLiteral("A")),
                             card(QStringLiteral("c2"), QStringLiteral("A"))};
        // made was created as d1, which is not yet on the board; listed was created as c2, which
        // is.
        Change made = createChange(QStringLiteral("Made"), QStringLiteral("B"));
        made.createdItemId = QStringLiteral("d1");
        Change listed = createChange(QStringLiteral("Listed"), QStringLiteral("B"));
        listed.createdItemId = QStringLiteral("c2");
        const ChangeList synced{
            moveChange(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("C")),
            labelChange(QStringLiteral("c1"), QStringLiteral("add"), QStringLiteral("L2")),
            commentChange(QStringLiteral("c1"), QStringLiteral("x")),
            moveChange(QStringLiteral("c2"), QStringLiteral("A"), QStringLiteral("B"),
                       QStringLiteral("PVT_other")),
            made,
            listed,
            moveChange(QStringLiteral("d1"), QStringLiteral("B"), QStringLiteral("C")),
        };
        // Applying the same synced list a second time must give the same result as applying it
        // once.
        const CardList once = withSyncedChanges(cards, synced, kProject);
        QCOMPARE(withSyncedChanges(once, synced, kProject), once);
        // c1 takes the move to C and label L2 but keeps its commentCount. c2 is untouched, because
        // its move is for PVT_other and listed's created id is already on the board. made becomes
        // card d1, and the later move of d1 takes it to C, so the create has to come before that
        // move.
        QCOMPARE(once.size(), 3);
        QCOMPARE(once[0].statusOptionId, QStringLiteral("C"));
        QCOMPARE(once[0].labels.size(), 2);
        QCOMPARE(once[0].commentCount, cards[0].commentCount);
        QCOMPARE(once[1], cards[1]);
        QCOMPARE(once[2].itemId, QStringLiteral("d1"));
        QCOMPARE(once[2].title, QStringLiteral("Made"));
        QCOMPARE(once[2].statusOptionId, QStringLiteral("C"));
    }

    void syncStates()
    {
        Change conflict = moveChange(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("B"));
        conflict.state = ChangeState::Conflict;
        Change failed = labelChange(QStringLiteral("c1"), QStringLiteral("add"), QStringLiteral("L2"));
        failed.state = ChangeState::Failed;
        // A failed create whose card already exists remotely as c9.
        Change made = createChange(QStringLiteral("N"), QStringLiteral("A"));
        made.createdItemId = QStringLiteral("c9");
        made.state = ChangeState::Failed;
        const ChangeList changes{commentChange(QStringLiteral("c1"), QStringLiteral("x")),
                                 conflict,
                                 failed,
                                 commentChange(QStringLiteral("c2"), QStringLiteral("y")),
                                 made,
                                 commentChange(QStringLiteral("c3"), QStringLiteral("z"))};
        // c1 has a pending comment, a conflict and a failed label, and gets Conflict; c2 has only
        // a pending comment and gets Waiting.
        const auto states = syncStatesFor(changes, kProject);
        QCOMPARE(states.value(QStringLiteral("c1")), SyncMark::Conflict);
        QCOMPARE(states.value(QStringLiteral("c2")), SyncMark::Waiting);
        // A failed create with a created id marks both that id and its local item id, so the five
        // entries are c1, c2, c3, c9 and the local id.
        QCOMPARE(states.value(QStringLiteral("c9")), SyncMark::Failed);
        QCOMPARE(states.value(made.itemId), SyncMark::Failed);
        QCOMPARE(states.size(), 5);
        // Marks are limited to the given project.
        QVERIFY(syncStatesFor(changes, QStringLiteral("PVT_other")).isEmpty());
    }

    void describe_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("text");
        // An edit lists the fields it touches in the order title, description, then close or
        // reopen taken from the state. An edit with no fields reads Edit card.
        QTest::newRow("move") << moveChange(QStringLiteral("c"), {}, QStringLiteral("Done"))
                              << "Move to \"Lane Done\"";
        QTest::newRow("edit all") << editChange(QStringLiteral("c"),
                                                fields(QStringLiteral("t"), QStringLiteral("b"),
                                                       QStringLiteral("CLOSED")),
                                                {})
                                  << "Edit title, description, close";
        QTest::newRow("reopen") << editChange(QStringLiteral("c"), fields({}, {}, QStringLiteral("OPEN")), {})
                                << "Edit reopen";
        QTest::newRow("empty edit") << editChange(QStringLiteral("c"), {}, {}) << "Edit card";
        QTest::newRow("add label") << labelChange(QStringLiteral("c"), QStringLiteral("add"),
                                                  QStringLiteral("x"))
                                   << "Add label \"name-x\"";
        QTest::newRow("remove label")
            << labelChange(QStringLiteral("c"), QStringLiteral("remove"), QStringLiteral("x"))
            << "Remove label \"name-x\"";
        QTest::newRow("comment") << commentChange(QStringLiteral("c"), QStringLiteral("b")) << "New comment";
        QTest::newRow("create") << createChange(QStringLiteral("t"), QStringLiteral("Todo"))
                                << "New card in \"Lane Todo\"";
    }

    void describe()
    {
        QFETCH(Change, change);
        QFETCH(QString, text);
        QCOMPARE(describeChange(change), text);
    }

    void boardView()
    {
        Change failed = commentChange(QStringLiteral("c1"), QStringLiteral("x"));
        failed.state = ChangeState::Failed;
        // c1 has a pending move and a failed comment in kProject, and there is also a move in
        // PVT_2.
        const ChangeList all{moveChange(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("B")),
                             failed,
                             moveChange(QStringLiteral("c1"), QStringLiteral("A"), QStringLiteral("B"),
                                        QStringLiteral("PVT_2"))};
        const CardList cards{card(QStringLiteral("c1"), QStringLiteral("A"))};
        // The view is limited to kProject, so it has two ops. Only the pending move counts as
        // waiting and only the failed comment as a problem. The overlaid card moves to B, yet its
        // mark is Failed because of the failed comment.
        const BoardChangeView view = boardChangeView(all, kProject, cards);
        QCOMPARE(view.ops.size(), 2);
        QCOMPARE(view.waitingCount, 1);
        QCOMPARE(view.problems.size(), 1);
        QCOMPARE(view.problems[0].id, failed.id);
        QCOMPARE(view.cards[0].statusOptionId, QStringLiteral("B"));
        QCOMPARE(view.syncStates.value(QStringLiteral("c1")), SyncMark::Failed);

        // With no project, the cards pass through unchanged and no ops are listed.
        const BoardChangeView none = boardChangeView(all, std::nullopt, cards);
        QCOMPARE(none.cards, cards);
        QVERIFY(none.ops.isEmpty());
    }

    void changeIdsAreUnique()
    {
        const QString a = newChangeId(), b = newChangeId();
        QVERIFY(a != b);
        // Ids end in a counter after the last hyphen, and it rises by one with each call.
        QVERIFY(a.section(QLatin1Char('-'), -1).toInt() + 1 == b.section(QLatin1Char('-'), -1).toInt());
        QCOMPARE(a.size() - a.section(QLatin1Char('-'), -1).size(), 37); // uuid and a hyphen
        // isLocalItemId recognizes ids from newLocalItemId.
        QVERIFY(isLocalItemId(newLocalItemId()));
    }

    void jsonKeepsEveryKindAndLeavesAbsentFieldsOut_data()
    {
        QTest::addColumn<Change>("change");
        Change move = moveChange(QStringLiteral("c"), std::nullopt, QStringLiteral("B"));
        QTest::newRow("move unknown base") << move;
        // forced sets force, message, Conflict state, attempts and uncertain, so every optional
        // field is written and read back.
        Change forced = moveChange(QStringLiteral("c"), QStringLiteral("A"), QStringLiteral("B"));
        forced.force = true;
        forced.message = QStringLiteral("Someone moved it");
        forced.state = ChangeState::Conflict;
        forced.attempts = 2;
        forced.uncertain = true;
        QTest::newRow("move forced") << forced;
        QTest::newRow("edit") << editChange(QStringLiteral("c"),
                                            fields(QStringLiteral("t"), {}, QStringLiteral("OPEN")),
                                            fields(QStringLiteral("o")), EditTarget::Draft);
        QTest::newRow("label") << labelChange(QStringLiteral("c"), QStringLiteral("remove"),
                                              QStringLiteral("L"));
        QTest::newRow("comment") << commentChange(QStringLiteral("c"), QStringLiteral("line\r\nline"));
        Change unpost = commentChange(QStringLiteral("c"), QStringLiteral("line"));
        unpost.kind = ChangeKind::DeleteComment;
        // The value lies beyond 32 bits and must come back exactly after passing through JSON
        // numbers.
        unpost.commentId = 9007199254740; // GitHub's ids outgrow 32 bits
        QTest::newRow("comment taken back") << unpost;
        Change create = createChange(QStringLiteral("t"), QStringLiteral("A"));
        QTest::newRow("create") << create;
        create.createdItemId = QStringLiteral("PVTI_9");
        QTest::newRow("create made") << create;
    }

    void jsonKeepsEveryKindAndLeavesAbsentFieldsOut()
    {
        QFETCH(Change, change);
        const QJsonObject json = changeToJson(change);
        // Writing to text and parsing it again checks the form as stored, not only the in-memory
        // object.
        const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
        QCOMPARE(changeFromJson(reread), change);
        // Optional fields appear only when set, toOptionId appears only for moves, and an edit
        // writes only the fields it holds; this row's edit has no body change and no base state.
        QCOMPARE(json.contains(QLatin1String("message")), change.message.has_value());
        QCOMPARE(json.contains(QLatin1String("force")), change.force.has_value());
        QCOMPARE(json.contains(QLatin1String("createdItemId")), change.createdItemId.has_value());
        if (change.kind != ChangeKind::Move)
            QVERIFY(!json.contains(QLatin1String("toOptionId")));
        if (change.kind == ChangeKind::Edit) {
            QVERIFY(!json.value(QLatin1String("changes")).toObject().contains(QLatin1String("body")));
            QVERIFY(!json.value(QLatin1String("base")).toObject().contains(QLatin1String("state")));
        }
    }

    // A queue file written by a later version: what this one cannot read survives a save.
    void jsonOfALaterVersionIsKept()
    {
        const QJsonObject later{{QStringLiteral("id"), QStringLiteral("x1")},
                                {QStringLiteral("createdAt"), 1000.0},
                                {QStringLiteral("state"), QStringLiteral("pending")},
                                {QStringLiteral("attempts"), 0},
                                {QStringLiteral("kind"), QStringLiteral("archive")},
                                {QStringLiteral("projectId"), QStringLiteral("PVT_1")},
                                {QStringLiteral("itemId"), QStringLiteral("c")},
                                {QStringLiteral("cardTitle"), QStringLiteral("t")},
                                {QStringLiteral("uncertain"), false},
                                {QStringLiteral("archivedBy"), QStringLiteral("me")}};
        // The unknown kind archive reads as ChangeKind::Unknown, and writing it back gives the
        // same object, including the unknown archivedBy field.
        Change read = changeFromJson(later);
        QCOMPARE(read.kind, ChangeKind::Unknown);
        QCOMPARE(changeToJson(read), later);
        // A changed state is still written while the fields this code does not read are kept.
        read.state = ChangeState::Failed;
        QCOMPARE(changeToJson(read).value(QLatin1String("state")).toString(), QStringLiteral("failed"));
        QCOMPARE(changeToJson(read).value(QLatin1String("archivedBy")).toString(), QStringLiteral("me"));

        QJsonObject oddState =
            changeToJson(moveChange(QStringLiteral("c"), QStringLiteral("A"), QStringLiteral("B")));
        // An unrecognized state reads as Failed.
        oddState.insert(QStringLiteral("state"), QStringLiteral("paused"));
        QCOMPARE(changeFromJson(oddState).state, ChangeState::Failed);
    }
};

QTEST_GUILESS_MAIN(TestChangeRules)
#include "test_change_rules.moc"
