// Undo and redo of board actions in the real program against the fake GitHub: each way back is an
// ordinary edit, sent online, queued offline, and stopped as a conflict when GitHub moved on.
#include "ui_harness.h"

#include "changes/change_queue.h"
#include "changes/undo_history.h"
#include "github/connectivity_monitor.h"
#include "ui/board/board_view_model.h"
#include "ui/card_panel/card_panel_view_model.h"
#include "ui/shell/interface_setup.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtTest>

using namespace quorvel;

namespace {

// Timeout in milliseconds for every wait that depends on the fake server or the change queue;
// plain QTRY_COMPARE and QTRY_VERIFY without the _WITH_TIMEOUT suffix fall back to QtTest's own
// shorter default.
constexpr int kWait = 20000;

// What a test needs back from seeding: the project's id, used to find its items in the fake data,
// and the Status option ids in field order, so options.at(0) is the first lane and at(1) the
// second.
struct World {
    QString projectId;
    QStringList options; // Todo, In Progress, Done
};

// Builds the board most tests start from: one repository, a bug label, a project linked to that
// repository, and two issues put in the first Status option. "Fix login" is added first and
// labelled bug, then "Write docs". The order matters because fixLogin reads issues[0] and the
// tests expect Fix login above Write docs in the first lane.
World seed(fakegithub::Data &data)
{
    data.addRepo(data.viewer.login, QStringLiteral("website"));
    fakegithub::Repo &repo = *data.repoByFullName(QStringLiteral("octocat/website"));
    const fakegithub::Label bug = data.addLabel(repo, QStringLiteral("bug"), QStringLiteral("d73a4a"));
    auto &project = data.addProject(QStringLiteral("Roadmap"));
    project.repositories = {repo.fullName()};
    QStringList options;
    // Option ids are kept in the order the Status field lists them; every test picks lanes by
    // index into this list.
    for (const auto &option : fakegithub::Data::statusField(project)->options)
        options << option.id;
    fakegithub::Issue &fix = data.addIssue(repo, QStringLiteral("Fix login"));
    fix.labelIds = {bug.nodeId};
    data.addIssueItem(project, fix, options.at(0));
    data.addIssueItem(project, data.addIssue(repo, QStringLiteral("Write docs")), options.at(0));
    return {project.id, options};
}

// Relies on "Fix login" being the first issue added to the repository; seedOrder appends its
// issues after seed, so index 0 stays the same card.
fakegithub::Issue &fixLogin(fakegithub::Data &data)
{
    return data.repoByFullName(QStringLiteral("octocat/website"))->issues[0];
}

// Linear search by id. qFatal ends the whole run when no project matches, so a wrong id fails at
// once and never returns a dangling reference.
fakegithub::Project &projectOf(fakegithub::Data &data, const QString &id)
{
    for (auto &project : data.projects)
        if (project.id == id)
            return project;
    qFatal("no project");
}

// The Status option GitHub has for the card with this issue title or draft title.
QString statusOf(fakegithub::Data &data, const QString &projectId, const QString &title)
{
    // Walks items in project order and returns the first match: a draft by its own title, or an
    // issue item by joining contentId to an issue in any repository. Gives an empty string when
    // nothing matches or the item has no Status value.
    fakegithub::Project &project = projectOf(data, projectId);
    const QString fieldId = fakegithub::Data::statusField(project)->id;
    for (const auto &item : project.items) {
        if (item.draft && item.draft->title == title)
            return item.values.value(fieldId).toString();
        for (const auto &repo : data.repos)
            for (const auto &issue : repo.issues)
                if (issue.nodeId == item.contentId && issue.title == title)
                    return item.values.value(fieldId).toString();
    }
    return {};
}

// Stands in for someone editing the board on GitHub: it writes straight into the fake data, so the
// app only learns of it when it next talks to the server. Only issue items are matched, and every
// item whose issue has this title gets the new option.
void setStatusOnGitHub(fakegithub::Data &data, const QString &projectId, const QString &title,
                       const QString &optionId)
{
    fakegithub::Project &project = projectOf(data, projectId);
    const QString fieldId = fakegithub::Data::statusField(project)->id;
    for (auto &item : project.items)
        for (const auto &repo : data.repos)
            for (const auto &issue : repo.issues)
                if (issue.nodeId == item.contentId && issue.title == title)
                    item.values[fieldId] = optionId;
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

// Card delegates are recognised by their isCard and title properties; the first visible match in
// walk order wins, and null means the card is not drawn.
QQuickItem *cardItem(QQuickWindow *window, const QString &title)
{
    for (QQuickItem *item : visibleItems(window->contentItem()))
        if (item->property("isCard").toBool() && item->property("title").toString() == title)
            return item;
    return nullptr;
}

// The lane a card is drawn in, by the lane's left edge order: 0 for the first lane shown.
int laneOf(UiHarness &h, const QString &title)
{
    QQuickItem *card = cardItem(h.window(), title);
    if (!card)
        return -1;
    // The view is not asked which lane a card is in. Each distinct left edge among visible cards
    // counts as one lane, so a lane with no visible card gets no index. Example: cards at x 12,
    // 12.4, 320 and 628 give edges 12, 320 and 628, and a card at 320 is lane 1.
    QList<qreal> edges;
    for (QQuickItem *item : visibleItems(h.window()->contentItem()))
        if (item->property("isCard").toBool())
            edges << item->mapToScene({}).x();
    std::sort(edges.begin(), edges.end());
    // After sorting, edges less than one pixel apart are merged, which absorbs sub-pixel
    // differences between cards of the same lane.
    edges.erase(std::unique(edges.begin(), edges.end(), [](qreal a, qreal b) { return qAbs(a - b) < 1; }),
                edges.end());
    const qreal x = card->mapToScene({}).x();
    for (int i = 0; i < edges.size(); ++i)
        if (qAbs(edges[i] - x) < 1)
            return i;
    return -1;
}

// Puts a token into the harness before starting, then opens the project's board through the item
// named "board_" plus the project id. It waits until "Write docs" is drawn, taking that as the
// sign the board has loaded.
bool openBoard(UiHarness &h, const World &world)
{
    h.tokens().token = QStringLiteral("ghp_undo_token");
    if (!h.start())
        return false;
    if (!h.clickWhenShown(QStringLiteral("board_") + world.projectId))
        return false;
    return QTest::qWaitFor([&h] { return cardItem(h.window(), QStringLiteral("Write docs")) != nullptr; },
                           kWait);
}

bool tabTo(UiHarness &h, QQuickItem *target, int limit = 120)
{
    // Presses Tab until the target has active focus, at most limit times, and reports whether it
    // got there. The pointer is read once, so a delegate that is made anew during the loop is
    // never reached; tabToCard covers that case.
    for (int i = 0; i < limit && !target->hasActiveFocus(); ++i)
        h.key(Qt::Key_Tab);
    return target->hasActiveFocus();
}

// Presses the control a screen reader knows by this name.
bool pressNamed(UiHarness &h, const QString &name)
{
    // Walks the accessibility tree from the window, skipping invisible subtrees, and presses the
    // first control with this name that offers actions. This needs accessibility switched on,
    // which initTestCase does.
    QList<QAccessibleInterface *> todo{QAccessible::queryAccessibleInterface(h.window())};
    while (!todo.isEmpty()) {
        QAccessibleInterface *iface = todo.takeLast();
        if (!iface || iface->state().invisible)
            continue;
        if (iface->text(QAccessible::Name) == name && iface->actionInterface()) {
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return true;
        }
        for (int i = 0; i < iface->childCount(); ++i)
            todo.append(iface->child(i));
    }
    return false;
}

QString notice(UiHarness &h)
{
    // Builds the same shape the tests compare against: notice "Moved to In Progress" and action
    // "Undo" give "Moved to In Progress · Undo". An empty notice gives an empty string whatever
    // the action says.
    UndoHistory *history = h.ui()->board()->undo();
    return history->notice().isEmpty() ? QString()
                                       : history->notice() + QStringLiteral(" · ") + history->noticeAction();
}

void undoKey(UiHarness &h)
{
    // Sent to the window, so it reaches whatever holds focus. Tests first move focus off text
    // fields, because a field handles Ctrl+Z itself.
    QTest::keyClick(h.window(), Qt::Key_Z, Qt::ControlModifier);
}

void redoKey(UiHarness &h)
{
    QTest::keyClick(h.window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}

bool hasDraft(fakegithub::Data &data, const QString &projectId, const QString &title)
{
    // Matches drafts by title only; issue items are never counted.
    for (const auto &item : projectOf(data, projectId).items)
        if (item.draft && item.draft->title == title)
            return true;
    return false;
}

// The seed with a third card in Todo and one in In Progress: places to go back to.
World seedOrder(fakegithub::Data &data)
{
    // The two new items are appended after seed's two, so GitHub's order becomes Fix login, Write
    // docs, Ship release, Review PR: three cards in the first option and Review PR in the second.
    const World world = seed(data);
    fakegithub::Repo &repo = *data.repoByFullName(QStringLiteral("octocat/website"));
    fakegithub::Project &project = projectOf(data, world.projectId);
    data.addIssueItem(project, data.addIssue(repo, QStringLiteral("Ship release")), world.options.at(0));
    data.addIssueItem(project, data.addIssue(repo, QStringLiteral("Review PR")), world.options.at(1));
    return world;
}

QString titleOfItem(fakegithub::Data &data, const fakegithub::Item &item)
{
    // Drafts and items with no matching issue give an empty title.
    for (const auto &repo : data.repos)
        for (const auto &issue : repo.issues)
            if (issue.nodeId == item.contentId)
                return issue.title;
    return {};
}

// The titles of the board's cards in GitHub's order.
QStringList orderOnGitHub(fakegithub::Data &data, const QString &projectId)
{
    // Follows the project's item list across all lanes. This is why the expected orders in
    // undoesPlaces_data mix cards from different lanes.
    QStringList titles;
    for (const auto &item : projectOf(data, projectId).items)
        titles << titleOfItem(data, item);
    return titles;
}

// Someone on GitHub puts a card right after another one.
void placeOnGitHub(fakegithub::Data &data, const QString &projectId, const QString &title,
                   const QString &after)
{
    // The card is taken out before the anchor is searched, so the insert index refers to the
    // shortened list. Example: Write docs, Fix login, Ship release, Review PR with Ship release
    // placed after Write docs gives Write docs, Ship release, Fix login, Review PR.
    auto &items = projectOf(data, projectId).items;
    qsizetype from = -1;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (titleOfItem(data, items[i]) == title)
            from = i;
    const auto moved = items.takeAt(from);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (titleOfItem(data, items[i]) == after) {
            items.insert(i + 1, moved);
            return;
        }
}

// The cards of one lane as drawn, top to bottom.
QStringList shownLane(UiHarness &h, int lane)
{
    // Each card's lane comes from laneOf. Cards are sorted by their top y in the scene, with ties
    // broken by title.
    QList<QPair<qreal, QString>> placed;
    for (QQuickItem *item : visibleItems(h.window()->contentItem())) {
        const QString title = item->property("title").toString();
        if (item->property("isCard").toBool() && laneOf(h, title) == lane)
            placed.append({item->mapToScene({}).y(), title});
    }
    std::sort(placed.begin(), placed.end());
    QStringList out;
    for (const auto &entry : placed)
        out << entry.second;
    return out;
}

// The comments GitHub has on "Fix login", by text.
QStringList commentsOnGitHub(fakegithub::Data &data)
{
    // Reads only the comments on "Fix login", the card the comment test opens.
    QStringList bodies;
    for (const auto &comment : fixLogin(data).comments)
        bodies << comment.body;
    return bodies;
}

// The queue's Changes by kind name, oldest first.
QStringList queued(UiHarness &h)
{
    // Uses changeKindName, so the tests compare against names such as "comment" and
    // "deleteComment".
    QStringList kinds;
    for (const Change &change : h.ui()->queue()->getOps())
        kinds << changeKindName(change.kind);
    return kinds;
}

bool postComment(UiHarness &h, const QString &text)
{
    QQuickItem *composer = h.item(QStringLiteral("commentComposer"));
    if (!composer)
        return false;
    // Focus is forced onto the composer so the typed keys land there. The wait until the view
    // model holds the full text keeps the click from going out before the typing has arrived.
    composer->forceActiveFocus();
    h.type(text);
    if (!QTest::qWaitFor([&] { return h.ui()->cardPanel()->commentThread()->commentText() == text; }, kWait))
        return false;
    return h.click(QStringLiteral("postComment"));
}

// Tabs to the card, found again after each key: a refetch of the board may make its delegate anew.
bool tabToCard(UiHarness &h, const QString &title)
{
    // The card is looked up again on every pass, so a delegate rebuilt by a refetch is still
    // found. The loop gives up after 120 Tab presses.
    for (int i = 0; i < 120; ++i) {
        QQuickItem *card = cardItem(h.window(), title);
        if (card && card->hasActiveFocus())
            return true;
        h.key(Qt::Key_Tab);
    }
    return false;
}

// Ctrl+Z from outside the composer (in a text field the keys are the field's own): the question
// comes first.
bool askUndo(UiHarness &h)
{
    // Focus goes to a card rather than the comment composer, so Ctrl+Z reaches the board's undo
    // and not the text field. It succeeds only once the dialog reports opened and the history says
    // it is waiting for an answer.
    if (!tabToCard(h, QStringLiteral("Write docs")))
        return false;
    undoKey(h);
    // Answered once the dialog is open, as a person would.
    return QTest::qWaitFor(
               [&h] {
                   QQuickItem *button = h.item(QStringLiteral("confirmButton"));
                   // The button existing is not enough: its parent dialog must report opened, so
                   // clicks land on a dialog that is fully up.
                   return button && button->parent()->property("opened").toBool();
               },
               kWait) &&
           h.ui()->board()->undo()->confirming();
}

bool undoComment(UiHarness &h, bool confirm)
{
    // confirm clicks confirmButton, which reads "Delete" in the comment test; otherwise
    // cancelButton, which reads "Keep".
    if (!askUndo(h) || !h.click(confirm ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton")))
        return false;
    // The answer closes the dialog.
    return QTest::qWaitFor([&h] { return !h.item(QStringLiteral("confirmButton")); }, kWait);
}

} // namespace

class BoardUndoUiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Turns accessibility on for the whole run; pressNamed needs the accessible interfaces of Qt
    // Quick controls.
    void initTestCase() { QAccessible::setActive(true); }

    // A move and a new card, taken back with Ctrl+Z and made again with Ctrl+Shift+Z, online
    // (GitHub follows each step) and offline (the queue does, and GitHub gets the end result).
    void undoesMovesAndNewCards_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void undoesMovesAndNewCards()
    {
        QFETCH(bool, online);
        UiHarness h;
        const World world = seed(h.github());
        QVERIFY(openBoard(h, world));
        // Going offline only after the board has loaded, so the starting state comes from the
        // server.
        if (!online)
            h.ui()->connectivity()->setSimulateOffline(true);
        const QString todo = world.options.at(0), doing = world.options.at(1);
        const auto onGitHub = [&](const QString &title) {
            return statusOf(h.github(), world.projectId, title);
        };

        // M, Right and Return move the focused card one lane to the right by keyboard, as the
        // notice checked next confirms.
        QVERIFY(tabTo(h, cardItem(h.window(), QStringLiteral("Fix login"))));
        h.key(Qt::Key_M);
        h.key(Qt::Key_Right);
        h.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(notice(h), QStringLiteral("Moved to In Progress · Undo"), kWait);
        QTRY_COMPARE(laneOf(h, QStringLiteral("Fix login")), 1);
        if (online)
            QTRY_COMPARE_WITH_TIMEOUT(onGitHub(QStringLiteral("Fix login")), doing, kWait);
        h.shot(QStringLiteral("undo-notice"));

        undoKey(h);
        QTRY_COMPARE(notice(h), QStringLiteral("Undone: Moved to In Progress · Redo"));
        QTRY_COMPARE(laneOf(h, QStringLiteral("Fix login")), 0);
        if (online)
            QTRY_COMPARE_WITH_TIMEOUT(onGitHub(QStringLiteral("Fix login")), todo, kWait);
        else
            QTRY_VERIFY(h.ui()->queue()->getOps().isEmpty()); // the move and its undo cancel out

        redoKey(h);
        QTRY_COMPARE(notice(h), QStringLiteral("Moved to In Progress · Undo"));
        QTRY_COMPARE(laneOf(h, QStringLiteral("Fix login")), 1);
        if (online)
            QTRY_COMPARE_WITH_TIMEOUT(onGitHub(QStringLiteral("Fix login")), doing, kWait);
        // Online the redone move has already been sent; offline it waits as exactly one queued
        // Change.
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->queue()->getOps().size(), online ? 0 : 1, kWait);

        // A new card: undo deletes the draft, redo makes it again.
        QVERIFY(pressNamed(h, QStringLiteral("Add card to Todo")));
        // A focus item with a cursorPosition property is a text input, here the add-card field
        // opened by pressing the lane's button.
        QTRY_VERIFY(h.window()->activeFocusItem() &&
                    h.window()->activeFocusItem()->property("cursorPosition").isValid());
        h.type(QStringLiteral("Ship it"));
        h.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(notice(h), QStringLiteral("Added Ship it · Undo"), kWait);
        QTRY_VERIFY(cardItem(h.window(), QStringLiteral("Ship it")));
        if (online)
            QTRY_VERIFY_WITH_TIMEOUT(hasDraft(h.github(), world.projectId, QStringLiteral("Ship it")), kWait);
        h.key(Qt::Key_Escape); // leaves the add-card form
        // Ctrl+Z must not reach a text field, so the test waits until focus has left the form.
        QTRY_VERIFY(!h.window()->activeFocusItem() ||
                    !h.window()->activeFocusItem()->property("cursorPosition").isValid());
        undoKey(h);
        QTRY_VERIFY_WITH_TIMEOUT(!cardItem(h.window(), QStringLiteral("Ship it")), kWait);
        if (online)
            QTRY_VERIFY_WITH_TIMEOUT(!hasDraft(h.github(), world.projectId, QStringLiteral("Ship it")),
                                     kWait);
        redoKey(h);
        QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Ship it")), kWait);

        // While offline nothing has reached GitHub. Reconnecting must send the end result: the
        // draft exists and Fix login sits in the second option.
        if (!online) {
            QVERIFY(!hasDraft(h.github(), world.projectId, QStringLiteral("Ship it")));
            QCOMPARE(onGitHub(QStringLiteral("Fix login")), todo);
            h.ui()->connectivity()->setSimulateOffline(false);
        }
        QTRY_VERIFY_WITH_TIMEOUT(hasDraft(h.github(), world.projectId, QStringLiteral("Ship it")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(onGitHub(QStringLiteral("Fix login")), doing, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty(), kWait);
    }

    // The card panel's edits come back too: the title, a label, closing the issue.
    void undoesCardPanelEdits()
    {
        UiHarness h;
        const World world = seed(h.github());
        QVERIFY(openBoard(h, world));
        QVERIFY(tabTo(h, cardItem(h.window(), QStringLiteral("Fix login"))));
        // Return on a focused card opens the card panel; the panel's title confirms which card it
        // shows.
        h.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), QStringLiteral("Fix login"), kWait);

        QQuickItem *title = h.item(QStringLiteral("titleText"));
        QVERIFY(title);
        QVERIFY(tabTo(h, title));
        // Return on the title text turns it into an editable field; End puts the cursor after the
        // existing text so " now" is appended.
        h.key(Qt::Key_Return);
        QTRY_VERIFY(h.item(QStringLiteral("titleField")) &&
                    h.item(QStringLiteral("titleField"))->hasActiveFocus());
        QTest::keyClick(h.window(), Qt::Key_End);
        h.type(QStringLiteral(" now"));
        h.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(fixLogin(h.github()).title, QStringLiteral("Fix login now"), kWait);
        QTRY_COMPARE(notice(h), QStringLiteral("Title changed · Undo"));
        // After the edit is committed, focus goes back to the title text, so the next Ctrl+Z
        // reaches the undo shortcut and not the field.
        QTRY_VERIFY(h.item(QStringLiteral("titleText")) &&
                    h.item(QStringLiteral("titleText"))->hasActiveFocus());
        undoKey(h);
        QTRY_COMPARE_WITH_TIMEOUT(fixLogin(h.github()).title, QStringLiteral("Fix login"), kWait);

        QTRY_VERIFY(h.item(QStringLiteral("labelPill_bug")));
        QVERIFY(tabTo(h, h.item(QStringLiteral("labelPill_bug"))));
        // Space on the focused label pill removes the bug label from the issue.
        h.key(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(fixLogin(h.github()).labelIds.isEmpty(), kWait);
        QTRY_COMPARE(notice(h), QStringLiteral("Label bug removed · Undo"));
        undoKey(h);
        QTRY_COMPARE_WITH_TIMEOUT(fixLogin(h.github()).labelIds.size(), 1, kWait);
        redoKey(h);
        QTRY_VERIFY_WITH_TIMEOUT(fixLogin(h.github()).labelIds.isEmpty(), kWait);

        // toggleState closes the open issue; undo through the notice's button must open it again.
        QVERIFY(h.clickWhenShown(QStringLiteral("toggleState")));
        QTRY_COMPARE_WITH_TIMEOUT(fixLogin(h.github()).state, QStringLiteral("CLOSED"), kWait);
        QTRY_COMPARE(notice(h), QStringLiteral("Closed · Undo"));
        // The notice's own button, from the keyboard.
        QQuickItem *action = h.item(QStringLiteral("undoNoticeAction"));
        QVERIFY(action);
        QVERIFY(tabTo(h, action));
        h.key(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(fixLogin(h.github()).state, QStringLiteral("OPEN"), kWait);
    }

    // A card put elsewhere in its lane, or into another lane between its cards, goes back to its
    // place with Ctrl+Z (its lane and its place in one step) and there again with Ctrl+Shift+Z.
    void undoesPlaces_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("across");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("lane");
        QTest::addColumn<QStringList>("shown");  // the card's lane after the move
        QTest::addColumn<QStringList>("github"); // the board's order on GitHub after the move
        const QString fix = QStringLiteral("Fix login"), docs = QStringLiteral("Write docs"),
                      ship = QStringLiteral("Ship release"), review = QStringLiteral("Review PR");
        for (const bool online : {true, false}) {
            const QByteArray mode = online ? "online" : "offline";
            // Within the lane, Fix login moves one place down in the first lane: Write docs, Fix
            // login, Ship release. Into another lane, Ship release goes right to the top of the
            // second lane, and on GitHub it moves to the head of the whole list: Ship release, Fix
            // login, Write docs, Review PR.
            QTest::newRow("within the lane, " + mode)
                << online << false << fix << QStringLiteral("Moved within the lane") << 0
                << QStringList{docs, fix, ship} << QStringList{docs, fix, ship, review};
            QTest::newRow("into another lane, " + mode)
                << online << true << ship << QStringLiteral("Moved to In Progress") << 1
                << QStringList{ship, review} << QStringList{ship, fix, docs, review};
        }
    }
    void undoesPlaces()
    {
        QFETCH(bool, online);
        QFETCH(bool, across);
        QFETCH(QString, card);
        QFETCH(QString, notice);
        QFETCH(int, lane);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, github);
        UiHarness h;
        const World world = seedOrder(h.github());
        QVERIFY(openBoard(h, world));
        const QStringList todoBefore{QStringLiteral("Fix login"), QStringLiteral("Write docs"),
                                     QStringLiteral("Ship release")};
        // Captured before any move, so both the undo and the offline check can compare against the
        // untouched order.
        const QStringList orderBefore = orderOnGitHub(h.github(), world.projectId);
        QTRY_COMPARE(shownLane(h, 0), todoBefore);
        if (!online)
            h.ui()->connectivity()->setSimulateOffline(true);

        QVERIFY(tabTo(h, cardItem(h.window(), card)));
        h.key(Qt::Key_M);
        h.key(across ? Qt::Key_Right : Qt::Key_Down);
        h.key(Qt::Key_Return);
        // The leading :: picks the helper, because the fetched QString named notice hides it
        // inside this function.
        QTRY_COMPARE_WITH_TIMEOUT(::notice(h), notice + QStringLiteral(" · Undo"), kWait);
        QTRY_COMPARE(shownLane(h, lane), shown);
        if (online)
            QTRY_COMPARE_WITH_TIMEOUT(orderOnGitHub(h.github(), world.projectId), github, kWait);

        undoKey(h);
        QTRY_COMPARE(::notice(h), QStringLiteral("Undone: ") + notice + QStringLiteral(" · Redo"));
        QTRY_COMPARE_WITH_TIMEOUT(shownLane(h, 0), todoBefore, kWait);
        if (online) {
            QTRY_COMPARE_WITH_TIMEOUT(orderOnGitHub(h.github(), world.projectId), orderBefore, kWait);
            // Both the place in the list and the Status must come back, because undo restores lane
            // and place in one step.
            QTRY_COMPARE_WITH_TIMEOUT(statusOf(h.github(), world.projectId, card), world.options.at(0),
                                      kWait);
        } else {
            QTRY_VERIFY(h.ui()->queue()->getOps().isEmpty()); // the place and its undo cancel out
        }

        redoKey(h);
        QTRY_COMPARE(::notice(h), notice + QStringLiteral(" · Undo"));
        QTRY_COMPARE_WITH_TIMEOUT(shownLane(h, lane), shown, kWait);
        if (!online) {
            // Offline, neither the move, the undo nor the redo has changed GitHub's order yet.
            QCOMPARE(orderOnGitHub(h.github(), world.projectId), orderBefore);
            h.ui()->connectivity()->setSimulateOffline(false);
        }
        QTRY_COMPARE_WITH_TIMEOUT(orderOnGitHub(h.github(), world.projectId), github, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(h.github(), world.projectId, card), world.options.at(lane), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty(), kWait);
        QTRY_COMPARE(shownLane(h, lane), shown);
    }

    // Someone put a card between it and the card it now follows: its place is not forced back.
    void undoOfAPlaceChangedOnGitHubIsAConflict()
    {
        UiHarness h;
        const World world = seedOrder(h.github());
        QVERIFY(openBoard(h, world));
        QVERIFY(tabTo(h, cardItem(h.window(), QStringLiteral("Fix login"))));
        h.key(Qt::Key_M);
        h.key(Qt::Key_Down);
        h.key(Qt::Key_Return);
        const QStringList placed{QStringLiteral("Write docs"), QStringLiteral("Fix login"),
                                 QStringLiteral("Ship release"), QStringLiteral("Review PR")};
        // After the move down, GitHub has Write docs, Fix login, Ship release, Review PR.
        QTRY_COMPARE_WITH_TIMEOUT(orderOnGitHub(h.github(), world.projectId), placed, kWait);
        QTRY_COMPARE(::notice(h), QStringLiteral("Moved within the lane · Undo"));

        // Done directly in the fake data, as another user would: the order becomes Write docs,
        // Ship release, Fix login, Review PR, with Ship release now between Write docs and the
        // card that followed it.
        placeOnGitHub(h.github(), world.projectId, QStringLiteral("Ship release"),
                      QStringLiteral("Write docs"));
        const QStringList theirs = orderOnGitHub(h.github(), world.projectId);
        undoKey(h);
        // The undo shows up as one problem in the review strip. The first queued Change is the
        // Position change, held in the Conflict state rather than sent.
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->board()->reviewStrip()->problemCount(), 1, kWait);
        QCOMPARE(h.ui()->queue()->getOps().constFirst().kind, ChangeKind::Position);
        QCOMPARE(h.ui()->queue()->getOps().constFirst().state, ChangeState::Conflict);
        // A short pause gives any wrongly sent write time to arrive before GitHub's order is
        // checked as unchanged.
        QTest::qWait(300);
        QCOMPARE(orderOnGitHub(h.github(), world.projectId), theirs);
    }

    // GitHub moved the card on in between: the undo is not forced but stops as a conflict.
    void undoOfACardChangedOnGitHubIsAConflict()
    {
        UiHarness h;
        const World world = seed(h.github());
        QVERIFY(openBoard(h, world));
        QVERIFY(tabTo(h, cardItem(h.window(), QStringLiteral("Fix login"))));
        h.key(Qt::Key_M);
        h.key(Qt::Key_Right);
        h.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(h.github(), world.projectId, QStringLiteral("Fix login")),
                                  world.options.at(1), kWait);
        QTRY_COMPARE(notice(h), QStringLiteral("Moved to In Progress · Undo"));

        // Moves the card to the third option behind the app's back, so GitHub no longer shows the
        // state the undo expects.
        setStatusOnGitHub(h.github(), world.projectId, QStringLiteral("Fix login"), world.options.at(2));
        undoKey(h);
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->board()->reviewStrip()->problemCount(), 1, kWait);
        QCOMPARE(h.ui()->queue()->getOps().constFirst().state, ChangeState::Conflict);
        QTest::qWait(300);
        // GitHub keeps the third option: the conflicting undo was never written.
        QCOMPARE(statusOf(h.github(), world.projectId, QStringLiteral("Fix login")), world.options.at(2));
    }

    // A posted comment taken back: asked first ("Keep" leaves it), then deleted on GitHub through
    // the queue, or simply dropped from the queue while it has not gone out; redo posts it again.
    // Online, offline, and undone after the connection dropped.
    void undoesAPostedComment_data()
    {
        QTest::addColumn<bool>("postOnline");
        QTest::addColumn<bool>("undoOnline");
        // The rows cover posting and undoing online, doing both offline, and posting online then
        // undoing after the connection dropped.
        QTest::newRow("online") << true << true;
        QTest::newRow("offline") << false << false;
        QTest::newRow("posted, then offline") << true << false;
    }
    void undoesAPostedComment()
    {
        QFETCH(bool, postOnline);
        QFETCH(bool, undoOnline);
        UiHarness h;
        const World world = seed(h.github());
        QVERIFY(openBoard(h, world));
        // setSimulateOffline takes the opposite flag, so setOnline(true) means connected.
        const auto setOnline = [&h](bool online) { h.ui()->connectivity()->setSimulateOffline(!online); };
        setOnline(postOnline);
        QVERIFY(tabTo(h, cardItem(h.window(), QStringLiteral("Fix login"))));
        h.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), QStringLiteral("Fix login"), kWait);
        const QString text = QStringLiteral("Works on my machine");
        QVERIFY(postComment(h, text));
        QTRY_COMPARE_WITH_TIMEOUT(notice(h), QStringLiteral("Comment posted · Undo"), kWait);
        if (postOnline)
            QTRY_COMPARE_WITH_TIMEOUT(commentsOnGitHub(h.github()), QStringList{text}, kWait);
        else
            QCOMPARE(queued(h), QStringList{QStringLiteral("comment")});
        // Set before the undo, so the last row undoes a comment that is already on GitHub while
        // offline.
        setOnline(undoOnline);

        // "Keep": nothing changes, and the comment can still be taken back.
        QVERIFY(askUndo(h));
        // The confirm dialog offers "Delete" and "Keep", the texts a person sees.
        QCOMPARE(h.item(QStringLiteral("confirmButton"))->property("text").toString(),
                 QStringLiteral("Delete"));
        QCOMPARE(h.item(QStringLiteral("cancelButton"))->property("text").toString(), QStringLiteral("Keep"));
        h.shot(QStringLiteral("undo-comment-confirm"));
        QVERIFY(h.click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!h.item(QStringLiteral("confirmButton")));
        QVERIFY(!h.ui()->board()->undo()->confirming());
        QVERIFY(h.ui()->board()->undo()->canUndo());
        // After "Keep", the pause lets any stray request arrive. GitHub and the queue must look
        // exactly as before the question.
        QTest::qWait(300);
        QCOMPARE(commentsOnGitHub(h.github()), postOnline ? QStringList{text} : QStringList{});
        QCOMPARE(queued(h).size(), postOnline ? 0 : 1);

        // "Delete".
        QVERIFY(undoComment(h, true));
        QTRY_COMPARE(notice(h), QStringLiteral("Undone: Comment posted · Redo"));
        // Three paths: a comment that never left the queue is simply removed; one already on
        // GitHub, undone while offline, queues a deleteComment; online, the delete is sent right
        // away.
        if (!postOnline) {
            QTRY_VERIFY(queued(h).isEmpty()); // never left the queue: simply gone from it
        } else if (!undoOnline) {
            QCOMPARE(queued(h), QStringList{QStringLiteral("deleteComment")});
            QCOMPARE(commentsOnGitHub(h.github()), QStringList{text});
            // Taken back: the panel no longer shows it while GitHub waits to hear of it.
            QTRY_COMPARE(h.ui()->cardPanel()->commentThread()->comments().size(), 0);
            setOnline(true);
        }
        // Whatever the path, GitHub ends with no comment, the queue ends empty and the panel shows
        // none.
        QTRY_VERIFY_WITH_TIMEOUT(commentsOnGitHub(h.github()).isEmpty(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(queued(h).isEmpty(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->commentThread()->comments().size(), 0, kWait);

        // Redo posts it again; the next undo finds the new comment by its text.
        setOnline(true);
        // Focus on a card again, so Ctrl+Shift+Z reaches the board's redo and not the comment
        // composer.
        QVERIFY(tabToCard(h, QStringLiteral("Write docs")));
        redoKey(h);
        QTRY_COMPARE(notice(h), QStringLiteral("Comment posted · Undo"));
        QTRY_COMPARE_WITH_TIMEOUT(commentsOnGitHub(h.github()), QStringList{text}, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->commentThread()->comments().size(), 1, kWait);
        QVERIFY(undoComment(h, true));
        QTRY_VERIFY_WITH_TIMEOUT(commentsOnGitHub(h.github()).isEmpty(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(queued(h).isEmpty(), kWait);
    }
};

// QTEST_MAIN supplies main() for the test class; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(BoardUndoUiTest)
#include "board_undo_ui_test.moc"
