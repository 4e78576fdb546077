/*
 * Helpers for end-to-end tests that drive the program's window as a user would, plus seeding and
 * reading back a small board on the fake GitHub. Finders walk the visible item tree and match
 * items on QML properties such as `isCard`, `title`, `laneId` and `objectName`; the action helpers
 * build on them with QTest mouse and key events, then wait up to `kWait` for the card panel's view
 * model to show the result. `seedRoadmap` must fill the fake before `openRoadmap` runs, because
 * `openRoadmap` waits for its "Fix login" card to appear.
 */
#pragma once

// Driving the whole program through its window as a user does: finding cards and lanes, dragging,
// opening a card, typing a comment; and a small board on the fake GitHub to do it on.

#include "ui/card_panel/card_panel_view_model.h"
#include "ui/shell/interface_setup.h"
#include "ui_harness.h"

#include <QQuickItem>
#include <QTest>

namespace quorvel::driving {

// Milliseconds; the upper bound for every wait in these helpers.
inline constexpr int kWait = 20000;

// Visible items of the window, depth first, overlays included.
inline QList<QQuickItem *> visibleItems(QQuickWindow *window)
{
    // A stack walk: children are pushed in order and popped from the end, so siblings are visited
    // last first.
    QList<QQuickItem *> out;
    QList<QQuickItem *> todo{window->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeLast();
        // An invisible item is skipped together with its whole subtree, since its children are
        // never pushed.
        if (!item->isVisible())
            continue;
        out.append(item);
        todo.append(item->childItems());
    }
    return out;
}

inline QQuickItem *cardItem(QQuickWindow *window, const QString &title)
{
    for (QQuickItem *item : visibleItems(window)) {
        // The first visible item that says it is a card, is not flagged `overlay` and has this
        // exact title wins.
        if (item->property("isCard").toBool() && !item->property("overlay").toBool() &&
            item->property("title").toString() == title)
            return item;
    }
    return nullptr;
}

inline QQuickItem *laneItem(QQuickWindow *window, const QString &laneId)
{
    for (QQuickItem *item : visibleItems(window)) {
        // Items with zero width are passed over even when they carry the lane id.
        if (item->property("laneId").toString() == laneId && item->width() > 0)
            return item;
    }
    return nullptr;
}

inline QPoint centreOf(QQuickItem *item)
{
    // Scene coordinates, which the QTest mouse calls on a window expect.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A press, a walk in small steps and a release, as a hand on a mouse does it.
inline void dragTo(QQuickWindow *window, QPoint from, QPoint to)
{
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // Twelve moves 10 ms apart; from (0,0) to (120,60) the first move lands at (10,5), the sixth
    // at (60,30) and the last at (120,60).
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(window, from + (to - from) * i / steps);
        QTest::qWait(10);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

inline void dragCardToLane(UiHarness &h, const QString &title, const QString &laneId)
{
    QQuickItem *card = cardItem(h.window(), title);
    QQuickItem *lane = laneItem(h.window(), laneId);
    QVERIFY2(card && lane, qPrintable(title + QStringLiteral(" → ") + laneId));
    // The drop point is the lane's horizontal centre, 160 px down, or 20 px above its bottom when
    // the lane is shorter: a lane 100 px high gives y 80.
    const QPoint target =
        lane->mapToScene(QPointF(lane->width() / 2, qMin(lane->height() - 20, 160.0))).toPoint();
    dragTo(h.window(), centreOf(card), target);
}

// Clicks the visible text `text` (a button's label, a link).
inline bool textShown(UiHarness &h, const QString &text)
{
    for (QQuickItem *item : visibleItems(h.window())) {
        // Only text and label items with the exact text count, and those with opacity 0 are left
        // out even though they are visible.
        if ((item->inherits("QQuickText") || item->inherits("QQuickLabel")) &&
            item->property("text").toString() == text && item->opacity() > 0)
            return true;
    }
    return false;
}

inline bool clickText(UiHarness &h, const QString &text)
{
    for (QQuickItem *item : visibleItems(h.window())) {
        // Unlike `textShown`, opacity is not checked; the first match is clicked, and true means
        // only that a click was sent.
        if ((item->inherits("QQuickText") || item->inherits("QQuickLabel")) &&
            item->property("text").toString() == text) {
            QTest::mouseClick(h.window(), Qt::LeftButton, {}, centreOf(item));
            return true;
        }
    }
    return false;
}

// Whether the card shows its sync chip, reading `chipText` when one is given.
inline bool chipShown(UiHarness &h, const QString &cardTitle, const QString &chipText)
{
    QQuickItem *card = cardItem(h.window(), cardTitle);
    if (!card)
        return false;
    QList<QQuickItem *> todo{card};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeLast();
        if (!item->isVisible())
            continue;
        // The search stops at the first visible chip: with no `chipText` any chip will do,
        // otherwise only the chip's direct children are compared, and a chip with another text
        // gives false.
        if (item->objectName() == QLatin1String("syncChip")) {
            if (chipText.isEmpty())
                return true;
            for (QQuickItem *child : item->childItems())
                if (child->property("text").toString() == chipText)
                    return true;
            return false;
        }
        todo.append(item->childItems());
    }
    return false;
}

inline void openCard(UiHarness &h, const QString &title)
{
    QQuickItem *card = cardItem(h.window(), title);
    QVERIFY2(card, qPrintable(title));
    QTest::mouseClick(h.window(), Qt::LeftButton, {}, centreOf(card));
    // Waits for the panel's model to carry the title before the title text item, so later steps
    // find the panel filled.
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), title, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("titleText")), kWait);
}

inline void renameOpenCard(UiHarness &h, const QString &title)
{
    QVERIFY(h.click(QStringLiteral("titleText")));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("titleField")) &&
                                 h.item(QStringLiteral("titleField"))->hasActiveFocus(),
                             kWait);
    // Ctrl+A selects the old title so the typed text replaces it; Return then commits it.
    QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
    h.type(title);
    h.key(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), title, kWait);
}

// Picks option `index` of the open card's Status select with the keyboard, as its popup offers them.
inline void chooseStatus(UiHarness &h, int index)
{
    QQuickItem *select = h.item(QStringLiteral("statusSelect"));
    QVERIFY(select);
    select->forceActiveFocus();
    const int current = select->property("currentIndex").toInt();
    // One arrow key per step from the current index: from 0 to 2 is two Down presses. No wait
    // follows.
    for (int i = current; i < index; ++i)
        h.key(Qt::Key_Down);
    for (int i = current; i > index; --i)
        h.key(Qt::Key_Up);
}

inline void postComment(UiHarness &h, const QString &text)
{
    QQuickItem *composer = h.item(QStringLiteral("commentComposer"));
    QVERIFY(composer);
    composer->forceActiveFocus();
    QTRY_VERIFY_WITH_TIMEOUT(composer->hasActiveFocus(), kWait);
    h.type(text);
    // Waits until the typed text has reached the thread model, so the post button is not clicked
    // before the text is there.
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->commentThread()->commentText(), text, kWait);
    QVERIFY(h.click(QStringLiteral("postComment")));
}

// Ids kept from seeding so tests can read the fake's data back.
struct Roadmap {
    QString projectId;
    QString fieldId;
    QStringList options; // Todo, In Progress, Done
    QString repo;
};

inline Roadmap seedRoadmap(fakegithub::Data &data)
{
    auto &repo = data.addRepo(data.viewer.login, QStringLiteral("website"));
    data.addLabel(repo, QStringLiteral("bug"), QStringLiteral("d73a4a"));
    auto &project = data.addProject(QStringLiteral("Roadmap"));
    project.repositories = {repo.fullName()};
    Roadmap roadmap;
    roadmap.projectId = project.id;
    roadmap.repo = repo.fullName();
    const fakegithub::Field *status = fakegithub::Data::statusField(project);
    roadmap.fieldId = status->id;
    for (const auto &option : status->options)
        roadmap.options << option.id;
    const QStringList titles{QStringLiteral("Fix login"), QStringLiteral("Write docs"),
                             QStringLiteral("Ship it")};
    for (const QString &title : titles) {
        const fakegithub::Issue &issue = data.addIssue(repo, title);
        // All three issues start in the first option.
        data.addIssueItem(project, issue, roadmap.options.at(0));
    }
    return roadmap;
}

inline fakegithub::Issue *issueTitled(fakegithub::Data &data, const QString &repo, int number)
{
    fakegithub::Repo *r = data.repoByFullName(repo);
    // Looks an issue up by its number within the repository, giving nullptr when none has it.
    for (auto &issue : r->issues)
        if (issue.number == number)
            return &issue;
    return nullptr;
}

inline QString statusOfIssue(fakegithub::Data &data, const Roadmap &roadmap, int number)
{
    fakegithub::Project *project = data.project(roadmap.projectId);
    const fakegithub::Issue *issue = issueTitled(data, roadmap.repo, number);
    for (const auto &item : project->items)
        if (item.contentId == issue->nodeId)
            return item.values.value(roadmap.fieldId).toString();
    return {};
}

inline int draftsTitled(fakegithub::Data &data, const Roadmap &roadmap, const QString &title)
{
    int count = 0;
    for (const auto &item : data.project(roadmap.projectId)->items)
        if (item.draft && item.draft->title == title)
            ++count;
    return count;
}

// Opens the roadmap from the sidebar, the token already in the keyring.
inline bool openRoadmap(UiHarness &h, const Roadmap &roadmap,
                        const QString &token = QStringLiteral("ghp_flakylinetoken0001"))
{
    // The token is set before `start()`; each later step returns false after at most `kWait`
    // instead of failing the test.
    h.tokens().token = token;
    if (!h.start())
        return false;
    if (!QTest::qWaitFor([&h] { return h.screen() == QLatin1String("main"); }, kWait))
        return false;
    if (!h.clickWhenShown(QStringLiteral("board_") + roadmap.projectId))
        return false;
    // "Fix login" is one of `seedRoadmap`'s titles, so its card showing means the board has
    // loaded.
    return QTest::qWaitFor([&h] { return cardItem(h.window(), QStringLiteral("Fix login")) != nullptr; },
                           kWait);
}

} // namespace quorvel::driving
