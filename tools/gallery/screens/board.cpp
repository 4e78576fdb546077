// The board view in the main window: waiting screens (loading, error, no Status field, offline
// and never opened), a full board over several repositories, searching, offline with changes
// waiting, a conflict with the review open, filters, collapsed lanes, older done cards, a drag
// held over another lane, the add-card form, names made of markup and lanes left empty by a filter.
#include "../gallery.h"
#include "board_fixture.h"
#include "hostile_data.h"

#include "changes/change_queue.h"
#include "changes/replay.h"
#include "github/connectivity_monitor.h"
#include "ui/board/board_view_model.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace quorvel;
using namespace quorvel::gallery;

namespace {

// Each state first adjusts the fixture options. States not named in this chain, such as populated,
// searching, collapsed-lanes, done-older, dragging and add-card, keep the options as constructed
// and differ only in the steps further down.
QObject *buildBoard(Context &context, const QString &state)
{
    BoardFixtureOptions options;
    // These values are the fields modes that buildBoardFixture checks. "loading" and "never" never
    // answer, "error" fails with a 502, and "no-status" gives columns without a Status field.
    if (state == QLatin1String("loading"))
        options.fields = QStringLiteral("loading");
    else if (state == QLatin1String("error"))
        options.fields = QStringLiteral("error");
    else if (state == QLatin1String("no-status-field"))
        options.fields = QStringLiteral("no-status");
    else if (state == QLatin1String("offline-never-opened")) {
        // "never" leaves the cache empty and the columns loader waiting forever, and together with
        // the offline flag this shows a board that was never opened before going offline.
        options.fields = QStringLiteral("never");
        options.online = false;
    } else if (state == QLatin1String("offline-waiting")) {
        options.online = false;
        // Three changes waiting to be sent: a move, a title edit and a new card. All are pending
        // because no state is given.
        options.changes = {
            sampleMove(QStringLiteral("c1"), sample::kPricing, QStringLiteral("New pricing page"),
                       QStringLiteral("doing"), QStringLiteral("review")),
            sampleTitleEdit(QStringLiteral("c2"), sample::kCookie,
                            QStringLiteral("Cookie banner covers the menu on phones"),
                            QStringLiteral("Cookie banner hides the menu on small phones")),
            sampleCreate(QStringLiteral("launch"), QStringLiteral("Plan the launch party")),
        };
    } else if (state == QLatin1String("conflict-review")) {
        // Two conflicts, one failure and one pending move, so the review shows every kind of row.
        options.changes = {
            sampleMove(QStringLiteral("c1"), sample::kCheckout,
                       QStringLiteral("Checkout fails when the basket holds a gift card"),
                       QStringLiteral("todo"), QStringLiteral("doing"), ChangeState::Conflict),
            sampleTitleEdit(QStringLiteral("c2"), sample::kPricing, QStringLiteral("New pricing page"),
                            QStringLiteral("New pricing page with yearly plans"), ChangeState::Conflict),
            sampleLabelChange(QStringLiteral("c3"), sample::kHero,
                              QStringLiteral("Hero image loads twice on Safari"), QStringLiteral("p1"),
                              ChangeState::Failed),
            sampleMove(QStringLiteral("c4"), sample::kCookie,
                       QStringLiteral("Cookie banner covers the menu on phones"), QStringLiteral("todo"),
                       QStringLiteral("doing")),
        };
    } else if (state == QLatin1String("markup-names")) {
        // A title, a lane and a label made of markup, with the review open on a move of that card.
        options.markupNames = true;
        Change move = sampleMove(QStringLiteral("c1"), sample::kCheckout, fakegithub::hostile::kTitle,
                                 QStringLiteral("todo"), QStringLiteral("review"), ChangeState::Conflict);
        // sampleMove already wrote its message using the sample lane name. After the lane name is
        // replaced, the message is built again so it names the markup lane too.
        move.toOptionName = fakegithub::hostile::kLane;
        move.message = moveConflictMessage(QStringLiteral("Done"), move.toOptionName);
        options.changes = {move};
    } else if (state == QLatin1String("rate-limit-waiting")) {
        // Back online with edits waiting, and GitHub has asked for a pause.
        options.changes = {
            sampleMove(QStringLiteral("c1"), sample::kPricing, QStringLiteral("New pricing page"),
                       QStringLiteral("doing"), QStringLiteral("review")),
            sampleMove(QStringLiteral("c2"), sample::kCookie,
                       QStringLiteral("Cookie banner covers the menu on phones"), QStringLiteral("todo"),
                       QStringLiteral("doing")),
        };
    } else if (state == QLatin1String("empty-lanes")) {
        // One label chosen that only a done card carries: the other lanes stand empty.
        options.activeLabels = {QStringLiteral("accessibility")};
    } else if (state == QLatin1String("filters")) {
        options.showAllRepos = false;
        options.activeLabels = {QStringLiteral("bug")};
    }

    // The view-model adjustments below need the board built from these options, so they come after
    // this call.
    BoardFixture f = buildBoardFixture(context, options);
    BoardViewModel *board = f.board;
    if (state == QLatin1String("collapsed-lanes"))
        board->setLaneCollapsed(QStringLiteral("review"), true);
    // Setting false opens the done lane, which shows the older done cards.
    if (state == QLatin1String("done-older"))
        board->setLaneCollapsed(QStringLiteral("done"), false);
    if (state == QLatin1String("rate-limit-waiting"))
        f.monitor->rateLimits()->pauseUntil(QDateTime::currentMSecsSinceEpoch() + 42 * 60000);

    // Main.qml gets the fixture's app context as its "app" property, and through it the board and
    // card panel.
    QObject *root = context.load(QStringLiteral("qrc:/Quorvel/Shell/Main.qml"),
                                 {{QStringLiteral("app"), QVariant::fromValue<QObject *>(f.app.app)}});

    if (state == QLatin1String("searching")) {
        context.afterShow([](QQuickWindow *window) {
            typeText(window, findItem(window, QStringLiteral("searchField")), QStringLiteral("page"));
        });
    }
    // Both states open the review after the window shows, so their queued changes appear in the
    // picture.
    if (state == QLatin1String("conflict-review") || state == QLatin1String("markup-names")) {
        context.afterShow(
            [](QQuickWindow *window) { click(window, findItem(window, QStringLiteral("reviewToggle"))); });
    }
    if (state == QLatin1String("dragging")) {
        // Press on a card and move it, in small steps, over the next lane; the button stays down.
        context.afterShow([](QQuickWindow *window) {
            QQuickItem *card = cardItem(window, sample::kCheckout);
            QQuickItem *lane = laneItem(window, QStringLiteral("In Progress"));
            if (!card || !lane)
                return;
            // The press lands at the card's horizontal centre, 24 px below its top. The target is
            // 150 px down the middle of the lane.
            const QPoint from = card->mapToScene(QPointF(card->width() / 2, 24)).toPoint();
            const QPoint to = lane->mapToScene(QPointF(lane->width() / 2, 150)).toPoint();
            QTest::mousePress(window, Qt::LeftButton, {}, from);
            // Twelve steps of 20 ms each. With a start of (100, 200) and a target of (400, 350),
            // step 6 reaches (250, 275). The button is never released, so the drag is still held
            // when the picture is taken.
            for (int i = 1; i <= 12; ++i) {
                QTest::mouseMove(window, from + (to - from) * i / 12);
                settle(20);
            }
        });
        // The picture waits until the board reports the drag as started, for at most five seconds.
        context.waitFor([board] { return board->drag()->dragging(); });
    }
    if (state == QLatin1String("add-card")) {
        // Opening the form and typing are two steps, so 30 ms of events pass between them. The
        // typing goes to whatever then has active focus, which is expected to be the form's field.
        context.afterShow([](QQuickWindow *window) {
            if (QQuickItem *lane = laneItem(window, QStringLiteral("Todo")))
                lane->setProperty("addOpen", true);
        });
        context.afterShow([](QQuickWindow *window) {
            if (QQuickItem *focused = window->activeFocusItem())
                typeText(window, focused, QStringLiteral("Plan the launch party"));
        });
    }
    return root;
}

} // namespace

// Sixteen states, each rendered light and dark at two sizes, makes 64 pictures for this screen.
QUORVEL_GALLERY_SCREEN(board, buildBoard, QStringLiteral("loading"), QStringLiteral("error"),
                       QStringLiteral("no-status-field"), QStringLiteral("offline-never-opened"),
                       QStringLiteral("populated"), QStringLiteral("searching"),
                       QStringLiteral("offline-waiting"), QStringLiteral("conflict-review"),
                       QStringLiteral("filters"), QStringLiteral("collapsed-lanes"),
                       QStringLiteral("done-older"), QStringLiteral("dragging"), QStringLiteral("add-card"),
                       QStringLiteral("markup-names"), QStringLiteral("empty-lanes"),
                       QStringLiteral("rate-limit-waiting"))
