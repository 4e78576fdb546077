// The board from the keyboard: a focused card, a card lifted and carried into the next lane, the
// "Move to…" menu, a search in GitHub's filter syntax with a part it did not understand, its
// completion, and the notice that offers to undo a move.
#include "../gallery.h"
#include "board_fixture.h"

#include "changes/undo_history.h"
#include "ui/board/board_keyboard.h"
#include "ui/board/board_view_model.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace quorvel;
using namespace quorvel::gallery;

namespace {

// Gives the card with this item id active focus as a Tab press would, then settles 50 ms so the
// scene takes the focus before the next key arrives. If cardItem finds no such card, only the wait
// happens.
void focusCard(QQuickWindow *window, const QString &itemId)
{
    if (QQuickItem *card = cardItem(window, itemId))
        card->forceActiveFocus(Qt::TabFocusReason);
    settle(50);
}

// Every state loads the same main window over a fixture with default options. Each branch either
// queues key presses to run once the window is shown, or records an undo entry before the window
// appears. Any other state name, including one with a typo, gets the plain board with nothing
// done.
QObject *buildBoardKeyboard(Context &context, const QString &state)
{
    BoardFixture f = buildBoardFixture(context, BoardFixtureOptions{});
    BoardViewModel *board = f.board;
    QObject *root = context.load(QStringLiteral("qrc:/Quorvel/Shell/Main.qml"),
                                 {{QStringLiteral("app"), QVariant::fromValue<QObject *>(f.app.app)}});
    if (state == QLatin1String("focused-card")) {
        context.afterShow([](QQuickWindow *window) {
            focusCard(window, sample::kCheckout);
            // One Down press after the focus is set, so the picture shows focus as the keyboard
            // leaves it and not only as code set it.
            QTest::keyClick(window, Qt::Key_Down);
        });
    } else if (state == QLatin1String("move-mode")) {
        context.afterShow([](QQuickWindow *window) {
            focusCard(window, sample::kCheckout);
            // M lifts the focused card. The 50 ms settles between presses let each key take effect
            // before the next one reads the board's state.
            QTest::keyClick(window, Qt::Key_M);
            settle(50);
            QTest::keyClick(window, Qt::Key_Right);
            settle(50);
            QTest::keyClick(window, Qt::Key_Down);
        });
        // The shot is held until the keyboard controller reports a card in motion, so it is never
        // taken before the lift has registered.
        context.waitFor([board] { return board->keyboard()->moving(); });
    } else if (state == QLatin1String("move-menu")) {
        context.afterShow([](QQuickWindow *window) {
            focusCard(window, sample::kCheckout);
            // Shift+F10 opens the "Move to…" menu, and Down then steps into its entries.
            QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
            settle(50);
            QTest::keyClick(window, Qt::Key_Down);
        });
    } else if (state == QLatin1String("filter-search")) {
        context.afterShow([](QQuickWindow *window) {
            // The query mixes parts of the filter syntax the search understands with one the
            // file's header says it does not.
            typeText(window, findItem(window, QStringLiteral("searchField")),
                     QStringLiteral("is:issue -label:docs milestone:v2"));
        });
    } else if (state == QLatin1String("filter-completion")) {
        context.afterShow([](QQuickWindow *window) {
            // The prefix "label:" is typed with no value after it, which leaves the search at the
            // point where completion is offered.
            typeText(window, findItem(window, QStringLiteral("searchField")), QStringLiteral("label:"));
        });
    } else if (state == QLatin1String("collapsed-lane-focus")) {
        // A card lifted into the collapsed Done lane: the lane's button holds the focus (the
        // gallery's board has no GitHub to put it down on).
        context.afterShow([](QQuickWindow *window) {
            focusCard(window, sample::kCheckout);
            QTest::keyClick(window, Qt::Key_M);
            // After the lift, three Right presses carry the card three lanes over, into the
            // collapsed Done lane. Each press waits 50 ms first.
            for (int i = 0; i < 3; ++i) {
                settle(50);
                QTest::keyClick(window, Qt::Key_Right);
            }
            // This wait is longer than the others so the collapsed lane's button has taken focus
            // before the picture is taken.
            settle(100);
        });
        context.waitFor([board] { return board->keyboard()->moving(); });
    } else if (state == QLatin1String("undo-notice")) {
        Change move;
        move.kind = ChangeKind::Move;
        move.projectId = sample::kProject;
        move.itemId = sample::kCheckout;
        move.toOptionId = QStringLiteral("done");
        move.toOptionName = QStringLiteral("Done");
        move.baseOptionId = QStringLiteral("todo");
        move.baseOptionName = QStringLiteral("Todo");
        board->undo()->recordChange(move);
    }
    return root;
}

} // namespace

// Registers the screen with every state it can render.
QUORVEL_GALLERY_SCREEN(board_keyboard, buildBoardKeyboard, QStringLiteral("focused-card"),
                       QStringLiteral("move-mode"), QStringLiteral("move-menu"),
                       QStringLiteral("filter-search"), QStringLiteral("filter-completion"),
                       QStringLiteral("undo-notice"), QStringLiteral("collapsed-lane-focus"))
