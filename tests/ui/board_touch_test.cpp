// The board on phones, tablets and open foldables, through the real QML on a forced touch
// platform: one lane at a time with its column navigation, the fold layout's fitted lanes, the
// lane the row returns to when the layout changes, and where the card panel floats. On the
// desktop none of it shows.
#include "board/board_queries.h"
#include "board/query_cache.h"
#include "changes/sync_api.h"
#include "state/selection_state.h"
#include "ui/board/board_view_model.h"
#include "ui/board/lane_layout.h"
#include "ui/board/lane_tracker.h"
#include "ui/common/appearance.h"
#include "ui/common/engine_setup.h"
#include "ui/common/format.h"
#include "ui/common/platform.h"
#include "ui/common/theme.h"

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace quorvel;

Q_DECLARE_METATYPE(PlatformInfo)
Q_DECLARE_METATYPE(QMarginsF)

namespace {

constexpr qint64 kNow = 1'750'000'000'000;
const PlatformInfo kAndroid{OsFamily::Android, false};
const PlatformInfo kIPhone{OsFamily::IOS, true};
const PlatformInfo kDesktop{OsFamily::Linux, false};

Card card(const QString &id, const QString &title, std::optional<QString> option)
{
    Card c;
    c.itemId = id;
    c.title = title;
    c.type = QStringLiteral("ISSUE");
    c.issueNumber = id.at(0).unicode();
    c.statusOptionId = option;
    c.sourceRepoFullName = QStringLiteral("o/a");
    c.updatedAt = QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC).toString(Qt::ISODate);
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

// A loose card, two to do, one being done, one done: lanes No status, Todo, Doing, Done.
CardList cards()
{
    return {card(QStringLiteral("n"), QStringLiteral("Loose idea"), std::nullopt),
            card(QStringLiteral("a"), QStringLiteral("Fix login"), QStringLiteral("todo")),
            card(QStringLiteral("b"), QStringLiteral("Write the release notes for the next version"),
                 QStringLiteral("todo")),
            card(QStringLiteral("c"), QStringLiteral("Ship"), QStringLiteral("doing")),
            card(QStringLiteral("d"), QStringLiteral("Set up CI"), QStringLiteral("done"))};
}

// Stands in for the card panel: the board only places it.
constexpr auto kPanelQml = R"(import QtQuick
Rectangle {
    objectName: "stubPanel"
    property QtObject model
    property QtObject links
    property string itemId
    property string projectId
    signal closeRequested()
    color: "#fff"
    border.color: "#dcdfe4"
    Text { x: 16; y: 16; text: "Card " + parent.itemId }
}
)";

QList<QQuickItem *> descendants(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->isVisible() && match(item))
            found << item;
        todo << item->childItems();
    }
    return found;
}

QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class BoardTouchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void singleLaneShowsOneLaneAtATime();
    void pillsAndSwipesMoveBetweenLanes();
    void layoutSwitchReturnsToTheLane_data();
    void layoutSwitchReturnsToTheLane();
    void foldLanesAreFitted();
    void panelPlacement_data();
    void panelPlacement();
    void desktopShowsNoneOfIt();
    void trackerKeepsItsLanesThroughLayoutChanges();

private:
    bool load(PlatformInfo info, QSize size, QMarginsF insets = {});
    void resize(QSize size);
    void shot(const QString &name) const;
    [[nodiscard]] QQuickItem *item(const QString &objectName) const;
    [[nodiscard]] QList<QQuickItem *> named(const QString &objectName) const;
    [[nodiscard]] QList<QQuickItem *> lanes() const;
    [[nodiscard]] QQuickItem *cardItem(const QString &itemId) const;
    [[nodiscard]] QQuickItem *lanesRow() const { return item(QStringLiteral("lanesRow")); }
    [[nodiscard]] QObject *tracker() const;
    [[nodiscard]] int currentLane() const;
    // A layout switch or a glide is still under way.
    [[nodiscard]] bool settling() const;
    [[nodiscard]] qreal laneCentreInRow(int lane) const;
    void swipe(int dx, bool flick = true);

    FixedAppearance m_appearance;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<Format> m_format;
    std::unique_ptr<Platform> m_platform;
    QTemporaryDir m_dir;
    std::unique_ptr<QueryCache> m_cache;
    std::unique_ptr<SelectionState> m_selection;
    std::unique_ptr<BoardViewModel> m_model;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_view = nullptr;
};

void BoardTouchTest::initTestCase()
{
    m_appearance.set(qEnvironmentVariableIsSet("QUORVEL_UI_SHOTS_DARK"), true);
    m_theme = std::make_unique<Theme>(&m_appearance);
    Theme::provide(m_theme.get());
    m_format = std::make_unique<Format>();
    Format::provide(m_format.get());
    m_platform = std::make_unique<Platform>(kDesktop);
    Platform::provide(m_platform.get());
    QFile stub(m_dir.filePath(QStringLiteral("Panel.qml")));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write(kPanelQml);
    QAccessible::setActive(true);
}

void BoardTouchTest::cleanup()
{
    m_view = nullptr;
    m_window.reset();
    m_engine.reset();
    m_model.reset();
    m_selection.reset();
    m_cache.reset();
    m_platform->setInfo(kDesktop);
    m_platform->setInsets({});
}

bool BoardTouchTest::load(PlatformInfo info, QSize size, QMarginsF insets)
{
    m_platform->setInfo(info);
    m_platform->setInsets(insets);
    m_platform->setWindowWidth(size.width());
    m_platform->setWindowHeight(size.height());

    m_cache = std::make_unique<QueryCache>(std::make_shared<SystemQueryClock>());
    m_selection = std::make_unique<SelectionState>(nullptr);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_cache->hydrate(query_keys::projectColumns(QStringLiteral("P")), QVariant::fromValue(columns()), now);
    m_cache->hydrate(query_keys::projectItems(QStringLiteral("P")), QVariant::fromValue(cards()), now);
    BoardViewDeps deps;
    deps.cache = m_cache.get();
    deps.selection = m_selection.get();
    deps.nowMs = [] { return kNow; };
    deps.columnsLoader = [](QString) {
        return QueryLoader([]() -> QCoro::Task<QVariant> { co_return QVariant::fromValue(columns()); });
    };
    deps.itemsLoader = [](QString) {
        return QueryLoader([]() -> QCoro::Task<QVariant> { co_return QVariant::fromValue(cards()); });
    };
    m_model = std::make_unique<BoardViewModel>(deps);
    m_selection->setSelectedProject(Project{QStringLiteral("P"), QStringLiteral("Board"), 1, {}, false});

    m_engine = std::make_unique<QQmlEngine>();
    prepareQmlEngine(*m_engine);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return false;
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Quorvel/Board/BoardView.qml")));
    if (!component.isReady()) {
        qWarning().noquote() << component.errorString();
        return false;
    }
    const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject *>(m_model.get())},
                                 {QStringLiteral("cardPanelUrl"),
                                  QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("Panel.qml"))).toString()}};
    auto *view = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
    if (!view)
        return false;
    view->setParent(m_window.get());
    view->setParentItem(m_window->contentItem());
    view->setSize(size);
    m_view = view;
    // The row settles on its lane before the user can touch it.
    return QTest::qWaitFor([this] {
        return cardItem(QStringLiteral("a")) != nullptr && !tracker()->property("realigning").toBool();
    });
}

void BoardTouchTest::resize(QSize size)
{
    m_window->resize(size);
    m_view->setSize(size);
    m_platform->setWindowWidth(size.width());
    m_platform->setWindowHeight(size.height());
}

// For looking at the touch layouts: QUORVEL_UI_SHOTS names the folder, QUORVEL_UI_SHOTS_DARK
// picks the dark scheme.
void BoardTouchTest::shot(const QString &name) const
{
    const QString dir = qEnvironmentVariable("QUORVEL_UI_SHOTS");
    if (dir.isEmpty() || !m_window)
        return;
    QDir().mkpath(dir);
    QTest::qWait(400); // snapping and the panel settle first
    const QString scheme =
        qEnvironmentVariableIsSet("QUORVEL_UI_SHOTS_DARK") ? QStringLiteral("-dark") : QString();
    m_window->grabWindow().save(QDir(dir).filePath(name + scheme + QStringLiteral(".png")));
}

QQuickItem *BoardTouchTest::item(const QString &objectName) const
{
    const auto found = named(objectName);
    return found.isEmpty() ? nullptr : found.first();
}

QList<QQuickItem *> BoardTouchTest::named(const QString &objectName) const
{
    return descendants(m_window->contentItem(), [&](QQuickItem *i) { return i->objectName() == objectName; });
}

QList<QQuickItem *> BoardTouchTest::lanes() const
{
    // Lanes in row order: expanded lanes carry the add-card switch, collapsed ones are strips.
    QList<QQuickItem *> out = descendants(lanesRow(), [](QQuickItem *i) {
        return i->property("addOpen").isValid() ||
               (i->inherits("QQuickAbstractButton") && i->property("lane").isValid());
    });
    std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene({0, 0}).x() < b->mapToScene({0, 0}).x();
    });
    return out;
}

QQuickItem *BoardTouchTest::cardItem(const QString &itemId) const
{
    const auto found = descendants(m_view, [&](QQuickItem *i) {
        return i->property("isCard").toBool() && i->property("itemId").toString() == itemId &&
               i->objectName() != QLatin1String("dragOverlay");
    });
    return found.isEmpty() ? nullptr : found.first();
}

QObject *BoardTouchTest::tracker() const
{
    return lanesRow()->property("tracker").value<QObject *>();
}

bool BoardTouchTest::settling() const
{
    return tracker()->property("realigning").toBool();
}

int BoardTouchTest::currentLane() const
{
    return tracker()->property("currentLane").toInt();
}

// Where a lane's centre is on screen, relative to the row's centre.
qreal BoardTouchTest::laneCentreInRow(int lane) const
{
    QQuickItem *l = lanes().at(lane);
    const QPointF c = l->mapToItem(lanesRow(), QPointF(l->width() / 2, 0));
    return c.x() - lanesRow()->width() / 2;
}

void BoardTouchTest::swipe(int dx, bool flick)
{
    // From a lane's header, not a card: cards are held for dragging.
    QQuickItem *row = lanesRow();
    const QPoint start = row->mapToScene(QPointF(dx > 0 ? 20 : row->width() - 20, 30)).toPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, start);
    for (int i = 1; i <= 10; ++i) {
        QTest::mouseMove(m_window.get(), start + QPoint(dx * i / 10, 0), 16);
    }
    // Held still before letting go, the row is not flicked on.
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, start + QPoint(dx, 0), flick ? 16 : 300);
}

void BoardTouchTest::singleLaneShowsOneLaneAtATime()
{
    QVERIFY(load(kAndroid, {390, 844}));
    QVERIFY(m_platform->singleLane());

    // Every lane is expanded (the done lane too), window-wide less 32 px, with no collapse buttons.
    const auto all = lanes();
    QCOMPARE(all.size(), 4);
    for (QQuickItem *lane : all)
        QCOMPARE(lane->width(), 358.0);
    QVERIFY(named(QStringLiteral("collapseButton")).isEmpty());
    QVERIFY(descendants(m_view, [](QQuickItem *i) {
                return i->property("text").toString() ==
                       QLatin1String("No Status set on GitHub. Hold a card and drag it to a column, or "
                                     "open it and choose a status.");
            }).size() == 1);

    // One pill per lane, in lane order, named for screen readers; the first lane is current.
    QQuickItem *nav = item(QStringLiteral("columnNavigation"));
    QVERIFY(nav);
    QCOMPARE(accessibleName(nav), QStringLiteral("Columns"));
    const auto pills = named(QStringLiteral("columnPill"));
    QStringList names;
    for (QQuickItem *pill : pills)
        names << accessibleName(pill);
    QCOMPARE(names, QStringList({QStringLiteral("No status, 1 item"), QStringLiteral("Todo, 2 items"),
                                 QStringLiteral("Doing, 1 item"), QStringLiteral("Done, 1 item")}));
    QVERIFY(pills.at(0)->property("current").toBool());
    QVERIFY(QAccessible::queryAccessibleInterface(pills.at(0))->state().selected);
    QVERIFY(!QAccessible::queryAccessibleInterface(pills.at(1))->state().selected);

    // Touch sizes: 15 px card titles; the search has a row of its own.
    const auto titles = descendants(cardItem(QStringLiteral("a")), [](QQuickItem *i) {
        return i->property("text").toString() == QLatin1String("Fix login");
    });
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.first()->property("font").value<QFont>().pixelSize(), 15);
    QQuickItem *search = item(QStringLiteral("searchField"));
    QVERIFY(search);
    QCOMPARE(search->width(), 390.0 - 32);
    shot(QStringLiteral("phone-single-lane"));
}

void BoardTouchTest::pillsAndSwipesMoveBetweenLanes()
{
    // With motion: the row glides, and the lanes it passes do not light up on the way.
    const bool dark = qEnvironmentVariableIsSet("QUORVEL_UI_SHOTS_DARK");
    m_appearance.set(dark, false);
    const auto reduceMotionAgain = qScopeGuard([this, dark] { m_appearance.set(dark, true); });
    QVERIFY(load(kAndroid, {390, 844}));
    const auto pills = named(QStringLiteral("columnPill"));
    QSignalSpy currentChanges(tracker(), SIGNAL(currentLaneChanged()));

    // A tap on "Doing" glides that lane into the centre and highlights its pill alone.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      pills.at(2)->mapToScene(QPointF(pills.at(2)->width() / 2, 18)).toPoint());
    QCOMPARE(currentLane(), 2);
    QTRY_COMPARE(laneCentreInRow(2), 0.0);
    QTRY_VERIFY(!settling());
    QCOMPARE(currentChanges.count(), 1);
    QCOMPARE(currentLane(), 2);
    QCOMPARE(pills.at(2)->property("current").toBool(), true);
    QCOMPARE(pills.at(0)->property("current").toBool(), false);
    shot(QStringLiteral("phone-doing"));

    // A slow swipe to the left of two thirds of a lane settles on the nearest lane, centred.
    swipe(-250, false);
    QTRY_COMPARE(laneCentreInRow(3), 0.0);
    QCOMPARE(currentLane(), 3);
    QVERIFY(pills.at(3)->property("current").toBool());

    // A long flick back still stops at the very next lane.
    swipe(300);
    QTRY_COMPARE(laneCentreInRow(2), 0.0);
    QCOMPARE(currentLane(), 2);
}

void BoardTouchTest::layoutSwitchReturnsToTheLane_data()
{
    QTest::addColumn<QString>("openCard");
    QTest::addColumn<int>("lane");
    QTest::newRow("the lane the user was on") << QString() << 3;
    QTest::newRow("the open card's lane") << QStringLiteral("a") << 1;
    QTest::newRow("a card without a status: No status") << QStringLiteral("n") << 0;
}

void BoardTouchTest::layoutSwitchReturnsToTheLane()
{
    QFETCH(QString, openCard);
    QFETCH(int, lane);
    // A tablet in portrait shows one lane at a time; turned, it shows them side by side.
    QVERIFY(load(kAndroid, {700, 1000}));
    QVERIFY(m_platform->singleLane());
    QQuickItem *row = lanesRow();
    row->setProperty("contentX", 3 * (668 + 12)); // swiped to Done
    QCOMPARE(currentLane(), 3);
    if (!openCard.isEmpty())
        m_model->openCard(openCard);

    resize({800, 1000});
    QVERIFY(!m_platform->singleLane());
    // Side by side the done lane is a strip again; the lane's left edge goes to the row's
    // padding, as far as the row can scroll.
    QTRY_VERIFY(lanes().size() == 4 && lanes().at(0)->width() == 256 && !settling());
    auto *content = row->property("contentItem").value<QQuickItem *>();
    const qreal rowMax = row->property("contentWidth").toReal() - row->width();
    QVERIFY(rowMax > 0);
    QCOMPARE(row->property("contentX").toReal(),
             std::min(rowMax, lanes().at(lane)->mapToItem(content, QPointF()).x() - 16));

    resize({700, 1000});
    QTRY_VERIFY(lanes().at(0)->width() == 668 && !settling());
    QCOMPARE(laneCentreInRow(lane), 0.0);
    QCOMPARE(currentLane(), lane);
}

void BoardTouchTest::foldLanesAreFitted()
{
    // An open foldable, 700 px wide: the done lane is a 48 px strip; three lanes would each get
    // (676 - 48 - 3 × 12) / 3 < 300 px, so two are fitted: (676 - 12) / 2 = 332.
    QVERIFY(load(kIPhone, {700, 800}));
    QVERIFY(m_platform->fold() && !m_platform->singleLane());
    QVERIFY(!item(QStringLiteral("columnNavigation")));
    QTRY_COMPARE(lanes().at(0)->width(), 332.0);
    QCOMPARE(lanes().at(3)->width(), 48.0);
    QCOMPARE(lanes().at(0)->mapToItem(lanesRow(), QPointF()).x(), 12.0);
    shot(QStringLiteral("fold"));

    // Let go near the next lane's start: it snaps 12 px from the edge.
    QQuickItem *row = lanesRow();
    swipe(-300, false);
    QTRY_COMPARE(lanes().at(1)->mapToItem(row, QPointF()).x(), 12.0);

    // Opened wider (fold-wide): a share of (976 - 48 - 3 × 12) / 3 = 297 px is under 300, so
    // three lanes are fitted to the row instead: (976 - 2 × 12) / 3 = 317.
    resize({1000, 700});
    QVERIFY(m_platform->foldWide());
    QTRY_COMPARE(lanes().at(0)->width(), 317.0);
    shot(QStringLiteral("fold-wide"));
}

void BoardTouchTest::panelPlacement_data()
{
    QTest::addColumn<PlatformInfo>("platform");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QMarginsF>("insets");
    // In the window; y -1: from the top of the lanes to the bottom.
    QTest::addColumn<QRectF>("geometry");

    QTest::newRow("tablet: 440 px over the right edge of the lanes")
        << kAndroid << QSize(1200, 800) << QMarginsF() << QRectF(760, -1, 440, 800);
    QTest::newRow("phone: the whole screen inside the insets")
        << kAndroid << QSize(390, 844) << QMarginsF(0, 47, 0, 34) << QRectF(0, 47, 390, 763);
    QTest::newRow("open foldable, wide: half the window less the right inset")
        << kIPhone << QSize(1000, 700) << QMarginsF(0, 0, 20, 0) << QRectF(520, -1, 480, 700);
}

void BoardTouchTest::panelPlacement()
{
    QFETCH(PlatformInfo, platform);
    QFETCH(QSize, size);
    QFETCH(QMarginsF, insets);
    QFETCH(QRectF, geometry);
    QVERIFY(load(platform, size, insets));
    m_model->openCard(QStringLiteral("a"));
    QTRY_VERIFY(item(QStringLiteral("stubPanel")));
    QQuickItem *host = item(QStringLiteral("floatingCardPanel"));
    QVERIFY(host);
    if (geometry.y() < 0) {
        // The header and the search stay usable above it.
        const qreal top = lanesRow()->mapToScene(QPointF()).y();
        QVERIFY(top > 40);
        geometry = QRectF(geometry.x(), top, geometry.width(), size.height() - top);
    }
    QCOMPARE(host->mapRectToScene(QRectF(0, 0, host->width(), host->height())), geometry);
    QQuickItem *panel = item(QStringLiteral("stubPanel"));
    QCOMPARE(panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height())), geometry);
    QVERIFY(!item(QStringLiteral("cardPanelSlot")));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(host);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Dialog);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Fix login"));

    // A press inside the panel, even right over a card of the board, stays in the panel.
    const QPoint inside = host->mapToScene(QPointF(host->width() / 2, host->height() / 2)).toPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, inside);
    QTest::mouseMove(m_window.get(), inside + QPoint(-40, 0));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, inside + QPoint(-40, 0));
    QVERIFY(!m_model->drag()->dragging());
    QCOMPARE(m_model->openCardId(), QStringLiteral("a"));
    shot(QStringLiteral("panel-") +
         QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(':'), 0, 0));
}

void BoardTouchTest::desktopShowsNoneOfIt()
{
    QVERIFY(load(kDesktop, {1400, 900}));
    QVERIFY(!item(QStringLiteral("columnNavigation")));
    // Lanes share the row up to 320 px; the done lane is a 40 px strip with its own button.
    const auto all = lanes();
    QCOMPARE(all.size(), 4);
    QCOMPARE(all.at(0)->width(), 320.0);
    QCOMPARE(all.at(3)->width(), 40.0);
    QCOMPARE(named(QStringLiteral("collapseButton")).size(), 3);
    QVERIFY(item(QStringLiteral("searchField")));
    QCOMPARE(all.at(0)->mapToItem(lanesRow(), QPointF()).x(), 16.0);

    // The panel is a 420 px column beside the lanes, not a floating dialog.
    m_model->openCard(QStringLiteral("a"));
    QTRY_VERIFY(item(QStringLiteral("stubPanel")));
    QVERIFY(!item(QStringLiteral("floatingCardPanel")));
    QQuickItem *slot = item(QStringLiteral("cardPanelSlot"));
    QVERIFY(slot);
    QTRY_COMPARE(slot->width(), 420.0);
    QCOMPARE(slot->mapToScene(QPointF()).x() + 420, 1400.0);
    QCOMPARE(lanesRow()->width(), 1400.0 - 420);
}

void BoardTouchTest::trackerKeepsItsLanesThroughLayoutChanges()
{
    LaneTracker tracker;
    QSignalSpy widths(&tracker, &LaneTracker::foldWidthChanged);
    QCOMPARE(tracker.foldWidth(), -1);
    // Two lanes share 1000 px: 494. Half a pixel more is the same whole-pixel width: not stored.
    tracker.rowResized(1000, 2, 0, 2);
    tracker.rowResized(1000.5, 2, 0, 2);
    QCOMPARE(tracker.foldWidth(), 494);
    QCOMPARE(widths.count(), 1);
    tracker.rowResized(1002, 2, 0, 2);
    QCOMPARE(tracker.foldWidth(), 495);
    QCOMPARE(widths.count(), 2);

    // Four 358 px lanes in a 390 px view.
    QVariantList lanes;
    for (int i = 0; i < 4; ++i)
        lanes << QRectF(16 + i * 370, 0, 358, 1);
    tracker.rowScrolled(lanes, 740, 390, true);
    QCOMPARE(tracker.currentLane(), 2);
    QCOMPARE(tracker.rememberedLane(), 2);
    // While the layout switches, the row's moves are not the user's.
    tracker.holdTracking();
    tracker.rowScrolled(lanes, 0, 390, false);
    QCOMPARE(tracker.rememberedLane(), 2);
    QCOMPARE(tracker.realign(lanes, -1, 390, true, 1110, 16), 740.0);
    tracker.rowScrolled(lanes, 0, 390, true);
    QCOMPARE(tracker.currentLane(), 2);
    tracker.realigned();
    tracker.rowScrolled(lanes, 370, 390, true);
    QCOMPARE(tracker.currentLane(), 1);
    // Side by side only the remembered lane follows the scroll.
    tracker.rowScrolled(lanes, 1110, 390, false);
    QCOMPARE(tracker.rememberedLane(), 3);
    QCOMPARE(tracker.currentLane(), 1);
}

QTEST_MAIN(BoardTouchTest)
#include "board_touch_test.moc"
