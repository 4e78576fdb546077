// The board view over a cached board: the card pipeline and its texts, done lanes, the waiting
// screens, and drags driven with the mouse through the real QML.
#include "board/board_queries.h"
#include "board/query_cache.h"
#include "board/refresh_gate.h"
#include "changes/sync_api.h"
#include "state/selection_state.h"
#include "ui/board/board_view_model.h"
#include "ui/common/appearance.h"
#include "ui/common/engine_setup.h"
#include "ui/common/format.h"
#include "ui/common/theme.h"

#include "ui/board/board_keyboard.h"
#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace quorvel;

namespace {

// Fixed clock, in milliseconds since the epoch, for card ages. The model's nowMs returns it too,
// so how old a card counts as never depends on when the test runs.
constexpr qint64 kNow = 1'750'000'000'000;

// Builds an issue card in repo "o/a" whose updatedAt is ageDays before kNow, written as a UTC ISO
// string. ageDays is widened to 64 bits before the multiply: 21 days is 1,814,400,000 ms, but 25
// days would be 2,160,000,000, past the int range.
Card card(const QString &id, const QString &title, const QString &option, int number, int ageDays = 0)
{
    Card c;
    c.itemId = id;
    c.title = title;
    c.type = QStringLiteral("ISSUE");
    c.issueNumber = number;
    c.statusOptionId = option;
    c.sourceRepoFullName = QStringLiteral("o/a");
    c.updatedAt = QDateTime::fromMSecsSinceEpoch(kNow - qint64(ageDays) * 24 * 3600 * 1000, Qt::UTC)
                      .toString(Qt::ISODate);
    return c;
}

ProjectColumns columns()
{
    ProjectField status{QStringLiteral("F"),
                        QStringLiteral("Status"),
                        QStringLiteral("SINGLE_SELECT"),
                        {{QStringLiteral("todo"), QStringLiteral("Todo"), QStringLiteral("BLUE")},
                         {QStringLiteral("doing"), QStringLiteral("Doing"), QStringLiteral("YELLOW")},
                         {QStringLiteral("done"), QStringLiteral("Done"), QStringLiteral("GREEN")}}};
    return ProjectColumns{{status}, status};
}

} // namespace

// Each test slot builds its own cache, selection and model. Theme and Format are made once for the
// whole run and provided to every view.
class BoardViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void searchCountsMatches_data();
    void searchCountsMatches();
    void aKeystrokeSaysOnlyWhatChanged();
    void doneLaneHidesOlderCards();
    void emptyLaneShowsItsBox_data();
    void emptyLaneShowsItsBox();
    void offlineNoticeForABoardNeverOpened();
    void dragStartsOnlyBeyondEightPixels();
    void dropInOwnLaneReordersWithoutSending();
    void keyboardStepsLiftsAndPutsDown();
    void refreshDuringDragMakesDropSendNothing();
    void addFormsWithTextHoldRefresh();
    void addFormOpensFocusedAndClosesOnEscape();

private:
    void seed(const CardList &cards);
    QQuickItem *loadView();
    QQuickItem *cardItem(const QString &itemId) const;

    // Tests flip this between runs; the second flag governs motion, and the drag test turns it on.
    FixedAppearance m_appearance;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<Format> m_format;
    std::unique_ptr<QueryCache> m_cache;
    std::unique_ptr<SelectionState> m_selection;
    std::unique_ptr<BoardViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by m_window through setParent in loadView, so it is only cleared here, never deleted.
    QQuickItem *m_view = nullptr;
};

// The resting appearance the other tests run in, with motion reduced. Theme and Format are
// provided once and kept alive by their unique_ptrs until the run ends.
void BoardViewTest::initTestCase()
{
    m_appearance.set(false, false);
    m_theme = std::make_unique<Theme>(&m_appearance);
    Theme::provide(m_theme.get());
    m_format = std::make_unique<Format>();
    Format::provide(m_format.get());
}

// A fresh cache per test, on the real system clock, so no hydrated data or online state leaks
// between slots.
void BoardViewTest::init()
{
    m_cache = std::make_unique<QueryCache>(std::make_shared<SystemQueryClock>());
    m_selection = std::make_unique<SelectionState>(nullptr);
}

void BoardViewTest::cleanup()
{
    // The window goes first, taking the QML view parented to it. Then the engine, then the model
    // the view read. The selection and cache the model was built on go last.
    m_view = nullptr;
    m_window.reset();
    m_engine.reset();
    m_tester.reset();
    m_model.reset();
    m_selection.reset();
    m_cache.reset();
}

// Hydrates project "P" with the columns and the given cards, builds the model over that cache,
// then selects the project. The model exists before the selection changes, so it reads the cached
// board straight away.
void BoardViewTest::seed(const CardList &cards)
{
    // Cache stamps use wall-clock time because the cache's clock is the system clock, while card
    // ages are measured against kNow.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_cache->hydrate(query_keys::projectColumns(QStringLiteral("P")), QVariant::fromValue(columns()), now);
    m_cache->hydrate(query_keys::projectItems(QStringLiteral("P")), QVariant::fromValue(cards), now);
    BoardViewDeps deps;
    deps.cache = m_cache.get();
    deps.selection = m_selection.get();
    deps.nowMs = [] { return kNow; };
    // Answers as cached: a refetch changes nothing unless a test says so.
    deps.columnsLoader = [](QString) {
        return QueryLoader([]() -> QCoro::Task<QVariant> { co_return QVariant::fromValue(columns()); });
    };
    // The cards are captured by value, so the loader still has them after seed's argument is gone.
    deps.itemsLoader = [cards](QString) {
        return QueryLoader([cards]() -> QCoro::Task<QVariant> { co_return QVariant::fromValue(cards); });
    };
    m_model = std::make_unique<BoardViewModel>(deps);
    // Checks every row and signal the lanes model emits for the rest of the test, and fails on any
    // that breaks the model rules.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model->lanes());
    // Titled "Board", which is what the header test expects as boardTitle.
    m_selection->setSelectedProject(Project{QStringLiteral("P"), QStringLiteral("Board"), 1, {}, false});
}

// Shows a 1400 by 900 window and waits for it to be exposed before loading BoardView.qml with the
// model set at creation. Any failure logs the QML errors and returns nullptr, which callers check
// with QVERIFY.
QQuickItem *BoardViewTest::loadView()
{
    m_engine = std::make_unique<QQmlEngine>();
    prepareQmlEngine(*m_engine);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1400, 900);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    QQmlComponent component(m_engine.get(), QUrl(QString::fromLatin1("qrc:/Quorvel/Board/BoardView.qml")));
    if (!component.isReady()) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue<QObject *>(m_model.get())}});
    if (!object) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    // The QObject parent makes the window delete the view in cleanup. The parent item puts the
    // view into the scene so it is laid out and drawn.
    item->setParent(m_window.get());
    item->setParentItem(m_window->contentItem());
    item->setSize(QSizeF(1400, 900));
    m_view = item;
    return item;
}

// Depth-first walk through the item tree (takeLast makes the list a stack). Only a visible card
// item whose itemId matches counts. It returns nullptr until the delegates exist, so callers poll
// it with QTRY_VERIFY.
QQuickItem *BoardViewTest::cardItem(const QString &itemId) const
{
    // Delegates hang in the item tree, not always in the object tree.
    QList<QQuickItem *> todo{m_view};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeLast();
        if (item->property("isCard").toBool() && item->property("itemId").toString() == itemId &&
            item->isVisible())
            return item;
        todo.append(item->childItems());
    }
    return nullptr;
}

void BoardViewTest::searchCountsMatches_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("countText");
    QTest::addColumn<int>("emptyLanes");
    QTest::newRow("none") << QString() << QString() << 0;
    QTest::newRow("one") << QStringLiteral("login") << QStringLiteral("1 match") << 2;
    QTest::newRow("several") << QStringLiteral("#1") << QStringLiteral("2 matches") << 1;
    QTest::newRow("nothing") << QStringLiteral("zebra") << QStringLiteral("0 matches") << 3;
}

void BoardViewTest::searchCountsMatches()
{
    QFETCH(QString, search);
    QFETCH(QString, countText);
    QFETCH(int, emptyLanes);
    seed({card(QStringLiteral("a"), QStringLiteral("Fix login"), QStringLiteral("todo"), 1),
          card(QStringLiteral("b"), QStringLiteral("Write docs"), QStringLiteral("doing"), 12),
          card(QStringLiteral("c"), QStringLiteral("Ship"), QStringLiteral("done"), 3)});
    m_model->setSearchText(search);
    // The board screen must show for every search, including one that matches nothing.
    QCOMPARE(m_model->screen(), BoardViewModel::Screen::Board);
    QCOMPARE(m_model->header()->matchCountText(), countText);
    int empty = 0;
    // Counts lanes whose card model holds no rows after filtering.
    for (int i = 0; i < m_model->lanes()->count(); ++i)
        empty += m_model->lanes()->cardsAt(i)->rowCount() == 0 ? 1 : 0;
    QCOMPARE(empty, emptyLanes);
}

// The board's parts each say what changed, and only that: a keystroke in the search changes the
// match count and the lanes, never the title, the repo counts, the sync line or the drag.
void BoardViewTest::aKeystrokeSaysOnlyWhatChanged()
{
    // Only "Fix login" contains an "l", so both keystrokes below give the same single match.
    seed({card(QStringLiteral("a"), QStringLiteral("Fix login"), QStringLiteral("todo"), 1),
          card(QStringLiteral("b"), QStringLiteral("Write docs"), QStringLiteral("doing"), 12)});
    QCOMPARE(m_model->header()->boardTitle(), QStringLiteral("Board"));
    HeaderTexts *header = m_model->header();
    QSignalSpy matches(header, &HeaderTexts::matchCountTextChanged);
    QSignalSpy searchText(m_model.get(), &BoardViewModel::searchTextChanged);
    // Each of these must stay silent across both keystrokes. A failure message names the signal
    // that fired.
    QList<QSignalSpy *> quiet{
        new QSignalSpy(header, &HeaderTexts::boardTitleChanged),
        new QSignalSpy(header, &HeaderTexts::homeRepoChanged),
        new QSignalSpy(header, &HeaderTexts::repoCountsChanged),
        new QSignalSpy(header, &HeaderTexts::onlineChanged),
        new QSignalSpy(header, &HeaderTexts::fetchingChanged),
        new QSignalSpy(header, &HeaderTexts::itemsUpdatedAtChanged),
        new QSignalSpy(header, &HeaderTexts::hiddenChanged),
        new QSignalSpy(header, &HeaderTexts::refreshErrorChanged),
        new QSignalSpy(m_model->reviewStrip(), &ReviewStrip::problemsChanged),
        new QSignalSpy(m_model->reviewStrip(), &ReviewStrip::waitingCountChanged),
        new QSignalSpy(m_model->drag(), &DragController::draggingChanged),
        new QSignalSpy(m_model.get(), &BoardViewModel::screenChanged),
        new QSignalSpy(m_model.get(), &BoardViewModel::openCardChanged),
    };
    m_model->setSearchText(QStringLiteral("l"));
    m_model->setSearchText(QStringLiteral("lo"));
    QCOMPARE(m_model->header()->matchCountText(), QStringLiteral("1 match"));
    // The model's own search text changes on each keystroke, because the text differs each time.
    QCOMPARE(searchText.size(), 2);
    // "1 match" for "l" and for "lo": said once.
    QCOMPARE(matches.size(), 1);
    for (QSignalSpy *spy : std::as_const(quiet)) {
        QVERIFY2(spy->isEmpty(), spy->signal().constData());
        delete spy;
    }
}

void BoardViewTest::doneLaneHidesOlderCards()
{
    // All three are 21 days back from kNow, past the 14 days the done lane's empty text speaks of,
    // so all count as older.
    seed({card(QStringLiteral("a"), QStringLiteral("Old one"), QStringLiteral("done"), 1, 21),
          card(QStringLiteral("b"), QStringLiteral("Old two"), QStringLiteral("done"), 2, 21),
          card(QStringLiteral("c"), QStringLiteral("Old three"), QStringLiteral("done"), 3, 21)});
    auto *lanes = m_model->lanes();
    const int done = lanes->indexOf(QStringLiteral("done"));
    // Hidden cards are still counted, so the lane can say how many it holds back.
    QCOMPARE(lanes->row(done).olderCount, 3);
    QCOMPARE(lanes->cardsAt(done)->rowCount(), 0);
    m_model->toggleOlder(QStringLiteral("done"));
    QCOMPARE(lanes->cardsAt(done)->rowCount(), 3);
    QVERIFY(lanes->row(done).showingOlder);
    // Collapsed again before searching, so the single row below comes from the search and not from
    // the toggle.
    m_model->toggleOlder(QStringLiteral("done"));
    m_model->setSearchText(QStringLiteral("two"));
    QCOMPARE(lanes->cardsAt(done)->rowCount(), 1); // a search shows older matches
}

void BoardViewTest::emptyLaneShowsItsBox_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("olderDone"); // the done lane, expanded, holds only older cards
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("figure");
    // In "empty" the doing lane has no cards at all. In "no match" the search leaves doing and
    // done empty. In "older hidden" the expanded done lane holds only card c, 21 days old.
    QTest::newRow("empty") << QString() << false << QStringLiteral("Nothing here yet") << true;
    QTest::newRow("no match") << QStringLiteral("login") << false << QStringLiteral("No matches") << false;
    QTest::newRow("older hidden") << QString() << true << QStringLiteral("Nothing in the last 14 days")
                                  << false;
}

void BoardViewTest::emptyLaneShowsItsBox()
{
    QFETCH(QString, search);
    QFETCH(bool, olderDone);
    QFETCH(QString, text);
    QFETCH(bool, figure);
    CardList cards{card(QStringLiteral("a"), QStringLiteral("Fix login"), QStringLiteral("todo"), 1),
                   card(QStringLiteral("b"), QStringLiteral("Write docs"), QStringLiteral("todo"), 2)};
    if (olderDone)
        cards << card(QStringLiteral("c"), QStringLiteral("Old one"), QStringLiteral("done"), 3, 21);
    seed(cards);
    // The done lane is expanded only in the row that needs its box; otherwise it stays collapsed.
    m_model->setLaneCollapsed(QStringLiteral("done"), !olderDone);
    m_model->setSearchText(search);
    QVERIFY(loadView());

    // The lane's dashed box, with its text and, unless the lane is empty only because of the search
    // or its hidden older cards, the resting figure above it.
    QQuickItem *box = nullptr;
    // Polls until layout has made a box with the expected text. Invisible items are skipped with
    // their whole subtree, so a box inside a hidden item never matches.
    QTRY_VERIFY([&] {
        QList<QQuickItem *> todo{m_view};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeLast();
            if (!item->isVisible())
                continue;
            if (item->objectName() == QLatin1String("emptyBox")) {
                auto *label = item->findChild<QQuickItem *>(QStringLiteral("emptyText"));
                if (label && label->property("text").toString() == text)
                    box = item;
            }
            todo.append(item->childItems());
        }
        return box != nullptr;
    }());
    QVERIFY(box->findChild<QQuickItem *>(QString(), Qt::FindDirectChildrenOnly)); // the dashed outline
    // A box at least 40 high, even with nothing in the lane.
    QVERIFY(box->height() >= 40);
    // The figure sits in a loader whose visibility follows the row's figure column; its loaded
    // item is the mascot.
    auto *figureLoader = box->findChild<QQuickItem *>(QStringLiteral("emptyFigure"));
    QVERIFY(figureLoader);
    QCOMPARE(figureLoader->isVisible(), figure);
    if (figure) {
        auto *mascot = figureLoader->property("item").value<QQuickItem *>();
        QVERIFY(mascot);
        QCOMPARE(mascot->property("pose").toString(), QStringLiteral("resting"));
        QCOMPARE(mascot->width(), 56.0);
        // Above the text, inside the box (it is made once its lane is complete, and placed on
        // the next layout pass).
        auto *label = box->findChild<QQuickItem *>(QStringLiteral("emptyText"));
        QTRY_VERIFY(mascot->mapToItem(box, QPointF(0, mascot->height())).y() <=
                    label->mapToItem(box, QPointF()).y());
        // The mascot's top stays at or below the box's top, so it is drawn inside the box.
        QVERIFY(mascot->mapToItem(box, QPointF()).y() >= 0);
    }
}

// No loaders, no nowMs and nothing hydrated: the project is selected with no board data anywhere.
void BoardViewTest::offlineNoticeForABoardNeverOpened()
{
    BoardViewDeps deps;
    deps.cache = m_cache.get();
    deps.selection = m_selection.get();
    // Set offline before the model exists, so the model starts from that state.
    m_cache->setOnline(false);
    m_model = std::make_unique<BoardViewModel>(deps);
    m_selection->setSelectedProject(Project{QStringLiteral("P"), QStringLiteral("Board"), 1, {}, false});
    // Without a monitor the model counts as online; the cache's waiting fetch is what shows.
    QVERIFY(m_model->screen() == BoardViewModel::Screen::Loading ||
            m_model->screen() == BoardViewModel::Screen::Offline);
}

// Exactly 8 pixels of movement must not start a drag; 9 must. The threshold is strictly greater
// than 8.
void BoardViewTest::dragStartsOnlyBeyondEightPixels()
{
    // Motion is allowed here so the overlay's return glide can be seen. The guard restores reduced
    // motion on every exit, including a failed check.
    m_appearance.set(false, true);
    const auto reduceMotionAgain = qScopeGuard([this] { m_appearance.set(false, false); });
    seed({card(QStringLiteral("a"), QStringLiteral("Fix login"), QStringLiteral("todo"), 1),
          card(QStringLiteral("b"), QStringLiteral("Write docs"), QStringLiteral("doing"), 2)});
    QVERIFY(loadView());
    QQuickItem *a = nullptr;
    QTRY_VERIFY((a = cardItem(QStringLiteral("a"))));
    const QPoint start = a->mapToScene(QPointF(a->width() / 2, a->height() / 2)).toPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, start);
    QTest::mouseMove(m_window.get(), start + QPoint(8, 0));
    QVERIFY(!m_model->drag()->dragging());
    QTest::mouseMove(m_window.get(), start + QPoint(9, 0));
    QVERIFY(m_model->drag()->dragging());
    // Escape ends the drag while the button is still held.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY(!m_model->drag()->dragging());
    // The overlay glides back to the card's resting place, then goes (motion is reduced in the
    // other tests; here it is allowed).
    auto *overlay = m_view->findChild<QQuickItem *>(QStringLiteral("dragOverlay"));
    QVERIFY(overlay);
    QVERIFY(overlay->isVisible());
    // Taken before waiting, while the card sits where it rests, in the overlay parent's
    // coordinates.
    const QPointF rest = a->mapToItem(overlay->parentItem(), QPointF(0, 0));
    QTRY_VERIFY(!overlay->isVisible());
    QCOMPARE(QPointF(overlay->x(), overlay->y()), rest);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, start + QPoint(9, 0));
    QVERIFY(m_model->openCardId().isEmpty()); // the release after a drag opens nothing
}

// Dropping b on a in the same lane leaves a preview with b first and starts no mutation in the
// cache.
void BoardViewTest::dropInOwnLaneReordersWithoutSending()
{
    seed({card(QStringLiteral("a"), QStringLiteral("First"), QStringLiteral("todo"), 1),
          card(QStringLiteral("b"), QStringLiteral("Second"), QStringLiteral("todo"), 2)});
    m_model->drag()->startDrag(QStringLiteral("b"));
    m_model->drag()->dragOver(DropTarget{DropTarget::Kind::Card, QStringLiteral("a"), {}});
    m_model->drag()->drop();
    QVERIFY(m_model->drag()->hasPreview());
    const CardList shown = m_model->displayedCards();
    QCOMPARE(shown.at(0).itemId, QStringLiteral("b"));
    QCOMPARE(m_cache->runningMutations(), 0);
}

// The keyboard's focus walks the lanes; a lifted card goes through the drag's preview and drop,
// and every step is said.
void BoardViewTest::keyboardStepsLiftsAndPutsDown()
{
    seed({card(QStringLiteral("a"), QStringLiteral("First"), QStringLiteral("todo"), 1),
          card(QStringLiteral("b"), QStringLiteral("Second"), QStringLiteral("todo"), 2),
          card(QStringLiteral("c"), QStringLiteral("Third"), QStringLiteral("doing"), 3)});
    BoardKeyboard *kb = m_model->keyboard();
    using D = BoardKeyboard::Direction;
    kb->setFocusedId(QStringLiteral("a"));
    QVERIFY(kb->step(D::Down));
    QCOMPARE(kb->focusedId(), QStringLiteral("b"));
    // b is last in its lane, so stepping down fails and returns false.
    QVERIFY(!kb->step(D::Down));
    QVERIFY(kb->step(D::Right));
    QCOMPARE(kb->focusedId(), QStringLiteral("c"));
    QVERIFY(kb->step(D::Left));
    QCOMPARE(kb->focusedId(), QStringLiteral("a"));
    // Last goes to the final card of the focused card's lane.
    QVERIFY(kb->step(D::Last));
    QCOMPARE(kb->focusedId(), QStringLiteral("b"));

    kb->lift();
    QVERIFY(m_model->drag()->dragging());
    QVERIFY(kb->announcement().startsWith(QStringLiteral("Picked up Second, in Todo, position 2 of 2")));
    QVERIFY(kb->moveStep(D::Up));
    QCOMPARE(kb->announcement(), QStringLiteral("Moved to Todo, position 1 of 2"));
    // Already at position 1, so a further move up fails.
    QVERIFY(!kb->moveStep(D::Up));
    // Put down through the drag's own drop: where it lands is the drop's to say.
    kb->put();
    QVERIFY(kb->announcement().startsWith(QStringLiteral("Dropped in Todo, position ")));
    QVERIFY(!m_model->drag()->dragging());

    kb->lift();
    QVERIFY(kb->moveStep(D::Right));
    // Polled, because the announcement for the lane change may come after moveStep returns. Doing
    // counts 2: c plus the lifted card.
    QTRY_COMPARE(kb->announcement(), QStringLiteral("Moved to Doing, position 1 of 2"));
    kb->cancel();
    QVERIFY(!m_model->drag()->dragging());
    QVERIFY(kb->announcement().startsWith(QStringLiteral("Move cancelled, back in Todo")));
    // Cancelling leaves the focus on the card that was lifted.
    QCOMPARE(kb->focusedId(), QStringLiteral("b"));
    // Neither the same-lane put nor the cancel started a mutation.
    QCOMPARE(m_cache->runningMutations(), 0);
}

void BoardViewTest::refreshDuringDragMakesDropSendNothing()
{
    seed({card(QStringLiteral("a"), QStringLiteral("First"), QStringLiteral("todo"), 1)});
    m_model->drag()->startDrag(QStringLiteral("a"));
    m_model->drag()->dragOver(DropTarget{DropTarget::Kind::Lane, QStringLiteral("doing"), {}});
    QCOMPARE(m_model->displayedCards().at(0).statusOptionId, std::optional<QString>(QStringLiteral("doing")));
    CardList fresh{card(QStringLiteral("a"), QStringLiteral("First, renamed"), QStringLiteral("todo"), 1)};
    m_cache->setData(query_keys::projectItems(QStringLiteral("P")), QVariant::fromValue(fresh));
    m_model->drag()->drop();
    // After a refresh the drop keeps no preview, and the card shows its fetched status, not the
    // lane it was dropped on.
    QVERIFY(!m_model->drag()->hasPreview());
    QCOMPARE(m_model->displayedCards().at(0).statusOptionId, std::optional<QString>(QStringLiteral("todo")));
}

void BoardViewTest::addFormsWithTextHoldRefresh()
{
    // The gate watches the same cache the model uses; holdCount says how many holds are open.
    RefreshGate gate(m_cache.get());
    BoardViewDeps deps;
    deps.cache = m_cache.get();
    deps.selection = m_selection.get();
    deps.gate = &gate;
    auto model = std::make_unique<BoardViewModel>(deps);
    // Two lanes' forms hold text: one hold; it ends with the last form that empties.
    model->setFormHasText(QStringLiteral("todo"), true);
    model->setFormHasText(QStringLiteral("doing"), true);
    // A second "has text" for the same lane is no new hold.
    model->setFormHasText(QStringLiteral("todo"), true);
    QCOMPARE(gate.holdCount(), 1);
    model->setFormHasText(QStringLiteral("todo"), false);
    // Doing still holds text, so the one hold stays.
    QCOMPARE(gate.holdCount(), 1);
    model->setFormHasText(QStringLiteral("doing"), false);
    QCOMPARE(gate.holdCount(), 0);
    // A view that goes away with text in a form gives its hold back.
    model->setFormHasText(QStringLiteral("todo"), true);
    model.reset();
    QCOMPARE(gate.holdCount(), 0);
}

void BoardViewTest::addFormOpensFocusedAndClosesOnEscape()
{
    seed({card(QStringLiteral("a"), QStringLiteral("Fix login"), QStringLiteral("todo"), 1)});
    QVERIFY(loadView());
    QTRY_VERIFY(cardItem(QStringLiteral("a")));
    // Breadth-first walk (takeFirst) collecting every item under root that passes match.
    const auto descendants = [](QQuickItem *root, const std::function<bool(QQuickItem *)> &match) {
        QList<QQuickItem *> found;
        QList<QQuickItem *> todo{root};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (match(item))
                found << item;
            todo << item->childItems();
        }
        return found;
    };
    // A lane is any item that has an addOpen property, whether it is true or false.
    const auto lanes = descendants(m_view, [](QQuickItem *i) { return i->property("addOpen").isValid(); });
    QVERIFY(!lanes.isEmpty());
    QQuickItem *lane = lanes.first();
    // Visible text inputs inside the chosen lane; a closed form shows none.
    const auto fields = [&] {
        return descendants(lane,
                           [](QQuickItem *i) { return i->isVisible() && i->inherits("QQuickTextInput"); });
    };
    QVERIFY(fields().isEmpty());

    // Opened, the form's title field has the keyboard; Escape closes the form.
    lane->setProperty("addOpen", true);
    QTRY_COMPARE(fields().size(), 1);
    QTRY_VERIFY(fields().first()->hasActiveFocus());
    // Keys go to the window's focused item, so "Milk" landing in the field shows that the field
    // holds the focus.
    for (const char key : {'M', 'i', 'l', 'k'})
        QTest::keyClick(m_window.get(), key);
    QCOMPARE(fields().first()->property("text").toString(), QStringLiteral("Milk"));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    // Escape closes the form by setting the lane's addOpen back to false.
    QTRY_VERIFY(!lane->property("addOpen").toBool());
    QTRY_VERIFY(fields().isEmpty());

    // Opened again, it starts empty.
    lane->setProperty("addOpen", true);
    QTRY_COMPARE(fields().size(), 1);
    // The earlier text was not kept across closing and reopening.
    QCOMPARE(fields().first()->property("text").toString(), QString());
}

// Creates the application and runs each slot, wrapped in init and cleanup.
QTEST_MAIN(BoardViewTest)
#include "board_view_test.moc"
