// The card detail panel beside the board: an issue with everything filled in, the title being
// edited, the label picker, a comment preview, a draft, a pull request, offline with queued
// changes and a queued comment, the delete confirmation, comments that failed to load, and the
// question before undo deletes a posted comment.
#include "../gallery.h"
#include "board_fixture.h"

#include "board/board_queries.h"
#include "board/query_cache.h"
#include "changes/undo_history.h"
#include "ui/board/board_view_model.h"
#include "ui/card_panel/card_panel_view_model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>

using namespace quorvel;
using namespace quorvel::gallery;

namespace {

// The screen is built in a fixed order. Options are chosen from the state, the fixture is built,
// and the cache is seeded for the offline state. Then the main window is loaded and the card is
// opened after show. The state's own steps follow, and last comes a wait until the comments are in
// the state the picture needs.
QObject *buildCardPanel(Context &context, const QString &state)
{
    BoardFixtureOptions options;
    // The checkout issue is opened unless the state is "draft" or "pull-request", which open the
    // draft and the pull request instead.
    QString open = sample::kCheckout;
    if (state == QLatin1String("draft"))
        open = sample::kDraft;
    if (state == QLatin1String("pull-request"))
        open = sample::kHero;
    if (state == QLatin1String("comments-failed"))
        options.commentsFail = true;
    // This is assigned from the comparison, so every other state leaves markup names off.
    options.markupNames = state == QLatin1String("markup-names");
    if (state == QLatin1String("offline-queued")) {
        options.online = false;
        // The queue holds three changes, oldest first: a move, a label change and a comment. Only
        // the label change is marked Failed; the other two keep the default Pending state.
        options.changes = {
            sampleMove(QStringLiteral("c1"), sample::kCheckout,
                       QStringLiteral("Checkout fails when the basket holds a gift card"),
                       QStringLiteral("todo"), QStringLiteral("doing")),
            sampleLabelChange(QStringLiteral("c2"), sample::kCheckout,
                              QStringLiteral("Checkout fails when the basket holds a gift card"),
                              QStringLiteral("p1"), ChangeState::Failed),
            sampleComment(QStringLiteral("c3"), sample::kCheckout,
                          QStringLiteral("Checkout fails when the basket holds a gift card"),
                          QStringLiteral("Retested on staging:\n- Visa works\n- gift card still fails")),
        };
    }

    BoardFixture f = buildBoardFixture(context, options);
    // Seeding happens after buildBoardFixture because the cache belongs to the fixture it returns.
    if (state == QLatin1String("offline-queued")) {
        // The comments were loaded when the card was last opened online.
        QueryCache *cache = f.app.cache;
        // The key uses repository octo/website and issue 142, the same pair the undo-comment state
        // posts to.
        const QueryKey key = query_keys::issueComments(QStringLiteral("octo/website"), 142);
        cache->hydrate(key,
                       QVariant(QJsonArray{QJsonObject{
                           {"id", 9001},
                           {"user", QJsonObject{{"login", "mara"}, {"avatar_url", ""}}},
                           {"created_at", "2024-03-10T09:12:00Z"},
                           {"html_url", "https://github.com/octo/website/issues/142#issuecomment-9001"},
                           {"body_html", "<p>I can reproduce this with any gift card.</p>"},
                           {"body", "I can reproduce this with any gift card."}}}),
                       galleryNow().toMSecsSinceEpoch() - 3600000);
    }
    CardPanelViewModel *panel = f.panel;
    BoardViewModel *board = f.board;

    QObject *root = context.load(QStringLiteral("qrc:/Quorvel/Shell/Main.qml"),
                                 {{QStringLiteral("app"), QVariant::fromValue<QObject *>(f.app.app)}});
    // Opened once the board is on screen, as a click on the card would.
    context.afterShow([board, open](QQuickWindow *) { board->openCard(open); });

    if (state == QLatin1String("edit-title")) {
        context.afterShow([](QQuickWindow *window) {
            // A click on the title text is followed by typing into the title field, so " (Safari)"
            // is typed into the field after the existing title.
            click(window, findItem(window, QStringLiteral("titleText")));
            QQuickItem *field = findItem(window, QStringLiteral("titleField"));
            typeText(window, field, QStringLiteral(" (Safari)"));
        });
    }
    if (state == QLatin1String("label-picker")) {
        // The picker is opened in one step and filtered with "i" in a second step, so the filter
        // field is looked up only after the picker has been opened.
        context.afterShow(
            [](QQuickWindow *window) { click(window, findItem(window, QStringLiteral("editLabels"))); });
        context.afterShow([](QQuickWindow *window) {
            typeText(window, findItem(window, QStringLiteral("labelFilter")), QStringLiteral("i"));
        });
    }
    if (state == QLatin1String("comment-preview")) {
        context.afterShow([panel](QQuickWindow *) {
            // The text is set and the preview requested straight on the thread view-model. The
            // header says the Markdown preview is answered by a local backend, and the wait below
            // holds the picture until previewShown turns true.
            panel->commentThread()->setCommentText(
                QStringLiteral("Fixed in #152, please retest on staging."));
            panel->commentThread()->preview();
        });
        context.waitFor([panel] { return panel->commentThread()->previewShown(); });
    }
    if (state == QLatin1String("undo-comment")) {
        // A comment just posted, and Ctrl+Z: the question before it is deleted on GitHub.
        context.afterShow([board](QQuickWindow *) {
            // The posted comment and its result are made by hand; the result carries only the
            // comment id 9002. The comment is recorded and then undone at once, which brings up
            // the question instead of a deletion.
            AddCommentInput posted{sample::kCheckout, QStringLiteral("octo/website"), 142,
                                   QStringLiteral("Retested on staging: still fails.")};
            MutationResult result;
            result.comment = QJsonObject{{QStringLiteral("id"), 9002}};
            board->undo()->recordComment(posted, result,
                                         QStringLiteral("Checkout fails when the basket holds a gift card"));
            board->undo()->undo();
        });
    }
    if (state == QLatin1String("delete-confirm")) {
        context.afterShow(
            [](QQuickWindow *window) { click(window, findItem(window, QStringLiteral("deleteButton"))); });
    }
    // These three states show the comments, which sit at the end of the panel, so the view is
    // scrolled to the bottom as a user would scroll.
    if (state == QLatin1String("comment-preview") || state == QLatin1String("offline-queued") ||
        state == QLatin1String("comments-failed")) {
        // The comments are at the end of the panel: scroll there, as the user would.
        context.afterShow([](QQuickWindow *window) {
            QQuickItem *scroll = findItem(window, QStringLiteral("panelScroll"));
            // The scroll view's contentItem is taken as the flickable. If either one is missing,
            // the step does nothing.
            auto *flickable = scroll ? scroll->property("contentItem").value<QQuickItem *>() : nullptr;
            if (!flickable)
                return;
            // The 100 ms settle lets the layout finish before contentHeight is read.
            settle(100);
            // The end offset is negative when the content is shorter than the view, and it is
            // clamped to 0. For example, contentHeight 600 and height 800 give -200, so contentY
            // is set to 0.
            const qreal end = flickable->property("contentHeight").toReal() - flickable->height();
            flickable->setProperty("contentY", std::max<qreal>(0, end));
        });
    }
    // comments-failed waits for the error text to appear. offline-queued and draft wait for
    // nothing. Every other state waits until at least one comment has loaded.
    if (state == QLatin1String("comments-failed"))
        context.waitFor([panel] { return !panel->commentThread()->commentsError().isEmpty(); });
    else if (state != QLatin1String("offline-queued") && state != QLatin1String("draft"))
        context.waitFor([panel] { return !panel->commentThread()->comments().isEmpty(); });
    return root;
}

} // namespace

// "issue" has no branch of its own, so it renders the checkout card with default options.
QUORVEL_GALLERY_SCREEN(card_panel, buildCardPanel, QStringLiteral("issue"), QStringLiteral("edit-title"),
                       QStringLiteral("label-picker"), QStringLiteral("comment-preview"),
                       QStringLiteral("draft"), QStringLiteral("pull-request"),
                       QStringLiteral("offline-queued"), QStringLiteral("delete-confirm"),
                       QStringLiteral("comments-failed"), QStringLiteral("markup-names"),
                       QStringLiteral("undo-comment"))
