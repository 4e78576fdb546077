// The card panel's view-model against the fake GitHub: what each edit sends (and when it sends
// nothing), comments, the footer actions, and the review actions on queued Changes.
#include "card_panel_rig.h"
#include "ui/card_panel/card_panel_rules.h"
#include "ui/card_panel/card_panel_view_model.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <map>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;

// Each test builds its own PanelRig; asynchronous actions are awaited with rig.finished(name),
// which also removes the matched entry so a second wait on the same name needs a second action.
class CardPanelViewModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data();
    void rules();
    void titleCommit_data();
    void titleCommit();
    void descriptionAndEscape();
    void statusSelectMoves();
    void labelsAddAndRemove();
    void commentsPostPreviewEditDelete();
    void commentsTakenBackOfflineLeaveTheThread();
    void closeReopenAndDelete();
    void convertDraft();
    void offlineQueuesAndBlocks();
    void localCardDeletedOffline();
    void conflictAndFailureActions();
    void panelStateResetsWhenCardChanges();
    void typingNotifiesOnlyWhatChanged_data();
    void typingNotifiesOnlyWhatChanged();
};

void CardPanelViewModelTest::rules_data()
{
    // Each row gives a card's type, item id and node id, and the expected text route, whether it
    // has a comment thread, and whether its text is read-only.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<QString>("nodeId");
    QTest::addColumn<int>("route");
    QTest::addColumn<bool>("thread");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("issue") << "ISSUE"
                           << "PVTI_1"
                           << "I_1" << int(TextRoute::Issue) << true << false;
    // Without a node id an issue's text has no route, yet it still counts as threaded.
    QTest::newRow("issue without node") << "ISSUE"
                                        << "PVTI_1"
                                        << "" << int(TextRoute::None) << true << false;
    // A pull request's text is read-only and has no route, though it keeps its thread.
    QTest::newRow("pull request") << "PULL_REQUEST"
                                  << "PVTI_2"
                                  << "PR_1" << int(TextRoute::None) << true << true;
    QTest::newRow("draft") << "DRAFT_ISSUE"
                           << "PVTI_3"
                           << "DI_1" << int(TextRoute::Draft) << false << false;
    // A local item, marked by the "local:" prefix and without a node id, still edits its text as a
    // draft.
    QTest::newRow("local draft") << "DRAFT_ISSUE"
                                 << "local:x"
                                 << "" << int(TextRoute::Draft) << false << false;
}

// Builds a Card from the row and checks the pure rule functions on it; cards other than drafts get
// a repository and issue number 4, as a synced issue or pull request would have.
void CardPanelViewModelTest::rules()
{
    QFETCH(QString, type);
    QFETCH(QString, itemId);
    QFETCH(QString, nodeId);
    Card card;
    card.type = type;
    card.itemId = itemId;
    // Left unset when the row has no node id, which is what the rows without one exercise.
    if (!nodeId.isEmpty())
        card.issueNodeId = nodeId;
    if (type != QLatin1String("DRAFT_ISSUE")) {
        card.sourceRepoFullName = QStringLiteral("octo/repo");
        card.issueNumber = 4;
    }
    QFETCH(int, route);
    QFETCH(bool, thread);
    QFETCH(bool, readOnly);
    QCOMPARE(int(textRoute(card)), route);
    QCOMPARE(hasThread(card), thread);
    QCOMPARE(hasReadOnlyText(card), readOnly);
    // Without the flag only the "local:" item is blocked; with it set, every row is.
    QCOMPARE(isBlocked(card, false), itemId.startsWith(QLatin1String("local:")));
    QVERIFY(isBlocked(card, true));

    // Labels and state need a node id.
    card.labels = {Label{QStringLiteral("L1"), QStringLiteral("bug"), QStringLiteral("d73a4a")}};
    using Action = std::optional<LabelAction>;
    // In these rows label actions depend only on the node id: L1 is on the card so it is removed,
    // L2 is added, and both are empty without a node id, the "DI_1" draft included.
    QCOMPARE(labelAction(card, QStringLiteral("L1")),
             nodeId.isEmpty() ? Action() : Action(LabelAction::Remove));
    QCOMPARE(labelAction(card, QStringLiteral("L2")), nodeId.isEmpty() ? Action() : Action(LabelAction::Add));
    card.state = QStringLiteral("OPEN");
    // An OPEN card toggles to CLOSED; without a node id there is no state to send.
    QCOMPARE(toggledIssueState(card), nodeId.isEmpty() ? QString() : QStringLiteral("CLOSED"));

    const QList<Label> all{{QStringLiteral("a"), QStringLiteral("Bug"), {}},
                           {QStringLiteral("b"), QStringLiteral("docs"), {}}};
    // Matching ignores case: "bU" keeps "Bug" only, and an empty filter keeps both labels.
    QCOMPARE(filterLabels(all, QStringLiteral("bU")).size(), 1);
    QCOMPARE(filterLabels(all, QString()).size(), 2);
}

void CardPanelViewModelTest::titleCommit_data()
{
    QTest::addColumn<QString>("draft");
    // The third column counts the UpdateIssue requests sent.
    QTest::addColumn<QString>("expected"); // GitHub's title afterwards
    QTest::addColumn<int>("sent");
    QTest::newRow("new title, trimmed") << "  Renamed  "
                                        << "Renamed" << 1;
    // Trimmed to nothing, the draft is dropped and the title stays.
    QTest::newRow("only spaces") << "   "
                                 << "Issue 1" << 0;
    // Trimmed, "Issue 1 " equals the current title, so no request is sent.
    QTest::newRow("unchanged") << "Issue 1 "
                               << "Issue 1" << 0;
}

void CardPanelViewModelTest::titleCommit()
{
    QFETCH(QString, draft);
    PanelRig rig;
    rig.open(0);
    QCOMPARE(rig.panel->title(), QStringLiteral("Issue 1"));
    rig.panel->beginTitleEdit();
    QVERIFY(rig.panel->editingTitle());
    rig.panel->setTitleDraft(draft);
    rig.panel->commitTitle();
    QVERIFY(!rig.panel->editingTitle());
    QFETCH(int, sent);
    QFETCH(QString, expected);
    // Waited on only when a request is expected; with nothing sent, finished() would spend its
    // 20-second wait and answer false.
    if (sent)
        QVERIFY(rig.finished(QStringLiteral("title")));
    QCOMPARE(rig.fake.requestCount(QStringLiteral("UpdateIssue")), sent);
    QCOMPARE(rig.issue(0)->title, expected);
    // The panel's title follows what GitHub holds, whether or not anything was sent.
    QCOMPARE(rig.panel->title(), rig.issue(0)->title);
}

void CardPanelViewModelTest::descriptionAndEscape()
{
    PanelRig rig;
    rig.open(0);
    // Escape restores and sends nothing.
    rig.panel->beginBodyEdit();
    rig.panel->setBodyDraft(QStringLiteral("thrown away"));
    rig.panel->cancelBody();
    // Cancelling puts the draft back to the card's body.
    QCOMPARE(rig.panel->bodyDraft(), QStringLiteral("Body 1"));
    // Leaving with the same text (line endings aside) sends nothing.
    rig.panel->beginBodyEdit();
    // "Body 1\r\n" counts as the same text as "Body 1", so the commit sends nothing.
    rig.panel->setBodyDraft(QStringLiteral("Body 1\r\n"));
    rig.panel->commitBody();
    QCOMPARE(rig.fake.requestCount(QStringLiteral("UpdateIssue")), 0);
    rig.panel->beginBodyEdit();
    rig.panel->setBodyDraft(QStringLiteral("New body\n"));
    rig.panel->commitBody();
    QVERIFY(rig.finished(QStringLiteral("body")));
    // The trailing newline is gone, and the title is untouched, so the update changed only the
    // body.
    QCOMPARE(rig.issue(0)->body, QStringLiteral("New body"));
    QCOMPARE(rig.issue(0)->title, QStringLiteral("Issue 1"));
}

void CardPanelViewModelTest::statusSelectMoves()
{
    PanelRig rig;
    rig.open(1);
    // The options come from the project columns the rig put in the cache, in the rig's order.
    const QVariantList options = rig.panel->statusOptions();
    QCOMPARE(options.size(), 3);
    for (qsizetype i = 0; i < options.size(); ++i) {
        const auto option = options.at(i).value<StatusOptionData>();
        QCOMPARE(option.id, rig.optionIds[i]);
        QCOMPARE(option.name, rig.optionNames[i]);
    }
    // Card 1 starts at the first option; moving to index 2 sends the move and the panel follows
    // the remote value.
    QCOMPARE(rig.panel->statusIndex(), 0);
    rig.panel->moveTo(2);
    QVERIFY(rig.finished(QStringLiteral("move")));
    QCOMPARE(rig.remoteOption(rig.itemIds[1]), rig.optionIds[2]);
    QCOMPARE(rig.panel->statusIndex(), 2);
}

void CardPanelViewModelTest::labelsAddAndRemove()
{
    PanelRig rig;
    rig.open(0);
    CardLabelPicker *picker = rig.panel->labelPicker();
    picker->toggle();
    QVERIFY(picker->isOpen());
    // The label list loads through the rig's labelsQuery, so it is waited for.
    QTRY_COMPARE(picker->labels().size(), 1);
    // Each keystroke of the filter tells what it changed, and only that.
    QSignalSpy opened(picker, &CardLabelPicker::openChanged);
    QSignalSpy filtered(picker, &CardLabelPicker::filterChanged);
    QSignalSpy listed(picker, &CardLabelPicker::labelsChanged);
    QSignalSpy panelState(rig.panel.get(), &CardPanelViewModel::cardChanged);
    picker->setFilter(QStringLiteral("zzz"));
    QCOMPARE(picker->labels().size(), 0);
    picker->setFilter(QStringLiteral("zz"));
    // "zzz" empties the list, one labelsChanged; "zz" still matches nothing, so two filter changes
    // but no second list change, and neither openChanged nor cardChanged.
    QCOMPARE(filtered.count(), 2);
    QCOMPARE(listed.count(), 1); // still none: nothing to redraw
    QCOMPARE(opened.count(), 0);
    QCOMPARE(panelState.count(), 0);
    // "BU" matches the one label regardless of case, and it is not yet on the card.
    picker->setFilter(QStringLiteral("BU"));
    QCOMPARE(picker->labels().first().value<LabelRowData>().onCard, false);
    // Chosen in the list, the label is added; chosen again, removed.
    picker->choose(rig.labelId);
    QVERIFY(rig.finished(QStringLiteral("label")));
    QCOMPARE(rig.issue(0)->labelIds, QStringList{rig.labelId});
    QCOMPARE(rig.panel->labels().size(), 1);
    QCOMPARE(rig.panel->labels().first().value<LabelRowData>().id, rig.labelId);
    QCOMPARE(picker->labels().first().value<LabelRowData>().onCard, true);
    rig.panel->toggleLabel(rig.labelId);
    QVERIFY(rig.finished(QStringLiteral("label")));
    QVERIFY(rig.issue(0)->labelIds.isEmpty());
    picker->close();
    QVERIFY(!picker->isOpen());
    // Closing clears the filter as well as the open flag.
    QCOMPARE(picker->filter(), QString());
}

void CardPanelViewModelTest::commentsPostPreviewEditDelete()
{
    PanelRig rig;
    // A comment carrying a javascript link, a remote image and an onclick handler, to check what
    // its rendered HTML keeps.
    fakegithub::Comment hostile;
    hostile.id = 901;
    hostile.body = QStringLiteral("[x](javascript:alert(1)) <img src=\"http://evil/x.png\" onclick=\"y()\">");
    hostile.user.login = QStringLiteral("mona");
    hostile.createdAt = QStringLiteral("2026-01-02T03:04:05Z");
    rig.issue(0)->comments << hostile;
    rig.open(0);
    QTRY_VERIFY(!rig.panel->commentThread()->commentsLoading());
    QCOMPARE(rig.panel->commentThread()->comments().size(), 1);
    const QString html = rig.panel->commentThread()->comments().first().value<CommentRowData>().html;
    // The comment's own words may mention these; only markup that carries them is a fault.
    const auto markup = [&html](const QString &pattern) {
        return html.contains(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    };
    QVERIFY(!markup(QStringLiteral("<a\\b[^>]*href=\"javascript")));
    QVERIFY(!markup(QStringLiteral("<img\\b[^>]*src=\"http:")));
    QVERIFY(!markup(QStringLiteral("<[a-z][^>]*\\sonclick=")));

    // Preview, then post.
    rig.panel->commentThread()->setCommentText(QStringLiteral("**hello**"));
    rig.panel->commentThread()->preview();
    QVERIFY(rig.finished(QStringLiteral("preview")));
    QCOMPARE(rig.panel->commentThread()->commentMode(), QStringLiteral("preview"));
    QVERIFY(rig.panel->commentThread()->previewHtml().contains(QLatin1String("hello")));
    rig.panel->commentThread()->postComment();
    QVERIFY(rig.finished(QStringLiteral("post")));
    QCOMPARE(rig.issue(0)->comments.size(), 2);
    QCOMPARE(rig.issue(0)->comments.last().body, QStringLiteral("**hello**"));
    QCOMPARE(rig.panel->commentThread()->commentText(), QString());
    QCOMPARE(rig.panel->commentThread()->commentMode(), QStringLiteral("write"));
    QVERIFY(!rig.panel->commentThread()->previewShown());
    // The thread reloads after posting, so the new comment is waited for.
    QTRY_COMPARE(rig.panel->commentThread()->comments().size(), 2);

    // Edit the new comment; an empty text saves nothing.
    const qint64 id = rig.issue(0)->comments.last().id;
    rig.panel->commentThread()->beginEditComment(id);
    QCOMPARE(rig.panel->commentThread()->editCommentDraft(), QStringLiteral("**hello**"));
    // A draft of only spaces saves nothing and never starts saving.
    rig.panel->commentThread()->setEditCommentDraft(QStringLiteral("  "));
    rig.panel->commentThread()->saveComment();
    QVERIFY(!rig.panel->commentThread()->savingComment());
    rig.panel->commentThread()->setEditCommentDraft(QStringLiteral("edited"));
    rig.panel->commentThread()->saveComment();
    QVERIFY(rig.finished(QStringLiteral("editComment")));
    QCOMPARE(rig.issue(0)->comments.last().body, QStringLiteral("edited"));
    // A saved edit leaves no comment being edited, shown as id 0.
    QCOMPARE(rig.panel->commentThread()->editingCommentId(), 0);

    // Delete asks first; cancelling keeps it.
    rig.panel->commentThread()->askDeleteComment(id);
    QCOMPARE(rig.panel->commentThread()->commentAwaitingDelete(), id);
    rig.panel->commentThread()->cancelDeleteComment();
    rig.panel->commentThread()->askDeleteComment(id);
    rig.panel->commentThread()->confirmDeleteComment();
    QVERIFY(rig.finished(QStringLiteral("deleteComment")));
    QCOMPARE(rig.issue(0)->comments.size(), 1);

    // A refused post keeps the text and shows GitHub's message.
    rig.fake.setFault(QStringLiteral("POST /repos/:owner/:repo/issues/:number/comments"),
                      fakegithub::Fault::withStatus(422, R"({"message":"Body is too long"})"));
    rig.panel->commentThread()->setCommentText(QStringLiteral("again"));
    rig.panel->commentThread()->postComment();
    QVERIFY(!rig.finished(QStringLiteral("post")));
    QVERIFY(!rig.panel->commentThread()->postError().isEmpty());
    QCOMPARE(rig.panel->commentThread()->commentText(), QStringLiteral("again"));
}

// A comment undone offline leaves the thread at once: by its id, or, posted from the queue, as
// the newest comment with its text. Discarded or already sent deletes take nothing.
void CardPanelViewModelTest::commentsTakenBackOfflineLeaveTheThread()
{
    // Builds thread rows and DeleteComment changes to drive withoutTakenBack directly, without the
    // rig.
    const auto comment = [](qint64 id, const QString &body) {
        PanelComment c;
        c.id = id;
        c.body = body;
        return c;
    };
    const QList<PanelComment> thread{comment(1, QStringLiteral("ok")), comment(2, QStringLiteral("same")),
                                     comment(3, QStringLiteral("same")), comment(4, QStringLiteral("last"))};
    const auto takeBack = [](qint64 id, const QString &body, ChangeState state = ChangeState::Pending) {
        Change c;
        c.kind = ChangeKind::DeleteComment;
        c.commentId = id;
        c.body = body;
        c.state = state;
        return c;
    };
    const auto ids = [](const QList<PanelComment> &comments) {
        QList<qint64> out;
        for (const PanelComment &c : comments)
            out << c.id;
        return out;
    };
    // A take-back with an id removes that comment: 4 goes.
    QCOMPARE(ids(withoutTakenBack(thread, {takeBack(4, QString())})), (QList<qint64>{1, 2, 3}));
    // With no id the newest comment with that text goes; "same " matches "same", so 3 goes and 2,
    // the older one, stays.
    QCOMPARE(ids(withoutTakenBack(thread, {takeBack(0, QStringLiteral("same "))})), (QList<qint64>{1, 2, 4}));
    // Two take-backs of the same text remove both matches, 3 and then 2.
    QCOMPARE(ids(withoutTakenBack(
                 thread, {takeBack(0, QStringLiteral("same")), takeBack(0, QStringLiteral("same"))})),
             (QList<qint64>{1, 4}));
    // A failed change and an id not in the thread take nothing.
    QCOMPARE(
        ids(withoutTakenBack(thread, {takeBack(1, QString(), ChangeState::Failed), takeBack(9, QString())})),
        (QList<qint64>{1, 2, 3, 4}));
}

void CardPanelViewModelTest::closeReopenAndDelete()
{
    PanelRig rig;
    rig.open(0);
    QCOMPARE(rig.panel->issueState(), QStringLiteral("OPEN"));
    rig.panel->toggleIssueState();
    QVERIFY(rig.finished(QStringLiteral("state")));
    QCOMPARE(rig.issue(0)->state, QStringLiteral("CLOSED"));
    rig.panel->toggleIssueState();
    QVERIFY(rig.finished(QStringLiteral("state")));
    QCOMPARE(rig.issue(0)->state, QStringLiteral("OPEN"));

    // The spy starts before any delete, so it counts only the close that follows a confirmed
    // delete.
    QSignalSpy closed(rig.panel.get(), &CardPanelViewModel::closeRequested);
    rig.panel->askDelete();
    QVERIFY(rig.panel->confirmingDelete());
    rig.panel->cancelDelete();
    QVERIFY(!rig.panel->confirmingDelete());
    QCOMPARE(rig.fake.requestCount(QStringLiteral("DeleteIssue")), 0);
    rig.panel->askDelete();
    rig.panel->confirmDelete();
    QVERIFY(rig.finished(QStringLiteral("delete")));
    // A confirmed delete sends one DeleteIssue and asks the panel to close once.
    QCOMPARE(closed.size(), 1);
    QCOMPARE(rig.fake.requestCount(QStringLiteral("DeleteIssue")), 1);
}

void CardPanelViewModelTest::convertDraft()
{
    PanelRig rig;
    fakegithub::Project *project = rig.fake.data().project(rig.projectId);
    // The draft is added on the fake side; refetching the board brings it to the cache before the
    // panel opens it.
    const QString draftId = rig.fake.data().addDraftItem(*project, QStringLiteral("A draft")).id;
    await(rig.board->refetch());
    rig.panel->setItemId(draftId);
    QCOMPARE(rig.panel->type(), QStringLiteral("DRAFT_ISSUE"));
    QVERIFY(!rig.panel->threaded());
    QVERIFY(rig.panel->canConvert());
    // Without a home repository id the draft cannot be converted; putting the id back allows it
    // again.
    rig.panel->setHomeRepoId(QString());
    QVERIFY(!rig.panel->canConvert()); // no home repository
    rig.panel->setHomeRepoId(rig.repoNodeId);
    rig.panel->convert();
    // The phase reads "running" right after convert() and is empty again once the action has
    // finished without error.
    QCOMPARE(rig.panel->convertPhase(), QStringLiteral("running"));
    QVERIFY(rig.finished(QStringLiteral("convert")));
    QCOMPARE(rig.panel->convertPhase(), QString());
    QCOMPARE(rig.panel->convertError(), QString());
}

void CardPanelViewModelTest::offlineQueuesAndBlocks()
{
    PanelRig rig;
    rig.open(0);
    rig.goOffline();
    QVERIFY(rig.panel->offline());
    QVERIFY(rig.panel->blocked());
    // Preview and comment edits need GitHub now.
    rig.panel->commentThread()->setCommentText(QStringLiteral("from the train"));
    // Preview needs GitHub now, so offline it never starts rendering.
    rig.panel->commentThread()->preview();
    QVERIFY(!rig.panel->commentThread()->rendering());
    // Asking to delete a comment is refused offline, so nothing awaits delete.
    rig.panel->commentThread()->askDeleteComment(5);
    QCOMPARE(rig.panel->commentThread()->commentAwaitingDelete(), 0);
    // A post is queued and shows as a pending box, not as a card change.
    rig.panel->commentThread()->postComment();
    QVERIFY(rig.finished(QStringLiteral("post")));
    QCOMPARE(rig.panel->commentThread()->commentText(), QString());
    QCOMPARE(rig.panel->commentThread()->pendingComments()->count(), 1);
    const ChangeRowData box = rig.panel->commentThread()->pendingComments()->rows().first();
    QCOMPARE(box.body, QStringLiteral("from the train"));
    QCOMPARE(box.actions, ChangeOffer::Undo);
    QCOMPARE(rig.panel->cardChanges()->count(), 0);
    // Deleting an issue waits for the connection.
    rig.panel->askDelete();
    rig.panel->confirmDelete();
    // Deleting the issue is not started while offline.
    QVERIFY(!rig.panel->deleting());
    // Undo takes the queued comment back.
    rig.panel->review()->discard(box.id);
    QCOMPARE(rig.panel->commentThread()->pendingComments()->count(), 0);
}

void CardPanelViewModelTest::localCardDeletedOffline()
{
    PanelRig rig;
    rig.goOffline();
    // The create is recorded and queued offline, so the card exists only locally and cannot be
    // converted.
    const Change create = rig.recordCreate(QStringLiteral("Made offline"), QString(), 0);
    rig.queue->enqueue(create);
    rig.panel->setItemId(create.itemId);
    QVERIFY(rig.panel->hasCard());
    QVERIFY(rig.panel->local());
    QVERIFY(!rig.panel->canConvert());
    QCOMPARE(rig.panel->convertToolTip(), QStringLiteral("Available once this card has synced to GitHub"));
    QCOMPARE(rig.panel->cardChanges()->count(), 1);
    QSignalSpy closed(rig.panel.get(), &CardPanelViewModel::closeRequested);
    // Deleting a local card drops its queued create instead of waiting for the connection, closes
    // the panel, and leaves no card.
    rig.panel->askDelete();
    rig.panel->confirmDelete();
    QCOMPARE(closed.size(), 1);
    QVERIFY(rig.queue->getOps().isEmpty());
    QVERIFY(!rig.panel->hasCard());
}

void CardPanelViewModelTest::conflictAndFailureActions()
{
    PanelRig rig;
    rig.open(0);
    // Changes are put in the queue already stopped, so that replay leaves them alone.
    Change move = rig.recordMove(0, 2);
    move.state = ChangeState::Conflict;
    move.message = QStringLiteral("Changed on GitHub");
    rig.queue->enqueue(move);
    QCOMPARE(rig.panel->cardChanges()->count(), 1);
    ChangeRowData row = rig.panel->cardChanges()->rows().first();
    QCOMPARE(row.text, QStringLiteral("Move to \"Done\""));
    QCOMPARE(row.actions, ChangeOffer::Conflict);
    QVERIFY(rig.panel->cardChangesHaveProblem());
    // "Use mine" sends it again without the check.
    rig.setRemoteOption(rig.itemIds[0], rig.optionIds[1]);
    rig.panel->review()->useMine(move.id);
    QTRY_VERIFY(rig.queue->getOps().isEmpty());
    QCOMPARE(rig.remoteOption(rig.itemIds[0]), rig.optionIds[2]);

    // "Keep GitHub's" drops it; nothing is sent.
    Change edit = rig.recordEdit(1, EditFields{QStringLiteral("Mine"), {}, {}});
    edit.state = ChangeState::Conflict;
    rig.queue->enqueue(edit);
    rig.panel->setItemId(rig.itemIds[1]);
    rig.panel->review()->discard(rig.panel->cardChanges()->rows().first().id);
    QVERIFY(rig.queue->getOps().isEmpty());
    QCOMPARE(rig.issue(1)->title, QStringLiteral("Issue 2"));

    // Failed: "Retry" sends it again.
    Change label = rig.recordLabel(1, QStringLiteral("add"));
    label.state = ChangeState::Failed;
    label.message = QStringLiteral("Could not reach GitHub");
    rig.queue->enqueue(label);
    row = rig.panel->cardChanges()->rows().first();
    QCOMPARE(row.actions, ChangeOffer::Failed);
    QCOMPARE(row.message, QStringLiteral("Could not reach GitHub"));
    rig.panel->review()->retry(row.id);
    QTRY_VERIFY(rig.queue->getOps().isEmpty());
    QCOMPARE(rig.issue(1)->labelIds, QStringList{rig.labelId});
}

// A refetch that changes the card resets the description edit to the new card's body, but leaves
// the picker open and the comment text as it was.
void CardPanelViewModelTest::panelStateResetsWhenCardChanges()
{
    PanelRig rig;
    rig.open(0);
    rig.panel->labelPicker()->toggle();
    rig.panel->beginBodyEdit();
    rig.panel->setBodyDraft(QStringLiteral("half written"));
    rig.panel->commentThread()->setCommentText(QStringLiteral("draft comment"));
    // A refresh brings a new title: the description draft goes, the picker stays, and the
    // comment being written stays the user's.
    rig.issue(0)->title = QStringLiteral("Renamed elsewhere");
    await(rig.board->refetch());
    QCOMPARE(rig.panel->title(), QStringLiteral("Renamed elsewhere"));
    QVERIFY(!rig.panel->editingBody());
    QCOMPARE(rig.panel->bodyDraft(), QStringLiteral("Body 1"));
    QCOMPARE(rig.panel->commentThread()->commentText(), QStringLiteral("draft comment"));
    QVERIFY(rig.panel->labelPicker()->isOpen());
}

namespace {

// A spy on every change signal of `object`, by the signal's name.
std::map<QByteArray, std::unique_ptr<QSignalSpy>> spyOnAll(QObject *object)
{
    // Keyed by signal name; an overloaded name keeps only the last overload's spy.
    std::map<QByteArray, std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject *meta = object->metaObject();
    // Starting at methodOffset skips the methods of base classes, so only signals declared by the
    // object's own class are spied on.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name().endsWith("Changed"))
            spies[method.name()] = std::make_unique<QSignalSpy>(object, method);
    }
    return spies;
}

// Lists each spied name once per emission, in the map's name order, so the expected list must be
// in that order with its repeats.
QStringList fired(const std::map<QByteArray, std::unique_ptr<QSignalSpy>> &spies)
{
    QStringList names;
    for (const auto &[name, spy] : spies)
        for (int i = 0; i < spy->count(); ++i)
            names << QString::fromLatin1(name);
    return names;
}

} // namespace

void CardPanelViewModelTest::typingNotifiesOnlyWhatChanged_data()
{
    // Each row names the draft being typed and the change signals expected from the panel and from
    // the comment view-model.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("panelSignals");
    QTest::addColumn<QStringList>("commentSignals");
    // A keystroke changes its draft and nothing else, in either view-model.
    QTest::newRow("comment") << "comment" << QStringList{}
                             << QStringList{QStringLiteral("commentTextChanged")};
    QTest::newRow("title") << "title" << QStringList{QStringLiteral("titleDraftChanged")} << QStringList{};
    QTest::newRow("description") << "description" << QStringList{QStringLiteral("bodyDraftChanged")}
                                 << QStringList{};
    QTest::newRow("comment edit") << "commentEdit" << QStringList{}
                                  << QStringList{QStringLiteral("editCommentDraftChanged")};
}

void CardPanelViewModelTest::typingNotifiesOnlyWhatChanged()
{
    QFETCH(QString, field);
    QFETCH(QStringList, panelSignals);
    QFETCH(QStringList, commentSignals);
    PanelRig rig;
    rig.open(0);
    CardCommentsViewModel *comments = rig.panel->commentThread();
    QTRY_VERIFY(!comments->commentsLoading());
    if (field == QLatin1String("title"))
        rig.panel->beginTitleEdit();
    if (field == QLatin1String("description"))
        rig.panel->beginBodyEdit();
    // Each edit is begun before typing, so only the keystrokes are counted; 42 is just the id
    // given to the comment edit.
    if (field == QLatin1String("commentEdit"))
        comments->beginEditComment(42);
    const auto type = [&](const QString &text) {
        if (field == QLatin1String("comment"))
            comments->setCommentText(text);
        else if (field == QLatin1String("title"))
            rig.panel->setTitleDraft(text);
        else if (field == QLatin1String("description"))
            rig.panel->setBodyDraft(text);
        else
            comments->setEditCommentDraft(text);
    };
    // The first keystroke happens before the spies exist, so any signals from starting to type are
    // left out.
    type(QStringLiteral("Fi"));
    const auto panelSpies = spyOnAll(rig.panel.get());
    const auto commentSpies = spyOnAll(comments);
    type(QStringLiteral("Fix"));
    QCOMPARE(fired(panelSpies), panelSignals);
    QCOMPARE(fired(commentSpies), commentSignals);
    // The same text again says nothing at all.
    type(QStringLiteral("Fix"));
    QCOMPARE(fired(panelSpies), panelSignals);
    QCOMPARE(fired(commentSpies), commentSignals);
}

QTEST_GUILESS_MAIN(CardPanelViewModelTest)
#include "card_panel_view_model_test.moc"
