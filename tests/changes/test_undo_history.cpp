// The edit that takes a board action back, and what the notice calls the action.
#include "changes/undo_history.h"

#include <QtTest>

using namespace quorvel;

namespace {

// Builds a Move whose base lane names come from upper-casing the ids, so "done" gives "DONE" and
// the notice reads "Moved to DONE". The id "c1" and uncertain=true are set only here, so the
// expected undo rows must clear both.
Change move(std::optional<QString> from, const QString &to)
{
    Change c;
    c.id = QStringLiteral("c1");
    c.kind = ChangeKind::Move;
    c.itemId = QStringLiteral("PVTI_1");
    c.fieldId = QStringLiteral("F");
    c.toOptionId = to;
    c.toOptionName = to.toUpper();
    c.baseOptionId = from;
    // With no starting lane the base name stays unset too, which is the row where no undo can be
    // built.
    if (from)
        c.baseOptionName = from->toUpper();
    c.uncertain = true;
    return c;
}

// An undo of an edit swaps changes and base, so each row builds its expected undo as edit(base,
// changes).
Change edit(EditFields changes, EditFields base)
{
    Change c;
    c.kind = ChangeKind::Edit;
    c.itemId = QStringLiteral("PVTI_1");
    c.changes = changes;
    c.base = base;
    return c;
}

Change label(LabelAction action)
{
    Change c;
    c.kind = ChangeKind::Label;
    c.itemId = QStringLiteral("PVTI_1");
    c.action = action;
    // The label name "bug" is what the notice text shows, as in "Label bug added".
    c.label = Label{QStringLiteral("L1"), QStringLiteral("bug"), QStringLiteral("d73a4a")};
    return c;
}

// afterId is the card this one was put after. A null baseAfterId means the earlier place is
// unknown, and an empty string means the top of the lane.
Change place(const QString &after, std::optional<QString> before)
{
    Change c;
    c.kind = ChangeKind::Position;
    c.itemId = QStringLiteral("PVTI_1");
    c.afterId = after;
    c.baseAfterId = before;
    return c;
}

} // namespace

class UndoHistoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the done change, its undo (an empty optional when none can be built) and the
    // notice text, which is expected even when there is no undo.
    void takesBack_data()
    {
        QTest::addColumn<Change>("done");
        QTest::addColumn<std::optional<Change>>("expected");
        QTest::addColumn<QString>("text");

        Change back = move(QStringLiteral("done"), QStringLiteral("todo"));
        back.id.clear();
        back.uncertain = false;
        QTest::newRow("move goes back, based on where it went")
            << move(QStringLiteral("todo"), QStringLiteral("done")) << std::optional<Change>(back)
            << "Moved to DONE";
        QTest::newRow("move from no known lane")
            << move(std::nullopt, QStringLiteral("done")) << std::optional<Change>() << "Moved to DONE";

        const EditFields newTitle{QStringLiteral("New"), std::nullopt, std::nullopt};
        const EditFields oldTitle{QStringLiteral("Old"), std::nullopt, std::nullopt};
        QTest::newRow("title") << edit(newTitle, oldTitle) << std::optional<Change>(edit(oldTitle, newTitle))
                               << "Title changed";
        const EditFields closed{std::nullopt, std::nullopt, QStringLiteral("CLOSED")};
        const EditFields open{std::nullopt, std::nullopt, QStringLiteral("OPEN")};
        QTest::newRow("close") << edit(closed, open) << std::optional<Change>(edit(open, closed)) << "Closed";
        QTest::newRow("reopen") << edit(open, closed) << std::optional<Change>(edit(closed, open))
                                << "Reopened";
        // Only what had a known old value comes back.
        const EditFields both{QStringLiteral("New"), QStringLiteral("Body"), std::nullopt};
        // Body has no old value in base, so the undo restores only the title, while the notice
        // still names both fields.
        QTest::newRow("title and a body of unknown old value")
            << edit(both, oldTitle) << std::optional<Change>(edit(oldTitle, newTitle))
            << "Title and description changed";
        // An empty base gives no undo, but the notice still describes what was done.
        QTest::newRow("nothing known") << edit(newTitle, {}) << std::optional<Change>() << "Title changed";

        QTest::newRow("label added") << label(LabelAction::Add)
                                     << std::optional<Change>(label(LabelAction::Remove))
                                     << "Label bug added";
        QTest::newRow("label removed")
            << label(LabelAction::Remove) << std::optional<Change>(label(LabelAction::Add))
            << "Label bug removed";

        // A place goes back after the card it followed, based on the one it was put after.
        QTest::newRow("place goes back")
            << place(QStringLiteral("PVTI_3"), QStringLiteral("PVTI_2"))
            << std::optional<Change>(place(QStringLiteral("PVTI_2"), QStringLiteral("PVTI_3")))
            << "Moved within the lane";
        // The card came from the top, so the undo puts it after no card.
        QTest::newRow("place back to the top")
            << place(QStringLiteral("PVTI_3"), QString())
            << std::optional<Change>(place(QString(), QStringLiteral("PVTI_3"))) << "Moved within the lane";
        // The card was put after the same card it already followed, so there is nothing to take
        // back.
        QTest::newRow("place where it was") << place(QStringLiteral("PVTI_2"), QStringLiteral("PVTI_2"))
                                            << std::optional<Change>() << "Moved within the lane";
        // A null base means no earlier place is known, so no undo is built.
        QTest::newRow("place of a card not on the cached board")
            << place(QStringLiteral("PVTI_2"), std::nullopt) << std::optional<Change>()
            << "Moved within the lane";
    }
    void takesBack()
    {
        QFETCH(Change, done);
        QFETCH(std::optional<Change>, expected);
        QFETCH(QString, text);
        // Both functions are checked on the same change, so the text must not depend on whether an
        // undo exists.
        QCOMPARE(undoOf(done), expected);
        QCOMPARE(undoText(done), text);
    }
};

QTEST_MAIN(UndoHistoryTest)
#include "test_undo_history.moc"
