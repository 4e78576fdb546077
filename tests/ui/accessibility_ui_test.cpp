// Every main screen as a screen reader and a keyboard reach it: the real program in an offscreen
// window against the fake GitHub, read and pressed through Qt's accessibility interface (the one
// AT-SPI hands to screen readers) and driven with Tab, Enter, Space and the arrow keys.
#include "ui_harness.h"

#include "changes/change.h"
#include "changes/change_queue.h"
#include "state/selection_state.h"
#include "ui/board/board_view_model.h"
#include "ui/card_panel/card_panel_view_model.h"
#include "ui/common/platform.h"
#include "ui/onboarding/onboarding_model.h"
#include "ui/shell/interface_setup.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtTest>

using namespace quorvel;

namespace {

constexpr int kWait = 20000;

// What the fake GitHub holds: a board on octocat/website with one card from another repository,
// a labelled and commented issue, and a draft.
struct World {
    QString projectId;
    QString bugLabelId;
};

World seed(fakegithub::Data &data)
{
    data.addRepo(data.viewer.login, QStringLiteral("website"));
    data.addRepo(data.viewer.login, QStringLiteral("api"));
    // Looked up once both exist: adding a repository moves the others.
    fakegithub::Repo &repo = *data.repoByFullName(QStringLiteral("octocat/website"));
    fakegithub::Repo &other = *data.repoByFullName(QStringLiteral("octocat/api"));
    const fakegithub::Label bug = data.addLabel(repo, QStringLiteral("bug"), QStringLiteral("d73a4a"));
    data.addLabel(repo, QStringLiteral("docs"), QStringLiteral("0075ca"));
    auto &project = data.addProject(QStringLiteral("Roadmap"));
    project.repositories = {repo.fullName()};
    const QString todo = fakegithub::Data::statusField(project)->options.at(0).id;
    fakegithub::Issue &fix = data.addIssue(repo, QStringLiteral("Fix login"));
    fix.labelIds = {bug.nodeId};
    fix.assignees = {data.viewer};
    fakegithub::Comment comment;
    comment.id = data.newId();
    comment.body = QStringLiteral("Seen on Safari too.");
    comment.user = data.viewer;
    comment.createdAt = comment.updatedAt = fakegithub::timestamp();
    fix.comments = {comment};
    data.addIssueItem(project, fix, todo);
    data.addIssueItem(project, data.addIssue(repo, QStringLiteral("Write docs")), todo);
    data.addIssueItem(project, data.addIssue(other, QStringLiteral("Rate limits")), todo);
    data.addDraftItem(project, QStringLiteral("Plan the launch"), {}, todo);
    return {project.id, bug.nodeId};
}

const fakegithub::Issue &fixLogin(fakegithub::Data &data)
{
    return data.repoByFullName(QStringLiteral("octocat/website"))->issues.at(0);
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
    for (QQuickItem *item : visibleItems(window->contentItem())) {
        if (item->property("isCard").toBool() && item->property("title").toString() == title)
            return item;
    }
    return nullptr;
}

// The visible accessible objects under `iface`, depth first.
void collect(QAccessibleInterface *iface, QList<QAccessibleInterface *> &out, int depth = 0)
{
    if (!iface || depth > 80 || iface->state().invisible)
        return;
    out.append(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out, depth + 1);
}

QList<QAccessibleInterface *> accessibleTree(QQuickWindow *window)
{
    QList<QAccessibleInterface *> out;
    collect(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

// QObject keeps to itself whether a signal has receivers; Qt's accessibility asks the same question
// before it hands a Press to an item's `Accessible.onPressAction`.
struct Receivers : QObject {
    static int of(const QObject *object, const char *signal)
    {
        return static_cast<const Receivers *>(object)->receivers(signal);
    }
};

// Whether a Press through the accessibility interface reaches the control: Qt's Quick items hand it
// to a connected `Accessible.onPressAction`, else to the item's own accessiblePressAction(); with
// neither it is dropped without a word.
bool answersPress(QObject *object)
{
    if (!object)
        return false;
    if (object->metaObject()->indexOfMethod("accessiblePressAction()") != -1)
        return true;
    for (QObject *child : object->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return Receivers::of(child, SIGNAL(pressAction())) > 0;
    }
    return false;
}

QString describe(QAccessibleInterface *iface)
{
    const QObject *object = iface->object();
    return QStringLiteral("%1 \"%2\" (%3 %4)")
        .arg(QString::number(iface->role(), 16), iface->text(QAccessible::Name),
             object ? QString::fromLatin1(object->metaObject()->className()) : QString(),
             object ? object->objectName() : QString());
}

// Push buttons, radio buttons and check boxes that drop a Press; fields and buttons without a name.
QStringList faults(QQuickWindow *window)
{
    QStringList found;
    for (QAccessibleInterface *iface : accessibleTree(window)) {
        const QAccessible::Role role = iface->role();
        const bool pressable = role == QAccessible::Button || role == QAccessible::RadioButton ||
                               role == QAccessible::CheckBox || role == QAccessible::Link;
        const bool field = role == QAccessible::EditableText || role == QAccessible::ComboBox;
        // Qt blanks the name of every password field; such a field says what it is in its
        // description instead.
        const bool named = !iface->text(QAccessible::Name).trimmed().isEmpty() ||
                           (iface->state().passwordEdit && !iface->text(QAccessible::Description).isEmpty());
        if ((pressable || field) && !named)
            found << QStringLiteral("no name: ") + describe(iface);
        if (!pressable || iface->state().disabled)
            continue;
        QAccessibleActionInterface *actions = iface->actionInterface();
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            found << QStringLiteral("offers no Press: ") + describe(iface);
        else if (!answersPress(iface->object()))
            found << QStringLiteral("ignores Press: ") + describe(iface);
    }
    return found;
}

QAccessibleInterface *accessibleOf(QObject *object)
{
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

void press(QObject *object)
{
    QAccessibleInterface *iface = accessibleOf(object);
    QVERIFY(iface && iface->actionInterface());
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Tabs until `target` has keyboard focus; false when a whole round of the window never reaches it.
bool tabTo(UiHarness &h, QQuickItem *target, int limit = 120)
{
    for (int i = 0; i < limit; ++i) {
        if (target->hasActiveFocus())
            return true;
        h.key(Qt::Key_Tab);
    }
    return target->hasActiveFocus();
}

// Whether the focused item draws a focus ring a sighted keyboard user can see.
bool showsFocusRing(QQuickItem *item)
{
    if (item->property("showFocusRing").toBool() || item->property("visualFocus").toBool())
        return true;
    for (QQuickItem *child : visibleItems(item)) {
        if (child->objectName() == QLatin1String("focusRing") && child->opacity() > 0)
            return true;
    }
    return false;
}

bool openBoard(UiHarness &h, const World &world)
{
    h.tokens().token = QStringLiteral("ghp_accessible_token");
    if (!h.start())
        return false;
    if (!h.clickWhenShown(QStringLiteral("board_") + world.projectId))
        return false;
    return QTest::qWaitFor([&h] { return cardItem(h.window(), QStringLiteral("Fix login")) != nullptr; },
                           kWait);
}

bool openFixLogin(UiHarness &h)
{
    QQuickItem *card = cardItem(h.window(), QStringLiteral("Fix login"));
    if (!card)
        return false;
    QTest::mouseClick(h.window(), Qt::LeftButton, {},
                      card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
    return QTest::qWaitFor(
        [&h] {
            return h.ui()->cardPanel()->title() == QLatin1String("Fix login") &&
                   h.ui()->cardPanel()->commentThread()->comments().size() == 1;
        },
        kWait);
}

Change failedMove(const QString &projectId, const QString &itemId)
{
    Change change;
    change.id = QStringLiteral("change-failed");
    change.createdAt = 1700000000000;
    change.state = ChangeState::Failed;
    change.kind = ChangeKind::Move;
    change.projectId = projectId;
    change.itemId = itemId;
    change.cardTitle = QStringLiteral("Write docs");
    change.fieldId = QStringLiteral("F");
    change.toOptionId = QStringLiteral("O");
    change.toOptionName = QStringLiteral("Done");
    change.message = QStringLiteral("GitHub refused the change (403).");
    return change;
}

} // namespace

class AccessibilityUiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QAccessible::setActive(true); }

    void everyScreenAnswersPressAndNamesItsFields_data();
    void everyScreenAnswersPressAndNamesItsFields();
    void pressPicksABoardAndOpensACard();
    void repoScopeIsARadioGroup();
    void panelActionsAreReachableByKeyboard();
};

void AccessibilityUiTest::everyScreenAnswersPressAndNamesItsFields_data()
{
    QTest::addColumn<QString>("screen");
    for (const char *screen : {"welcome", "make", "paste", "board list", "board", "board on a phone",
                               "card panel", "review", "stats", "settings", "support"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

void AccessibilityUiTest::everyScreenAnswersPressAndNamesItsFields()
{
    QFETCH(QString, screen);
    UiHarness h;
    const World world = seed(h.github());
    h.tokens().syncSupported = true;
    const bool onboarding = screen == QLatin1String("welcome") || screen == QLatin1String("make") ||
                            screen == QLatin1String("paste") || screen == QLatin1String("board list");
    if (onboarding) {
        QVERIFY(h.start());
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("tryDemoButton")), kWait);
        if (screen == QLatin1String("make")) {
            QVERIFY(h.click(QStringLiteral("getStartedButton")));
            QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("openGitHubButton")), kWait);
        } else if (screen != QLatin1String("welcome")) {
            QVERIFY(h.click(QStringLiteral("haveTokenButton")));
            QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("tokenField")), kWait);
            h.item(QStringLiteral("tokenField"))->forceActiveFocus();
            h.type(QStringLiteral("ghp_accessible"));
            h.key(Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("continueButton")), kWait);
            if (screen == QLatin1String("board list")) {
                QVERIFY(h.click(QStringLiteral("continueButton")));
                QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("boardChoice_") + world.projectId), kWait);
            }
        }
    } else {
        QVERIFY(openBoard(h, world));
        if (screen == QLatin1String("card panel")) {
            QVERIFY(openFixLogin(h));
            // With the label picker open and a comment being edited: every field of the panel.
            QVERIFY(h.click(QStringLiteral("editLabels")));
            QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("labelFilter")), kWait);
            QVERIFY(h.click(QStringLiteral("editComment")));
            QTRY_VERIFY_WITH_TIMEOUT(h.ui()->cardPanel()->commentThread()->editingCommentId() != 0, kWait);
        } else if (screen == QLatin1String("review")) {
            QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->loaded(), kWait);
            QQuickItem *docs = cardItem(h.window(), QStringLiteral("Write docs"));
            QVERIFY(docs);
            h.ui()->queue()->enqueue(failedMove(world.projectId, docs->property("itemId").toString()));
            QVERIFY(h.clickWhenShown(QStringLiteral("reviewToggle")));
            QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Hide")), kWait);
        } else if (screen == QLatin1String("board on a phone")) {
            // One lane at a time, with the pills that name the lanes.
            h.ui()->platform()->setInfo(PlatformInfo{OsFamily::Android, false});
            h.window()->resize(400, 800);
            QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("columnPill")), kWait);
        } else if (screen == QLatin1String("stats")) {
            QVERIFY(h.click(QStringLiteral("viewStatsButton")));
            QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Roadmap — Stats")), kWait);
        } else if (screen == QLatin1String("settings")) {
            QVERIFY(h.clickWhenShown(QStringLiteral("severalDevicesButton")));
            QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("openTokensButton")), kWait);
        } else if (screen == QLatin1String("support")) {
            QVERIFY(h.clickWhenShown(QStringLiteral("supportQuorvelButton")));
            QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Support Quorvel")), kWait);
        }
    }
    // Let slide-ins and loaders settle, as the tree is read once.
    QTest::qWait(300);
    const QStringList found = faults(h.window());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void AccessibilityUiTest::pressPicksABoardAndOpensACard()
{
    UiHarness h;
    const World world = seed(h.github());
    h.tokens().syncSupported = true;
    QVERIFY(h.start());
    // A check box's Press ticks it and tells its owner, as a click does.
    QVERIFY(h.clickWhenShown(QStringLiteral("getStartedButton")));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("publicOnlyBox")), kWait);
    press(h.item(QStringLiteral("publicOnlyBox")));
    QTRY_VERIFY(h.ui()->onboarding()->publicOnly());
    QVERIFY(h.click(QStringLiteral("madeOneButton")));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("tokenField")), kWait);
    h.item(QStringLiteral("tokenField"))->forceActiveFocus();
    // The token field: a password field that says it is the token (Qt keeps its name blank).
    QAccessibleInterface *tokenField = accessibleOf(h.item(QStringLiteral("tokenField")));
    QVERIFY(tokenField->state().passwordEdit);
    QCOMPARE(tokenField->text(QAccessible::Description), QStringLiteral("Token"));
    h.type(QStringLiteral("ghp_accessible"));
    h.key(Qt::Key_Return);
    QVERIFY(h.clickWhenShown(QStringLiteral("continueButton")));

    // The onboarding's board list: Press picks the board as a click does.
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("boardChoice_") + world.projectId), kWait);
    press(h.item(QStringLiteral("boardChoice_") + world.projectId));
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->selection()->selectedProjectId(), world.projectId, kWait);

    // A card on the board: Press opens it; its "Open on GitHub" opens the browser and no card.
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Write docs")), kWait);
    QQuickItem *link = cardItem(h.window(), QStringLiteral("Write docs"))
                           ->findChild<QQuickItem *>(QStringLiteral("cardLink"));
    QVERIFY(link);
    press(link);
    QTRY_COMPARE_WITH_TIMEOUT(h.openedLinks().size(), 1, kWait);
    QVERIFY(h.openedLinks().constFirst().startsWith(QStringLiteral("https://github.com/")));
    QVERIFY(h.ui()->cardPanel()->title().isEmpty());
    press(cardItem(h.window(), QStringLiteral("Fix login")));
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), QStringLiteral("Fix login"), kWait);

    // In the panel: the title's Press starts editing it; a label pill's Press removes the label.
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("titleText")), kWait);
    press(h.item(QStringLiteral("titleText")));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("titleField")), kWait);
    h.key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("labelPill_bug")), kWait);
    press(h.item(QStringLiteral("labelPill_bug")));
    QTRY_VERIFY_WITH_TIMEOUT(fixLogin(h.github()).labelIds.isEmpty(), kWait);

    // The token sync switch: Press turns sync off through the keychain, not only on screen.
    QVERIFY(h.item(QStringLiteral("tokenSyncSwitch")));
    press(h.item(QStringLiteral("tokenSyncSwitch")));
    QTRY_VERIFY_WITH_TIMEOUT(!h.tokens().syncEnabled, kWait);
}

void AccessibilityUiTest::repoScopeIsARadioGroup()
{
    UiHarness h;
    const World world = seed(h.github());
    QVERIFY(openBoard(h, world));
    QQuickItem *thisRepo = h.item(QStringLiteral("scopeThisRepo"));
    QQuickItem *allRepos = h.item(QStringLiteral("scopeAllRepos"));
    QVERIFY(thisRepo && allRepos);
    QAccessibleInterface *group = accessibleOf(thisRepo)->parent();
    QVERIFY(group);
    QCOMPARE(group->role(), QAccessible::Grouping);
    QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Items shown (selected repo website)"));
    const auto checkedOnes = [&] {
        QStringList out;
        for (QQuickItem *option : {thisRepo, allRepos}) {
            QAccessibleInterface *iface = accessibleOf(option);
            if (iface->role() != QAccessible::RadioButton || !iface->state().checkable)
                out << QStringLiteral("not a radio button: ") + iface->text(QAccessible::Name);
            else if (iface->state().checked)
                out << iface->text(QAccessible::Name);
        }
        return out.join(QLatin1Char('|'));
    };
    QCOMPARE(checkedOnes(), QStringLiteral("This repo 3"));

    // Only the chosen option stands in the Tab order; the arrows, Home and End choose, and focus
    // goes with the choice.
    QVERIFY(tabTo(h, thisRepo));
    QVERIFY(showsFocusRing(thisRepo));
    h.shot(QStringLiteral("focus-repo-scope"));
    h.key(Qt::Key_Tab);
    QVERIFY(!allRepos->hasActiveFocus());
    QVERIFY(tabTo(h, thisRepo));
    struct Step {
        Qt::Key key;
        bool all;
    };
    for (const Step &step : {Step{Qt::Key_Right, true}, Step{Qt::Key_Left, false}, Step{Qt::Key_Down, true},
                             Step{Qt::Key_Up, false}, Step{Qt::Key_End, true}, Step{Qt::Key_End, true},
                             Step{Qt::Key_Home, false}}) {
        h.key(step.key);
        QTRY_COMPARE(h.ui()->selection()->showAllRepos(), step.all);
        QQuickItem *chosen = step.all ? allRepos : thisRepo;
        QTRY_VERIFY(chosen->hasActiveFocus());
        QVERIFY(showsFocusRing(chosen));
        QCOMPARE(checkedOnes(), step.all ? QStringLiteral("All repos 4") : QStringLiteral("This repo 3"));
    }
    // A screen reader's Press chooses too.
    press(allRepos);
    QTRY_VERIFY(h.ui()->selection()->showAllRepos());
    QVERIFY(cardItem(h.window(), QStringLiteral("Rate limits")));
}

void AccessibilityUiTest::panelActionsAreReachableByKeyboard()
{
    UiHarness h;
    const World world = seed(h.github());
    QVERIFY(openBoard(h, world));

    // The card's "Open on GitHub" takes focus with a ring, and Enter opens the browser only.
    QQuickItem *card = cardItem(h.window(), QStringLiteral("Fix login"));
    QQuickItem *link = card->findChild<QQuickItem *>(QStringLiteral("cardLink"));
    QVERIFY(link);
    QVERIFY(tabTo(h, link));
    QVERIFY(showsFocusRing(link));
    h.shot(QStringLiteral("focus-card-link"));
    h.key(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(h.openedLinks().size(), 1, kWait);
    QVERIFY(h.ui()->cardPanel()->title().isEmpty());
    QVERIFY(tabTo(h, card));
    h.key(Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), QStringLiteral("Fix login"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->commentThread()->comments().size(), 1, kWait);

    // The title: Tab reaches it with a ring, Enter edits, Enter saves, and focus comes back to it.
    QQuickItem *title = h.item(QStringLiteral("titleText"));
    QVERIFY(title);
    QVERIFY(tabTo(h, title));
    QVERIFY(showsFocusRing(title));
    h.shot(QStringLiteral("focus-title"));
    h.key(Qt::Key_Return);
    QTRY_VERIFY(h.item(QStringLiteral("titleField")) &&
                h.item(QStringLiteral("titleField"))->hasActiveFocus());
    QTest::keyClick(h.window(), Qt::Key_End);
    h.type(QStringLiteral(" now"));
    h.key(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), QStringLiteral("Fix login now"), kWait);
    QTRY_VERIFY(h.item(QStringLiteral("titleText")) && h.item(QStringLiteral("titleText"))->hasActiveFocus());

    // A label pill: Tab reaches it with a ring, Space removes the label.
    QQuickItem *pill = h.item(QStringLiteral("labelPill_bug"));
    QVERIFY(pill);
    QVERIFY(tabTo(h, pill));
    QVERIFY(showsFocusRing(pill));
    h.shot(QStringLiteral("focus-label-pill"));
    h.key(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("labelPill_bug")), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(fixLogin(h.github()).labelIds.isEmpty(), kWait);

    // The description: Tab reaches it with a ring, Enter edits, and Tab leaves the box and saves it
    // (a typed tab would keep the user in the box for good).
    QQuickItem *body = h.item(QStringLiteral("bodyText"));
    QVERIFY(body);
    QVERIFY(tabTo(h, body));
    QVERIFY(showsFocusRing(body));
    h.shot(QStringLiteral("focus-description"));
    h.key(Qt::Key_Return);
    QTRY_VERIFY(h.item(QStringLiteral("bodyField")) && h.item(QStringLiteral("bodyField"))->hasActiveFocus());
    h.type(QStringLiteral("Steps to reproduce"));
    h.key(Qt::Key_Tab);
    QTRY_VERIFY(!h.item(QStringLiteral("bodyField")));
    QTRY_COMPARE_WITH_TIMEOUT(fixLogin(h.github()).body, QStringLiteral("Steps to reproduce"), kWait);
}

QTEST_MAIN(AccessibilityUiTest)
#include "accessibility_ui_test.moc"
