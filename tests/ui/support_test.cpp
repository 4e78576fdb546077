// The support dialog on the desktop: the three tips at their prices, the figure's drink following
// the tip pointed at or chosen, and a chosen tip's payment page handed to the link opener.
#include "shell/external_links.h"
#include "ui/common/appearance.h"
#include "ui/common/engine_setup.h"
#include "ui/common/theme.h"
#include "ui/support/support_model.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace quorvel;

namespace {

// Same walk as in the stats test. It skips invisible subtrees and keeps non-empty texts of text
// items in tree order.
void collectTexts(QQuickItem *item, QStringList &texts)
{
    if (!item->isVisible()) {
        return;
    }
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
        texts << item->property("text").toString();
    }
    for (QQuickItem *child : item->childItems()) {
        collectTexts(child, texts);
    }
}

QQuickItem *findTipButton(QQuickItem *item, const QString &name)
{
    // Matches on the accessible name. Unlike collectTexts, it does not skip invisible items.
    if (item->property("accessibleName").toString() == name && item->inherits("QQuickAbstractButton")) {
        return item;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findTipButton(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// Only the theme is shared; every test builds its own SupportModel.
class SupportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tipsAreListedWithPrices();
    void choosingATipOpensItsPaymentPage_data();
    void choosingATipOpensItsPaymentPage();
    void pointingAtATipShowsItsDrink();
    void dialogShowsTipsAndTheNotice();

private:
    FixedAppearance m_appearance;
    std::unique_ptr<Theme> m_theme;
};

void SupportTest::initTestCase()
{
    m_appearance.set(false, false);
    m_theme = std::make_unique<Theme>(&m_appearance);
    Theme::provide(m_theme.get());
}

void SupportTest::tipsAreListedWithPrices()
{
    SupportModel model;
    // The tester checks the tip model's consistency for the rest of this test and reports breaches
    // as QtTest failures.
    QAbstractItemModelTester tester(model.tips(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TipListModel *tips = model.tips();
    QCOMPARE(tips->rowCount(), 3);
    // Rows come in this order. The accessible name is the name, a comma and the price, as in "A
    // pint, £5".
    const QList<QStringList> expected = {
        {"coffee", "A coffee", "A small thank you", "£3", "A coffee, £3"},
        {"pint", "A pint", "For a board that saved your week", "£5", "A pint, £5"},
        {"round", "A round", "If Quorvel is part of your day", "£10", "A round, £10"},
    };
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = tips->index(row);
        QCOMPARE(tips->data(index, TipListModel::TipIdRole).toString(), expected[row][0]);
        QCOMPARE(tips->data(index, TipListModel::NameRole).toString(), expected[row][1]);
        QCOMPARE(tips->data(index, TipListModel::BlurbRole).toString(), expected[row][2]);
        QCOMPARE(tips->data(index, TipListModel::PriceRole).toString(), expected[row][3]);
        QCOMPARE(tips->data(index, TipListModel::AccessibleNameRole).toString(), expected[row][4]);
    }
    QCOMPARE(model.paymentMode(), QStringLiteral("stripe"));
    QCOMPARE(model.offersState(), QStringLiteral("ready"));
    QCOMPARE(
        model.closingLine(),
        QStringLiteral("Opens a Stripe payment page in your browser. Quorvel never sees your card details."));
}

void SupportTest::choosingATipOpensItsPaymentPage_data()
{
    QTest::addColumn<QString>("tipId");
    QTest::newRow("coffee") << "coffee";
    QTest::newRow("pint") << "pint";
    QTest::newRow("round") << "round";
}

void SupportTest::choosingATipOpensItsPaymentPage()
{
    QFETCH(QString, tipId);
    QStringList opened;
    SupportModel model;
    // The opener is replaced by a lambda that records each URL, so nothing reaches a browser.
    model.setOpener([&opened](const QString &url) { opened << url; });
    QSignalSpy notice(&model, &SupportModel::noticeChanged);

    model.chooseTip(tipId);
    QCOMPARE(opened.size(), 1);
    // The link opener lets it through to the browser.
    QVERIFY2(isOpenableLink(QUrl(opened.first())), qPrintable(opened.first()));
    // Choosing a tip also sets the drink to that tip.
    QCOMPARE(model.drink(), tipId);
    QCOMPARE(model.notice(), QStringLiteral("opened"));
    QCOMPARE(model.noticeText(), QStringLiteral("Opened in your browser. Thank you for thinking of it."));
    // The notice changes exactly once for one choice.
    QCOMPARE(notice.count(), 1);

    // An unknown tip id opens nothing, so the count stays at 1.
    model.chooseTip(QStringLiteral("champagne"));
    QCOMPARE(opened.size(), 1);
}

void SupportTest::pointingAtATipShowsItsDrink()
{
    SupportModel model;
    // The drink starts as coffee.
    QCOMPARE(model.drink(), QStringLiteral("coffee"));
    QSignalSpy drink(&model, &SupportModel::drinkChanged);
    model.previewTip(QStringLiteral("round"));
    QCOMPARE(model.drink(), QStringLiteral("round"));
    // Previewing an unknown tip leaves the drink as it was. That is why only one drinkChanged is
    // counted.
    model.previewTip(QStringLiteral("nothing"));
    QCOMPARE(model.drink(), QStringLiteral("round"));
    QCOMPARE(drink.count(), 1);
    QCOMPARE(model.notice(), QString()); // pointing opens nothing
}

void SupportTest::dialogShowsTipsAndTheNotice()
{
    QStringList opened;
    // The model is declared first, so it outlives the component, the window and the root made from
    // it.
    SupportModel model;
    model.setOpener([&opened](const QString &url) { opened << url; });

    QQmlEngine engine;
    prepareQmlEngine(engine);
    QQmlComponent component(&engine);
    // The dialog sits in a host item so the model can be passed in as the host's initial property.
    component.setData(R"(
import QtQuick
import Quorvel.Support
Item {
    id: host
    property var model
    SupportDialog { objectName: "dialog"; viewModel: host.model }
}
)",
                      QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    QQuickWindow window;
    window.resize(900, 800);
    // Declared after the window, so the root is destroyed first when the test returns.
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(&model))}}));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *rootItem = qobject_cast<QQuickItem *>(root.get());
    rootItem->setParentItem(window.contentItem());
    rootItem->setSize(QSizeF(900, 800));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Looked up by object name and opened through its open method. QTRY waits until it reports
    // opened.
    QObject *dialog = root->findChild<QObject *>(QStringLiteral("dialog"));
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());

    QStringList texts;
    collectTexts(window.contentItem(), texts);
    for (const char *wanted :
         {"Support Quorvel", "A coffee", "A small thank you", "£3", "A pint", "£5", "A round", "£10",
          "Opens a Stripe payment page in your browser. Quorvel never sees your card details.",
          "Quorvel is free, and it always will be. There are no ads and nothing is locked away."}) {
        QVERIFY2(texts.contains(QString::fromUtf8(wanted)),
                 qPrintable(QString::fromUtf8(wanted) + QStringLiteral(" not in ") +
                            texts.join(QStringLiteral(" | "))));
    }
    // Before any choice, no thanks notice shows.
    QVERIFY(!texts.contains(QStringLiteral("Opened in your browser. Thank you for thinking of it.")));

    QQuickItem *pint = findTipButton(window.contentItem(), QStringLiteral("A pint, £5"));
    QVERIFY(pint);
    const QPoint centre = pint->mapToScene(QPointF(pint->width() / 2, pint->height() / 2)).toPoint();
    // Hovering the pint button previews it, so the drink becomes pint without anything being
    // opened.
    QTest::mouseMove(&window, centre);
    QTRY_COMPARE(model.drink(), QStringLiteral("pint"));

    // Clicking the same spot chooses the tip: the opener gets one URL and the thanks notice
    // appears.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(opened.size(), 1);
    texts.clear();
    collectTexts(window.contentItem(), texts);
    QVERIFY(texts.contains(QStringLiteral("Opened in your browser. Thank you for thinking of it.")));
}

QTEST_MAIN(SupportTest)
#include "support_test.moc"
