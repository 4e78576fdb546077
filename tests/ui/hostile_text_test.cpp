// GitHub's text is data: a board whose titles, label, lane and board names are markup, run through
// the whole program against the fake GitHub. Every place that shows them (board, tooltips, card
// panel, review strip, stats, sidebar) must draw them as the characters they are.
#include "hostile_data.h"
#include "ui_harness.h"

#include "changes/change.h"
#include "changes/change_queue.h"
#include "changes/replay.h"
#include "ui/card_panel/card_panel_view_model.h"
#include "ui/shell/interface_setup.h"

#include <QQuickItem>
#include <QtTest>

using namespace quorvel;
namespace hostile = fakegithub::hostile;

namespace {

constexpr int kWait = 20000;

QList<QQuickItem *> visibleItems(QQuickWindow *window)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> todo{window->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeLast();
        if (!item->isVisible() || item->opacity() <= 0)
            continue;
        out.append(item);
        todo.append(item->childItems());
    }
    return out;
}

// The texts of the fixture as GitHub holds them. A text item that is not plain text may still
// show one if it escaped it first (the review rows do): then the raw form is not in its text.
QStringList rawTexts(const QString &pictureBase)
{
    return {hostile::kTitle, hostile::kShortTitle, hostile::kLabel, hostile::kLabelDescription,
            hostile::kLane,  hostile::kBoard,      hostile::kBody,  hostile::pictureTitle(pictureBase)};
}

// Every visible text item (tooltips and other popups included) that would draw GitHub's text as
// markup: its format is not plain text and its text holds a fixture text unescaped.
QStringList markupDrawn(QQuickWindow *window, const QStringList &raw)
{
    QStringList found;
    for (QQuickItem *item : visibleItems(window)) {
        const QVariant format = item->property("textFormat");
        if (!format.isValid() || format.toInt() == 0) // Text.PlainText, TextEdit.PlainText
            continue;
        const QString text = item->property("text").toString();
        for (const QString &r : raw) {
            if (text.contains(r))
                found << QStringLiteral("%1 (format %2): %3")
                             .arg(QString::fromLatin1(item->metaObject()->className()))
                             .arg(format.toInt())
                             .arg(text);
        }
    }
    return found;
}

QQuickItem *textItem(QQuickWindow *window, const QString &text)
{
    for (QQuickItem *item : visibleItems(window))
        if (item->inherits("QQuickText") && item->property("text").toString() == text)
            return item;
    return nullptr;
}

bool inPopup(QQuickItem *item)
{
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (p->inherits("QQuickOverlay"))
            return true;
    return false;
}

// Whether a tooltip (or any popup) shows exactly `text`.
bool popupShows(QQuickWindow *window, const QString &text)
{
    for (QQuickItem *item : visibleItems(window))
        if (item->inherits("QQuickText") && item->property("text").toString() == text && inPopup(item))
            return true;
    return false;
}

QQuickItem *cardItem(QQuickWindow *window, const QString &title)
{
    for (QQuickItem *item : visibleItems(window))
        if (item->property("isCard").toBool() && item->property("title").toString() == title)
            return item;
    return nullptr;
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void hover(QQuickWindow *window, QQuickItem *item)
{
    // Two steps: the first enters the window, the second moves within the item.
    QTest::mouseMove(window, centreOf(item) + QPoint(2, 0));
    QTest::mouseMove(window, centreOf(item));
}

} // namespace

class HostileTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void githubTextIsDrawnAsText();
};

void HostileTextTest::githubTextIsDrawnAsText()
{
    UiHarness h;
    const QString base = h.server().baseUrl().toString(QUrl::StripTrailingSlash);
    fakegithub::Project &project = hostile::addBoard(h.github(), base);
    const QString projectId = project.id;
    const QString titledItem = project.items.constFirst().id;
    const QString laneOption = fakegithub::Data::statusField(project)->options.constFirst().id;
    const QStringList raw = rawTexts(base);
    h.tokens().token = QStringLiteral("ghp_hostile_names");
    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    QVERIFY(h.clickWhenShown(QStringLiteral("board_") + projectId));
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), hostile::kTitle), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), hostile::pictureTitle(base)), kWait);
    h.shot(QStringLiteral("hostile-board"));

    // The board, its header, lane and sidebar: the texts read exactly as GitHub holds them.
    QVERIFY2(markupDrawn(h.window(), raw).isEmpty(), qPrintable(markupDrawn(h.window(), raw).join(u'\n')));
    QVERIFY(h.shows(hostile::kTitle));
    QVERIFY(h.shows(hostile::kLane));
    QVERIFY(h.shows(hostile::kLabel));
    // Drawn as a heading, "<h1>Wide</h1>" would make its card taller than an ordinary one.
    QQuickItem *shortCard = cardItem(h.window(), hostile::kShortTitle);
    QQuickItem *ordinaryCard = cardItem(h.window(), hostile::kOrdinaryTitle);
    QVERIFY(shortCard && ordinaryCard);
    QCOMPARE(shortCard->height(), ordinaryCard->height());

    // Tooltips: the lane's name and the card's label (named by its name: cards carry no description).
    QQuickItem *laneName = textItem(h.window(), hostile::kLane);
    QVERIFY(laneName);
    hover(h.window(), laneName);
    QTRY_VERIFY_WITH_TIMEOUT(popupShows(h.window(), hostile::kLane), kWait);
    QVERIFY2(markupDrawn(h.window(), raw).isEmpty(), qPrintable(markupDrawn(h.window(), raw).join(u'\n')));
    QQuickItem *label = textItem(h.window(), hostile::kLabel);
    QVERIFY(label);
    hover(h.window(), label);
    QTRY_VERIFY_WITH_TIMEOUT(popupShows(h.window(), hostile::kLabel), kWait);
    QVERIFY2(markupDrawn(h.window(), raw).isEmpty(), qPrintable(markupDrawn(h.window(), raw).join(u'\n')));

    // The card panel: title, body, labels, status.
    QTest::mouseClick(h.window(), Qt::LeftButton, {}, centreOf(cardItem(h.window(), hostile::kTitle)));
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), hostile::kTitle, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.shows(hostile::kBody), kWait);
    h.shot(QStringLiteral("hostile-panel"));
    QVERIFY2(markupDrawn(h.window(), raw).isEmpty(), qPrintable(markupDrawn(h.window(), raw).join(u'\n')));
    QVERIFY(h.click(QStringLiteral("closePanel")));
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->cardPanel()->title().isEmpty(), kWait);

    // The review strip: a move of the titled card into the lane that stopped as a conflict.
    Change move;
    move.id = QStringLiteral("hostile-move");
    move.createdAt = QDateTime::currentMSecsSinceEpoch();
    move.kind = ChangeKind::Move;
    move.state = ChangeState::Conflict;
    move.projectId = projectId;
    move.itemId = titledItem;
    move.cardTitle = hostile::kTitle;
    move.fieldId = fakegithub::Data::statusField(project)->id;
    move.toOptionId = laneOption;
    move.toOptionName = hostile::kLane;
    move.message = moveConflictMessage(hostile::kLane, hostile::kLane);
    h.ui()->queue()->enqueue(move);
    QVERIFY(h.clickWhenShown(QStringLiteral("reviewToggle")));
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("syncProblemsStrip")), kWait);
    h.shot(QStringLiteral("hostile-review"));
    QVERIFY2(markupDrawn(h.window(), raw).isEmpty(), qPrintable(markupDrawn(h.window(), raw).join(u'\n')));

    // The stats of the board: its top labels and the cards it counts.
    QVERIFY(h.click(QStringLiteral("viewStatsButton")));
    QTRY_VERIFY_WITH_TIMEOUT(h.shows(hostile::kLabel), kWait);
    h.shot(QStringLiteral("hostile-stats"));
    QVERIFY2(markupDrawn(h.window(), raw).isEmpty(), qPrintable(markupDrawn(h.window(), raw).join(u'\n')));

    // A title naming a picture never fetches it.
    for (const fakegithub::RecordedRequest &request : h.server().requests())
        QVERIFY2(!request.path.contains(hostile::kPicturePath), qPrintable(request.path));
}

QTEST_MAIN(HostileTextTest)
#include "hostile_text_test.moc"
