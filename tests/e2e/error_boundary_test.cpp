// A view of the main window that cannot be loaded or made: the board view, the stats view or the
// card panel, pointed at a document that is missing, does not compile, or fails while it is made.
// The whole program runs offscreen against the fake GitHub.
#include "board_driving.h"
#include "state/selection_state.h"
#include "ui/shell/app_context.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/interface_setup.h"
#include "ui_harness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::driving;

namespace {

// A document of the kind asked for in `dir`: "missing" (no file), "syntax" (does not compile) or
// "creation" (compiles, but cannot be made: a property it requires is never given).
QString brokenDocument(const QTemporaryDir &dir, const QString &kind)
{
    const QString path = dir.filePath(kind + QStringLiteral("View.qml"));
    QByteArray text;
    if (kind == QLatin1String("syntax"))
        text = "import QtQuick\nItem {\n    width: \n";
    else if (kind == QLatin1String("creation"))
        text = "import QtQuick\nItem {\n    property var viewModel\n    property string projectId\n"
               "    property string itemId\n    required property int neverGiven\n}\n";
    if (!text.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
    }
    return QUrl::fromLocalFile(path).toString();
}

// The document the view `slot` names is made from: "board", "stats" or "cardPanel".
QString documentOf(UiHarness &h, const QString &slot)
{
    AppContext *app = h.ui()->app();
    if (slot == QLatin1String("cardPanel"))
        return app->cardPanelUrl();
    const auto view = slot == QLatin1String("stats") ? views::View::Stats : views::View::Board;
    return app->views()->find(view) ? app->views()->find(view)->url() : QString();
}

void setDocumentOf(UiHarness &h, const QString &slot, const QString &url)
{
    AppContext *app = h.ui()->app();
    if (slot == QLatin1String("cardPanel"))
        app->setCardPanelUrl(url);
    else if (ContentView *view =
                 app->views()->find(slot == QLatin1String("stats") ? views::View::Stats : views::View::Board))
        view->setUrl(url);
}

// Shows the view that `slot` names: the board, its stats, or the card panel of "Write docs".
void showSlot(UiHarness &h, const Roadmap &roadmap, const QString &slot)
{
    QVERIFY(h.clickWhenShown(QStringLiteral("board_") + roadmap.projectId));
    if (slot == QLatin1String("stats")) {
        QVERIFY(h.clickWhenShown(QStringLiteral("viewStatsButton")));
    } else if (slot == QLatin1String("cardPanel")) {
        QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Write docs")), kWait);
        QTest::mouseClick(h.window(), Qt::LeftButton, {},
                          centreOf(cardItem(h.window(), QStringLiteral("Write docs"))));
    }
}

// The item that shows once the view of `slot` is there.
QString shownItem(const QString &slot)
{
    if (slot == QLatin1String("stats"))
        return QStringLiteral("statsView");
    if (slot == QLatin1String("cardPanel"))
        return QStringLiteral("titleText");
    return QStringLiteral("boardView");
}

bool boundaryShown(UiHarness &h)
{
    return h.item(QStringLiteral("errorBoundary")) && h.shows(QStringLiteral("Something went wrong")) &&
           h.item(QStringLiteral("tryAgainButton")) && h.item(QStringLiteral("backToBoardsButton"));
}

} // namespace

class ErrorBoundaryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void viewThatCannotBeShown_data();
    void viewThatCannotBeShown();
};

void ErrorBoundaryTest::viewThatCannotBeShown_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // how the message shown begins
    QTest::addColumn<QString>("action");  // the way out the user takes
    QTest::newRow("board view missing")
        << QStringLiteral("board") << QStringLiteral("missing")
        << QStringLiteral("missingView.qml: No such file or directory") << QStringLiteral("tryAgain");
    QTest::newRow("stats view that does not compile")
        << QStringLiteral("stats") << QStringLiteral("syntax")
        << QStringLiteral("syntaxView.qml:4: Expected token") << QStringLiteral("backToBoards");
    QTest::newRow("card panel that cannot be made")
        << QStringLiteral("cardPanel") << QStringLiteral("creation")
        << QStringLiteral("creationView.qml:6: Required property neverGiven") << QStringLiteral("tryAgain");
    QTest::newRow("stats view that cannot be made")
        << QStringLiteral("stats") << QStringLiteral("creation")
        << QStringLiteral("creationView.qml:6: Required property neverGiven") << QStringLiteral("tryAgain");
}

void ErrorBoundaryTest::viewThatCannotBeShown()
{
    QFETCH(QString, slot);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, action);
    QTemporaryDir dir;
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    h.tokens().token = QStringLiteral("ghp_boundary_token");
    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("main"), kWait);
    const QString good = documentOf(h, slot);
    QVERIFY(!good.isEmpty());
    const QString broken = brokenDocument(dir, kind);
    QVERIFY(!broken.isEmpty());
    setDocumentOf(h, slot, broken);

    // Instead of an empty area: the alert, the error's message and the two ways out.
    showSlot(h, roadmap, slot);
    QTRY_VERIFY2_WITH_TIMEOUT(boundaryShown(h), qPrintable(h.texts().join(QLatin1Char('|'))), kWait);
    const QString shown = h.ui()->shell()->renderError();
    QVERIFY(!shown.isEmpty());
    QVERIFY2(shown.startsWith(message), qPrintable(shown));
    QVERIFY(h.shows(shown));
    h.shot(QStringLiteral("error-boundary-") + slot);

    if (action == QLatin1String("tryAgain")) {
        // Still broken: the boundary comes straight back. Mended: the view is there again.
        QVERIFY(h.click(QStringLiteral("tryAgainButton")));
        QTRY_VERIFY_WITH_TIMEOUT(boundaryShown(h), kWait);
        setDocumentOf(h, slot, good);
        QVERIFY(h.click(QStringLiteral("tryAgainButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("errorBoundary")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.item(shownItem(slot)), kWait);
        QCOMPARE(h.ui()->selection()->selectedProjectId(), roadmap.projectId);
    } else {
        // Back to boards: no board is open, so the broken view is not asked for again.
        QVERIFY(h.click(QStringLiteral("backToBoardsButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("errorBoundary")), kWait);
        QVERIFY(h.ui()->selection()->selectedProjectId().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("Choose a board in the sidebar to get started")),
                                 kWait);
    }
    QVERIFY(h.ui()->shell()->renderError().isEmpty());
}

QTEST_MAIN(ErrorBoundaryTest)
#include "error_boundary_test.moc"
