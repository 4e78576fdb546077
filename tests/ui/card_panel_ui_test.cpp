// The card panel's QML on an offscreen window over the fake GitHub: what the user sees and what
// clicking and typing sends.
#include "card_panel_rig.h"
#include "ui/common/appearance.h"
#include "ui/common/engine_setup.h"
#include "ui/common/theme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Walks the visual tree depth first and gathers the non-empty text of every Text item; an item
// that is not visible ends the walk for its whole subtree, so text inside a hidden parent never
// counts.
void collectTexts(QQuickItem *item, QStringList &texts)
{
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            texts << text;
    }
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// Depth-first search for the first visible button whose text or toolTipText equals `name`, so
// buttons without a label are found by their tooltip; returns nullptr when none matches.
QQuickItem *findButton(QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->inherits("QQuickAbstractButton") &&
        (item->property("text").toString() == name || item->property("toolTipText").toString() == name))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findButton(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Each test builds its own engine, window and view, either through show() or inline, and cleanup()
// tears them down after every test, so no QML state passes from one test to the next.
class CardPanelUiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void showsTheCardAndEditsTheTitle();
    void offlineActionsAreUnavailable();
    void labelPickerClosesOnPressesOutside_data();
    void labelPickerClosesOnPressesOutside();

private:
    QQuickItem *show(PanelRig &rig, int index);
    [[nodiscard]] QStringList texts() const;
    void click(QQuickItem *item);

    FixedAppearance m_appearance;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_view = nullptr;
};

void CardPanelUiTest::initTestCase()
{
    // The fixed appearance is set before the Theme is built on it, and the theme is provided once
    // for every test; the destructive colour compared later comes from this same theme.
    m_appearance.set(false, false);
    m_theme = std::make_unique<Theme>(&m_appearance);
    Theme::provide(m_theme.get());
}

void CardPanelUiTest::cleanup()
{
    // m_view is only given a visual parent by setParentItem, not a QObject parent, so nothing else
    // deletes it; it goes first, while the window and the engine that created it still exist.
    delete m_view;
    m_view = nullptr;
    m_window.reset();
    m_engine.reset();
}

// Creates CardPanel.qml in a fresh engine with the panel's view-model, project and item already
// set, and places it in a 420 by 900 window; returns null when creation fails, which callers check
// with QVERIFY.
QQuickItem *CardPanelUiTest::show(PanelRig &rig, int index)
{
    m_engine = std::make_unique<QQmlEngine>();
    prepareQmlEngine(*m_engine);
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Quorvel/CardPanel/CardPanel.qml")));
    // Initial properties are set before the component completes, so the QML never runs a first
    // pass without a model.
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(rig.panel.get()))},
         {QStringLiteral("projectId"), rig.projectId},
         {QStringLiteral("itemId"), rig.itemIds[index]}});
    // Errors are only logged here; the caller's check on the returned pointer is what fails the
    // test.
    if (!object)
        qWarning() << component.errorString();
    m_view = qobject_cast<QQuickItem *>(object);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(420, 900);
    if (m_view) {
        // Parented to the content item, the view is drawn by the window and receives its mouse and
        // key events.
        m_view->setParentItem(m_window->contentItem());
        m_view->setSize(QSizeF(420, 900));
    }
    m_window->show();
    return m_view;
}

// Builds a fresh list on every call, so a QTRY_ check sees the text as it is after each round of
// event processing.
QStringList CardPanelUiTest::texts() const
{
    QStringList list;
    collectTexts(m_window->contentItem(), list);
    return list;
}

void CardPanelUiTest::click(QQuickItem *item)
{
    QVERIFY(item);
    // The press lands at the item's centre in scene coordinates and goes to whatever is topmost
    // there, as a real click would, rather than being delivered to `item` directly.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
}

void CardPanelUiTest::showsTheCardAndEditsTheTitle()
{
    PanelRig rig;
    QVERIFY(show(rig, 0));
    // The panel fills in from the board asynchronously, so the first check retries until the title
    // text appears.
    QTRY_VERIFY(texts().contains(QStringLiteral("Issue 1")));
    QVERIFY(texts().contains(QStringLiteral("Body 1")));
    QVERIFY(texts().contains(QStringLiteral("Status")));
    QVERIFY(findButton(m_view, QStringLiteral("Close issue")));
    QVERIFY(findButton(m_view, QStringLiteral("Delete issue")));
    // It destroys the issue, and says so in the destructive colour.
    QCOMPARE(findButton(m_view, QStringLiteral("Delete issue"))->property("textColor").value<QColor>(),
             m_theme->destructive());
    // Comments arrive through the rig's commentsQuery, later than the card itself.
    QTRY_VERIFY(texts().contains(QStringLiteral("No comments yet")));

    auto *title = m_view->findChild<QQuickItem *>(QStringLiteral("titleText"));
    click(title);
    auto *field = m_view->findChild<QQuickItem *>(QStringLiteral("titleField"));
    QTRY_VERIFY(field->isVisible());
    QTRY_VERIFY(field->hasActiveFocus());
    // The old title is cleared directly so the typed keys replace it instead of appending to
    // "Issue 1".
    field->setProperty("text", QString());
    // Each character is sent as its own key press; toLatin1 is enough because the text is plain
    // ASCII.
    for (const QChar c : QStringLiteral("Typed title"))
        QTest::keyClick(m_window.get(), c.toLatin1());
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // Return commits the edit: first the fake GitHub holds the new title, then the panel shows it.
    QTRY_COMPARE(rig.issue(0)->title, QStringLiteral("Typed title"));
    QTRY_VERIFY(texts().contains(QStringLiteral("Typed title")));

    // Delete asks first.
    click(findButton(m_view, QStringLiteral("Delete issue")));
    QTRY_VERIFY(findButton(m_view, QStringLiteral("Confirm delete")));
    // Pressing delete only brings up the confirmation; no DeleteIssue request has reached the fake
    // yet.
    QCOMPARE(rig.fake.requestCount(QStringLiteral("DeleteIssue")), 0);
}

void CardPanelUiTest::offlineActionsAreUnavailable()
{
    PanelRig rig;
    QVERIFY(show(rig, 0));
    rig.goOffline();
    const QString offline = QStringLiteral("Offline — reconnect to make changes");
    // Going offline reaches the panel through the monitor's signals, so the check retries until
    // the offline button, found by its tooltip, appears.
    QTRY_VERIFY(findButton(m_view, offline));
    QVERIFY(!findButton(m_view, offline)->isEnabled());
    QVERIFY(findButton(m_view, QStringLiteral("Offline: the comment is posted when you reconnect")));
}

void CardPanelUiTest::labelPickerClosesOnPressesOutside_data()
{
    // Each row names the objectName of the item to press and whether the label picker should still
    // be open afterwards.
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("staysOpen");
    // The sidebar takes its presses itself, as the shell's sidebar does: the panel never sees them.
    QTest::newRow("sidebar") << QStringLiteral("sidebar") << false;
    QTest::newRow("panel title") << QStringLiteral("titleText") << false;
    QTest::newRow("filter field") << QStringLiteral("labelFilter") << true;
    // The toggle closes it, and the same press does not open it again.
    QTest::newRow("toggle") << QStringLiteral("editLabels") << false;
}

// Puts a sidebar that swallows its own presses beside the panel, opens the label picker, sets a
// filter, presses the row's target, and checks that the picker and its filter survive only a press
// inside it.
void CardPanelUiTest::labelPickerClosesOnPressesOutside()
{
    QFETCH(QString, where);
    QFETCH(bool, staysOpen);
    PanelRig rig;
    m_engine = std::make_unique<QQmlEngine>();
    prepareQmlEngine(*m_engine);
    QQmlComponent component(m_engine.get());
    // The sidebar covers x 0 to 240 and the panel x 240 to 660, matching the 660-wide window
    // below; the URL gives the inline source a location for resolving its imports and naming it in
    // errors.
    component.setData(R"(
        import QtQuick
        import Quorvel.CardPanel
        Item {
            property var panelModel
            property string projectId
            property string itemId
            Rectangle {
                objectName: "sidebar"
                width: 240; height: parent.height
                MouseArea { anchors.fill: parent; onPressed: (mouse) => mouse.accepted = true }
            }
            CardPanel {
                x: 240; width: 420; height: parent.height
                model: parent.panelModel
                projectId: parent.projectId
                itemId: parent.itemId
            }
        })",
                      QUrl(QStringLiteral("qrc:/test/window.qml")));
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("panelModel"), QVariant::fromValue(static_cast<QObject *>(rig.panel.get()))},
         {QStringLiteral("projectId"), rig.projectId},
         {QStringLiteral("itemId"), rig.itemIds[0]}});
    QVERIFY2(object, qPrintable(component.errorString()));
    m_view = qobject_cast<QQuickItem *>(object);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(660, 900);
    m_view->setParentItem(m_window->contentItem());
    m_view->setSize(QSizeF(660, 900));
    m_window->show();
    // Clicks sent before the window is exposed could land on content that is not yet rendered.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    QTRY_VERIFY(m_view->findChild<QQuickItem *>(QStringLiteral("editLabels")));
    click(m_view->findChild<QQuickItem *>(QStringLiteral("editLabels")));
    QTRY_VERIFY(rig.panel->labelPicker()->isOpen());
    auto *filter = m_view->findChild<QQuickItem *>(QStringLiteral("labelFilter"));
    // Pressed only once the opened picker is laid out, where the user would see it.
    auto *picker = m_view->findChild<QQuickItem *>(QStringLiteral("labelPicker"));
    QVERIFY(filter && picker);
    // The offscreen window lays out on its next frame; ask for frames until it has.
    QTRY_VERIFY((m_window->update(), picker->width() > 0 && filter->width() > 0));
    // A non-empty filter set through the model shows whether closing clears it, as checked below.
    rig.panel->labelPicker()->setFilter(QStringLiteral("b"));
    auto *target = m_view->findChild<QQuickItem *>(where);
    QVERIFY(target);
    // A zero-sized target would have its centre at its corner, where the press could hit a
    // neighbour instead.
    QTRY_VERIFY(target->width() > 0 && target->height() > 0);

    click(target);
    // For example the "filter field" row keeps the picker open with filter "b", while the "toggle"
    // row ends with it closed and the filter empty.
    QCOMPARE(rig.panel->labelPicker()->isOpen(), staysOpen);
    QCOMPARE(rig.panel->labelPicker()->filter(), staysOpen ? QStringLiteral("b") : QString());
}

QTEST_MAIN(CardPanelUiTest)
#include "card_panel_ui_test.moc"
