// The board from the keyboard, in the real program against the fake GitHub: GitHub's filter
// syntax in the search with its completion, and cards moved with keys alone, heard through the
// accessibility interface that screen readers use.
#include "ui_harness.h"

#include "ui/board/board_keyboard.h"
#include "ui/board/board_view_model.h"
#include "ui/shell/interface_setup.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtTest>

using namespace quorvel;

namespace {

constexpr int kWait = 20000;

struct World {
    QString projectId;
    QStringList options; // Todo, In Progress, Done
};

// A board on octocat/website: a labelled issue assigned to the viewer, a plain issue and a draft,
// all in Todo.
World seed(fakegithub::Data &data)
{
    data.addRepo(data.viewer.login, QStringLiteral("website"));
    fakegithub::Repo &repo = *data.repoByFullName(QStringLiteral("octocat/website"));
    const fakegithub::Label bug = data.addLabel(repo, QStringLiteral("bug"), QStringLiteral("d73a4a"));
    auto &project = data.addProject(QStringLiteral("Roadmap"));
    project.repositories = {repo.fullName()};
    QStringList options;
    for (const auto &option : fakegithub::Data::statusField(project)->options)
        options << option.id;
    fakegithub::Issue &fix = data.addIssue(repo, QStringLiteral("Fix login"));
    fix.labelIds = {bug.nodeId};
    fix.assignees = {data.viewer};
    data.addIssueItem(project, fix, options.at(0));
    data.addIssueItem(project, data.addIssue(repo, QStringLiteral("Write docs")), options.at(0));
    data.addDraftItem(project, QStringLiteral("Plan the launch"), {}, options.at(0));
    return {project.id, options};
}

QList<QQuickItem *> visibleItems(QQuickItem *root)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeLast();
        if (!item->isVisible())
            continue;
        out.append(item);
        todo.append(item->childItems());
    }
    return out;
}

QQuickItem *cardItem(QQuickWindow *window, const QString &title)
{
    for (QQuickItem *item : visibleItems(window->contentItem()))
        if (item->property("isCard").toBool() && item->property("title").toString() == title)
            return item;
    return nullptr;
}

// The titles of the cards on screen, top to bottom within each lane, lanes left to right.
QStringList shownTitles(QQuickWindow *window)
{
    QList<QQuickItem *> cards;
    for (QQuickItem *item : visibleItems(window->contentItem()))
        if (item->property("isCard").toBool())
            cards.append(item);
    std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) {
        const QPointF pa = a->mapToScene({}), pb = b->mapToScene({});
        return pa.x() + 1 < pb.x() || (qAbs(pa.x() - pb.x()) <= 1 && pa.y() < pb.y());
    });
    QStringList out;
    for (QQuickItem *card : cards)
        out << card->property("title").toString();
    return out;
}

QString focusedCard(QQuickWindow *window)
{
    QQuickItem *item = window->activeFocusItem();
    return item && item->property("isCard").toBool() ? item->property("title").toString() : QString();
}

// What a screen reader hears from the board's announcer: the name of its accessible object.
QString heard(UiHarness &h)
{
    QQuickItem *announcer = h.item(QStringLiteral("boardAnnouncement"));
    QAccessibleInterface *iface = announcer ? QAccessible::queryAccessibleInterface(announcer) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no announcer>");
}

// The name of what has the focus, as a screen reader finds it from the window.
QString focusedName(UiHarness &h)
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(h.window());
    QAccessibleInterface *focused = window ? window->focusChild() : nullptr;
    if (!focused || !focused->isValid() || !focused->state().focused)
        return QStringLiteral("<nothing focused>");
    return focused->text(QAccessible::Name);
}

QString statusOf(fakegithub::Data &data, const QString &projectId, const QString &title)
{
    for (auto &project : data.projects) {
        if (project.id != projectId)
            continue;
        const QString fieldId = fakegithub::Data::statusField(project)->id;
        for (const auto &item : project.items) {
            QString itemTitle;
            if (item.draft)
                itemTitle = item.draft->title;
            for (const auto &repo : data.repos)
                for (const auto &issue : repo.issues)
                    if (issue.nodeId == item.contentId)
                        itemTitle = issue.title;
            if (itemTitle == title)
                return item.values.value(fieldId).toString();
        }
    }
    return {};
}

bool openBoard(UiHarness &h, const World &world)
{
    h.tokens().token = QStringLiteral("ghp_keyboard_token");
    if (!h.start())
        return false;
    if (!h.clickWhenShown(QStringLiteral("board_") + world.projectId))
        return false;
    return QTest::qWaitFor(
        [&h] { return cardItem(h.window(), QStringLiteral("Plan the launch")) != nullptr; }, kWait);
}

bool tabTo(UiHarness &h, QQuickItem *target, int limit = 120)
{
    for (int i = 0; i < limit && !target->hasActiveFocus(); ++i)
        h.key(Qt::Key_Tab);
    return target->hasActiveFocus();
}

QString searchText(UiHarness &h)
{
    QQuickItem *field = h.item(QStringLiteral("searchField"));
    return field ? field->property("text").toString() : QString();
}

} // namespace

class BoardKeyboardUiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QAccessible::setActive(true); }

    // A query copied from GitHub filters the cards; what it cannot read is said under the field
    // and left out; completion offers the board's own values and is taken with the keyboard.
    void searchReadsGitHubFilters()
    {
        UiHarness h;
        const World world = seed(h.github());
        QVERIFY(openBoard(h, world));
        QTest::keyClick(h.window(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(h.item(QStringLiteral("searchField"))->hasActiveFocus());

        h.type(QStringLiteral("assignee:@me -is:draft milestone:v2"));
        QTRY_COMPARE(shownTitles(h.window()), QStringList{QStringLiteral("Fix login")});
        QVERIFY2(h.shows(QStringLiteral("Not understood: milestone:v2")), qPrintable(h.texts().join('|')));
        QVERIFY(h.shows(QStringLiteral("1/3")));
        QVERIFY(h.shows(QStringLiteral("1 match")));
        h.shot(QStringLiteral("search-filter-not-understood"));

        // Nothing left to complete: Escape empties the field, which keeps the focus.
        QVERIFY(!h.item(QStringLiteral("searchCompletion")));
        h.key(Qt::Key_Escape);
        QTRY_COMPARE(searchText(h), QString());
        QTRY_COMPARE(shownTitles(h.window()).size(), 3);
        QVERIFY(!h.shows(QStringLiteral("Not understood: milestone:v2")));

        // A filter name completes, then goes on to the values the board's cards use.
        h.type(QStringLiteral("-is:draft lab"));
        QTRY_VERIFY(h.item(QStringLiteral("searchCompletion")));
        QTRY_VERIFY(h.item(QStringLiteral("completion_label:")));
        h.key(Qt::Key_Tab);
        QTRY_COMPARE(searchText(h), QStringLiteral("-is:draft label:"));
        QTRY_VERIFY(h.item(QStringLiteral("completion_label:bug")));
        h.shot(QStringLiteral("search-completion"));
        // Escape closes the list and keeps the text; typing on opens it again.
        h.key(Qt::Key_Escape);
        QTRY_VERIFY(!h.item(QStringLiteral("searchCompletion")));
        QCOMPARE(searchText(h), QStringLiteral("-is:draft label:"));
        h.type(QStringLiteral("b"));
        QTRY_VERIFY(h.item(QStringLiteral("completion_label:bug")));
        h.key(Qt::Key_Return);
        QTRY_COMPARE(searchText(h), QStringLiteral("-is:draft label:bug "));
        QTRY_VERIFY(!h.item(QStringLiteral("searchCompletion")));
        QTRY_COMPARE(shownTitles(h.window()), QStringList{QStringLiteral("Fix login")});
        // The cursor stands after the taken value: typing goes on from there.
        h.type(QStringLiteral("safari"));
        QTRY_COMPARE(searchText(h), QStringLiteral("-is:draft label:bug safari"));
        QTRY_VERIFY(shownTitles(h.window()).isEmpty());
    }

    // Arrows move the focus; M lifts a card, arrows carry it with the drag's preview, Enter puts
    // it down with the drag's drop, Escape puts it back; Shift+F10 opens "Move to…". Each step is
    // heard, and GitHub gets the moves.
    void cardsMoveWithKeysAlone()
    {
        UiHarness h;
        const World world = seed(h.github());
        QVERIFY(openBoard(h, world));
        QQuickItem *fix = cardItem(h.window(), QStringLiteral("Fix login"));
        QVERIFY(tabTo(h, fix));
        h.key(Qt::Key_Down);
        QTRY_COMPARE(focusedCard(h.window()), QStringLiteral("Write docs"));
        h.key(Qt::Key_End);
        QTRY_COMPARE(focusedCard(h.window()), QStringLiteral("Plan the launch"));
        h.key(Qt::Key_Home);
        QTRY_COMPARE(focusedCard(h.window()), QStringLiteral("Fix login"));
        h.shot(QStringLiteral("keyboard-focused-card"));

        // Lift, carry to In Progress, drop.
        h.key(Qt::Key_M);
        QTRY_VERIFY2(heard(h).startsWith(QStringLiteral("Picked up Fix login, in Todo, position 1 of 3")),
                     qPrintable(heard(h)));
        h.key(Qt::Key_Right);
        QTRY_COMPARE(heard(h), QStringLiteral("Moved to In Progress, position 1 of 1"));
        QTRY_COMPARE(focusedCard(h.window()), QStringLiteral("Fix login"));
        QCOMPARE(shownTitles(h.window()),
                 (QStringList{QStringLiteral("Write docs"), QStringLiteral("Plan the launch"),
                              QStringLiteral("Fix login")}));
        h.shot(QStringLiteral("keyboard-move-mode"));
        h.key(Qt::Key_Return);
        QTRY_COMPARE(heard(h), QStringLiteral("Dropped in In Progress, position 1 of 1"));
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(h.github(), world.projectId, QStringLiteral("Fix login")),
                                  world.options.at(1), kWait);

        // Ctrl+Shift+Left lifts and carries at once; Escape puts it back and sends nothing.
        QTRY_COMPARE(focusedCard(h.window()), QStringLiteral("Fix login"));
        QTest::keyClick(h.window(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(heard(h), QStringLiteral("Moved to Todo, position 1 of 3"));
        h.key(Qt::Key_Escape);
        QTRY_COMPARE(heard(h), QStringLiteral("Move cancelled, back in In Progress, position 1 of 1"));
        QVERIFY(!h.ui()->board()->drag()->dragging());
        QTest::qWait(300);
        QCOMPARE(statusOf(h.github(), world.projectId, QStringLiteral("Fix login")), world.options.at(1));

        // Within its lane: Write docs goes below the draft, on screen only, as a drop there does.
        QTRY_COMPARE(focusedCard(h.window()), QStringLiteral("Fix login"));
        h.key(Qt::Key_Left);
        QTRY_COMPARE(focusedCard(h.window()), QStringLiteral("Write docs"));
        h.key(Qt::Key_M);
        h.key(Qt::Key_Down);
        QTRY_COMPARE(heard(h), QStringLiteral("Moved to Todo, position 2 of 2"));
        h.key(Qt::Key_Space);
        QTRY_COMPARE(heard(h), QStringLiteral("Dropped in Todo, position 2 of 2"));
        QCOMPARE(shownTitles(h.window()),
                 (QStringList{QStringLiteral("Plan the launch"), QStringLiteral("Write docs"),
                              QStringLiteral("Fix login")}));

        // "Move to…" from the keyboard: Shift+F10, the arrows to Done, Enter.
        h.key(Qt::Key_Up);
        QTRY_COMPARE(focusedCard(h.window()), QStringLiteral("Plan the launch"));
        QTest::keyClick(h.window(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(h.item(QStringLiteral("moveMenu")) || h.item(QStringLiteral("moveTo_Done")));
        QQuickItem *done = nullptr;
        QTRY_VERIFY((done = h.item(QStringLiteral("moveTo_Done"))) != nullptr);
        QVERIFY(!h.item(QStringLiteral("moveTo_Todo"))->isEnabled());
        h.shot(QStringLiteral("keyboard-move-menu"));
        for (int i = 0; i < 10 && !done->property("highlighted").toBool(); ++i)
            h.key(Qt::Key_Down);
        QVERIFY(done->property("highlighted").toBool());
        h.key(Qt::Key_Return);
        QTRY_COMPARE(
            heard(h),
            QStringLiteral("Moved to Done, position 1 of 1. The column is collapsed; Enter expands it."));
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(h.github(), world.projectId, QStringLiteral("Plan the launch")),
                                  world.options.at(2), kWait);
    }

    // A card moved into a collapsed lane (Done is collapsed until opened) leaves no card drawn to
    // hold the focus: the lane's button holds it, a screen reader hears where the card went, a
    // lifted card goes on moving from there, and Enter opens the lane with the focus on the card.
    void focusStaysWithACardInACollapsedLane_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::newRow("move mode") << false;
        QTest::newRow("Move to… menu") << true;
    }
    void focusStaysWithACardInACollapsedLane()
    {
        QFETCH(bool, menu);
        UiHarness h;
        const World world = seed(h.github());
        QVERIFY(openBoard(h, world));
        QVERIFY(tabTo(h, cardItem(h.window(), QStringLiteral("Fix login"))));
        const QString heardAfter =
            QStringLiteral("%1 Done, position 1 of 1. The column is collapsed; Enter expands it.")
                .arg(menu ? QStringLiteral("Moved to") : QStringLiteral("Dropped in"));
        if (menu) {
            QTest::keyClick(h.window(), Qt::Key_F10, Qt::ShiftModifier);
            QQuickItem *done = nullptr;
            QTRY_VERIFY((done = h.item(QStringLiteral("moveTo_Done"))) != nullptr);
            for (int i = 0; i < 10 && !done->property("highlighted").toBool(); ++i)
                h.key(Qt::Key_Down);
            h.key(Qt::Key_Return);
        } else {
            // Through Done and back: the lifted card keeps moving while no card is drawn for it.
            h.key(Qt::Key_M);
            h.key(Qt::Key_Right);
            QTRY_COMPARE(heard(h), QStringLiteral("Moved to In Progress, position 1 of 1"));
            h.key(Qt::Key_Right);
            QTRY_COMPARE(heard(h), QStringLiteral("Moved to Done, position 1 of 1, in a collapsed column"));
            QTRY_VERIFY(!cardItem(h.window(), QStringLiteral("Fix login")));
            QTRY_COMPARE(focusedName(h), QStringLiteral("Expand Done column, 1 item"));
            h.key(Qt::Key_Left);
            QTRY_COMPARE(heard(h), QStringLiteral("Moved to In Progress, position 1 of 1"));
            QTRY_COMPARE(focusedCard(h.window()), QStringLiteral("Fix login"));
            h.key(Qt::Key_Right);
            QTRY_COMPARE(focusedName(h), QStringLiteral("Expand Done column, 1 item"));
            h.key(Qt::Key_Return);
        }
        QTRY_COMPARE(heard(h), heardAfter);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(h.github(), world.projectId, QStringLiteral("Fix login")),
                                  world.options.at(2), kWait);
        // The focus is on a real item, the lane the card went into, and stays there.
        QTRY_COMPARE(focusedName(h), QStringLiteral("Expand Done column, 1 item"));
        QTest::qWait(200);
        QCOMPARE(focusedName(h), QStringLiteral("Expand Done column, 1 item"));
        h.shot(QStringLiteral("keyboard-collapsed-lane-focus"));

        // Enter opens the lane; the card takes the focus back.
        h.key(Qt::Key_Return);
        QTRY_COMPARE(focusedCard(h.window()), QStringLiteral("Fix login"));
        QCOMPARE(focusedName(h), QStringLiteral("Fix login"));
    }
};

QTEST_MAIN(BoardKeyboardUiTest)
#include "board_keyboard_ui_test.moc"
