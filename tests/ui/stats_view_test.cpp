// The stats view as a user sees it: real QML on an offscreen window, fed by a StatsViewModel,
// checked by the texts on screen and by clicking its buttons.
#include "ui/common/appearance.h"
#include "ui/common/engine_setup.h"
#include "ui/common/theme.h"
#include "ui/stats/stats_view_model.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace quorvel;

namespace {

// Builds an open card numbered n, with item id "I<n>" and title "Card <n>". A nullopt option
// leaves the card without a status. Each label name becomes a label whose id is "L" plus the name,
// all with the same colour. Type and repository default to ISSUE and acme/web.
Card makeCard(int n, const std::optional<QString> &option, const QStringList &labels = {},
              const QString &type = QStringLiteral("ISSUE"), const QString &repo = QStringLiteral("acme/web"))
{
    Card card;
    card.itemId = QStringLiteral("I%1").arg(n);
    card.issueNumber = n;
    card.title = QStringLiteral("Card %1").arg(n);
    card.type = type;
    card.statusOptionId = option;
    card.sourceRepoFullName = repo;
    card.state = QStringLiteral("OPEN");
    for (const QString &name : labels) {
        card.labels.append({QStringLiteral("L") + name, name, QStringLiteral("d73a4a")});
    }
    return card;
}

ProjectField statusField()
{
    return {QStringLiteral("F"),
            QStringLiteral("Status"),
            QStringLiteral("SINGLE_SELECT"),
            {{QStringLiteral("todo"), QStringLiteral("Todo"), QStringLiteral("GRAY")},
             {QStringLiteral("done"), QStringLiteral("Done"), QStringLiteral("GREEN")}}};
}

// Eight counted cards, three done; seven critical ones; one card of another repository.
CardList boardCards()
{
    CardList cards;
    for (int i = 1; i <= 8; ++i) {
        cards << makeCard(i, i <= 3 ? QStringLiteral("done") : QStringLiteral("todo"),
                          i <= 7 ? QStringList{QStringLiteral("critical")} : QStringList{});
    }
    // The only card without a status and the only one outside acme/web. It fills the "No status"
    // bucket and is the one hidden when the home repo is set.
    cards << makeCard(9, std::nullopt, {}, QStringLiteral("ISSUE"), QStringLiteral("acme/api"));
    return cards;
}

// Depth-first walk that returns at any invisible item, so texts inside a hidden subtree are never
// collected. Only non-empty texts of text items are kept, in tree order.
void collectTexts(QQuickItem *item, QStringList &texts)
{
    if (!item->isVisible()) {
        return;
    }
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty()) {
            texts << text;
        }
    }
    for (QQuickItem *child : item->childItems()) {
        collectTexts(child, texts);
    }
}

// Returns the first visible button, depth-first, whose text or tooltip text equals name. Returns
// nullptr when none matches, which click then reports as a failure.
QQuickItem *findButton(QQuickItem *item, const QString &name)
{
    if (!item->isVisible()) {
        return nullptr;
    }
    if (item->inherits("QQuickAbstractButton") &&
        (item->property("text").toString() == name || item->property("toolTipText").toString() == name)) {
        return item;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findButton(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// Each test gets a fresh model, engine, window and view from init and cleanup. The theme is made
// once for the whole run.
class StatsViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsFiguresPanelsAndHighlights();
    void scopedBoardOffersShowAllAndOnly();
    void loadingShowsSpinnerAndDisablesRefresh();
    void missingDataSaysSo();
    void emptyListsSayWhatIsMissing();

private:
    [[nodiscard]] QStringList visibleTexts() const;
    void click(QQuickItem *button);

    FixedAppearance m_appearance;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<StatsViewModel> m_model;
    // Held by no smart pointer; cleanup deletes it by hand before the window goes.
    QQuickItem *m_view = nullptr;
};

// The theme is provided before any QML loads, and m_theme keeps it alive for every test.
void StatsViewTest::initTestCase()
{
    // Light scheme with animations off. The same call in the components test gives a light theme
    // whose animationMs is 0.
    m_appearance.set(false, false);
    m_theme = std::make_unique<Theme>(&m_appearance);
    Theme::provide(m_theme.get());
}

// The title is set before the QML exists, so the header reads "Roadmap — Stats" from the start.
void StatsViewTest::init()
{
    m_model = std::make_unique<StatsViewModel>();
    m_model->setBoardTitle(QStringLiteral("Roadmap"));
    m_engine = std::make_unique<QQmlEngine>();
    prepareQmlEngine(*m_engine);
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Quorvel/Stats/StatsView.qml")));
    // The model is handed in as an initial property, so the view's bindings see it on their first
    // evaluation.
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject *>(m_model.get()))}});
    QVERIFY2(object, qPrintable(component.errorString()));
    m_view = qobject_cast<QQuickItem *>(object);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1200, 900);
    m_view->setParentItem(m_window->contentItem());
    // Parenting to the content item does not size the view, so it is set to fill the 1200×900
    // window.
    m_view->setSize(QSizeF(1200, 900));
    m_window->show();
    // Clicks and text checks need the window exposed and rendered first.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void StatsViewTest::cleanup()
{
    // The view is deleted first, while the window and engine it uses still exist. The model, which
    // it binds to, goes last.
    delete m_view;
    m_view = nullptr;
    m_window.reset();
    m_engine.reset();
    m_model.reset();
}

QStringList StatsViewTest::visibleTexts() const
{
    QStringList texts;
    collectTexts(m_window->contentItem(), texts);
    return texts;
}

void StatsViewTest::click(QQuickItem *button)
{
    // On a null button this only returns from click. The calling test carries on, and its signal
    // count check then fails as well.
    QVERIFY(button);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void StatsViewTest::showsFiguresPanelsAndHighlights()
{
    QSignalSpy refresh(m_model.get(), &StatsViewModel::refreshRequested);
    m_model->setStatusField(statusField());
    m_model->setCards(boardCards());

    // With no home repo, all nine cards count: 9 items, 3 done, 33%. Seven critical cards give
    // "7"; the highlight list names five (#1 to #5) and adds "+2 more" for the other two.
    const QStringList wanted = {
        "Roadmap — Stats",
        "TOTAL ITEMS",
        "9",
        "OPEN ISSUES",
        "DONE",
        "3",
        "items in done column",
        "DONE %",
        "33%",
        "of all items",
        "By Status",
        "By Priority",
        "Todo",
        "Done",
        "No status",
        "Critical",
        "Unset",
        "items",
        "Top Labels",
        "critical",
        "Item Types",
        "Issues",
        "Pull Requests",
        "Draft Issues",
        "Highlights",
        "Critical / Urgent",
        "7",
        "#1 Card 1",
        "#5 Card 5",
        "+2 more",
    };
    // Waits until the view is visible before reading its texts.
    QTRY_VERIFY(m_view->isVisible());
    const QStringList texts = visibleTexts();
    for (const QString &text : wanted) {
        QVERIFY2(texts.contains(text),
                 qPrintable(QStringLiteral("missing \"%1\" in %2").arg(text, texts.join(" | "))));
    }
    QVERIFY(!texts.contains(QStringLiteral("#6 Card 6"))); // five listed, the rest counted
    QVERIFY(!texts.contains(QStringLiteral("No data available")));
    // No card carries any label but "critical".
    QVERIFY(!texts.contains(QStringLiteral("Blocked")));

    // One click must emit refreshRequested exactly once.
    click(findButton(m_window->contentItem(), QStringLiteral("Refresh stats")));
    QCOMPARE(refresh.count(), 1);
}

void StatsViewTest::scopedBoardOffersShowAllAndOnly()
{
    QSignalSpy showAll(m_model.get(), &StatsViewModel::showAllReposRequested);
    m_model->setStatusField(statusField());
    m_model->setCards(boardCards());
    // Scoping to acme/web leaves 8 counted cards and hides card 9.
    m_model->setHomeRepo(QStringLiteral("acme/web"));

    QStringList texts = visibleTexts();
    QVERIFY(texts.contains(QStringLiteral("38%"))); // 3 of the 8 cards of acme/web
    // One hidden item, from the api repository.
    QVERIFY(texts.contains(QStringLiteral("1 item from other repos hidden  api 1")));
    click(findButton(m_window->contentItem(), QStringLiteral("Show all")));
    QCOMPARE(showAll.count(), 1);
    // Clicking only asks for all repos (true); the model does not switch by itself. The next call
    // plays that answer back.
    QCOMPARE(showAll.last().first().toBool(), true);

    m_model->setShowAllRepos(true);
    texts = visibleTexts();
    QVERIFY(texts.contains(QStringLiteral("Showing items from all repos on this board")));
    QVERIFY(texts.contains(QStringLiteral("33%")));
    // The button names the home repo's short name, and clicking it asks for false.
    click(findButton(m_window->contentItem(), QStringLiteral("Only web")));
    QCOMPARE(showAll.count(), 2);
    QCOMPARE(showAll.last().first().toBool(), false);
}

void StatsViewTest::loadingShowsSpinnerAndDisablesRefresh()
{
    QSignalSpy refresh(m_model.get(), &StatsViewModel::refreshRequested);
    // While loading, the refresh button is disabled, so a click on it must emit nothing.
    m_model->setLoading(true);
    QQuickItem *button = findButton(m_window->contentItem(), QStringLiteral("Refresh stats"));
    QVERIFY(button);
    QVERIFY(!button->isEnabled());
    click(button);
    QCOMPARE(refresh.count(), 0);
    const QStringList texts = visibleTexts();
    // Neither the figures nor the empty-data message show while loading, but the header stays.
    QVERIFY(!texts.contains(QStringLiteral("No data available")));
    QVERIFY(!texts.contains(QStringLiteral("TOTAL ITEMS")));
    QVERIFY(texts.contains(QStringLiteral("Roadmap — Stats")));
}

void StatsViewTest::missingDataSaysSo()
{
    // Cards without a status field give "No data available" rather than figures.
    m_model->setCards(boardCards()); // no Status field
    const QStringList texts = visibleTexts();
    QVERIFY(texts.contains(QStringLiteral("No data available")));
    QVERIFY(!texts.contains(QStringLiteral("TOTAL ITEMS")));
}

void StatsViewTest::emptyListsSayWhatIsMissing()
{
    m_model->setStatusField(statusField());
    m_model->setCards(CardList{makeCard(1, QStringLiteral("todo"))});
    const QStringList texts = visibleTexts();
    QVERIFY(texts.contains(QStringLiteral("No labels found")));
    QVERIFY(texts.contains(QStringLiteral("No critical or blocked items")));
    QVERIFY(texts.contains(QStringLiteral("0%")));
}

QTEST_MAIN(StatsViewTest)
#include "stats_view_test.moc"
