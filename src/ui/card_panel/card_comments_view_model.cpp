/*
 * Runs the comment side of the card panel. showCard drives it: it keeps the composer's draft per
 * card, resets the edit state when the card changes, and points the query observer at the card's
 * comment thread. updateComments then rebuilds the rows from the query state, leaving out comments
 * that were taken back. Preview, post, edit and delete run as coroutines that capture the
 * generation and a QPointer to this object. After their await they drop the result if the object
 * is gone or startOver has changed the generation. A non-empty draft, or a comment being edited,
 * holds the gate's auto-refresh until it is released, also on destruction.
 */
#include "ui/card_panel/card_comments_view_model.h"

#include "board/refresh_gate.h"
#include "changes/board_mutations.h"
#include "changes/undo_history.h"
#include "github/connectivity_monitor.h"
#include "github/errors.h"
#include "ui/card_panel/card_panel_rules.h"
#include "ui/card_panel/card_panel_view_model.h"
#include "ui/sanitiser/html_sanitiser.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>

namespace quorvel {

// Used for nearly every property, so writing an unchanged value emits nothing. The signal is
// passed as a member-function pointer and called on this.
template <typename T>
void CardCommentsViewModel::assign(T &field, const T &value, void (CardCommentsViewModel::*changed)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

CardCommentsViewModel::CardCommentsViewModel(const CardPanelDeps &deps, ReviewActions *review,
                                             QObject *parent)
    : QObject(parent), m_mutations(deps.mutations), m_monitor(deps.monitor), m_gate(deps.gate),
      m_undo(deps.undo), m_commentsQueryOf(deps.commentsQuery), m_review(review), m_commentsQuery(deps.cache)
{
    // Query changes rebuild the comment rows and connectivity changes recompute blocked. The
    // direct call sets blocked and offline correctly before any signal arrives.
    connect(&m_commentsQuery, &QueryObserver::changed, this, &CardCommentsViewModel::updateComments);
    if (m_monitor)
        connect(m_monitor, &ConnectivityMonitor::onlineChanged, this, &CardCommentsViewModel::updateBlocked);
    updateBlocked();
}

CardCommentsViewModel::~CardCommentsViewModel()
{
    // A draft or edit still open at destruction would otherwise leave the gate's auto-refresh
    // held.
    if (m_releaseHold)
        m_releaseHold();
}

void CardCommentsViewModel::startOver()
{
    // Every coroutine started before this point sees another generation when it resumes and ends
    // without touching state.
    ++m_generation;
    assign(m_commentAwaitingDelete, qint64(0), &CardCommentsViewModel::commentAwaitingDeleteChanged);
    assign(m_postError, QString(), &CardCommentsViewModel::postErrorChanged);
    assign(m_previewError, QString(), &CardCommentsViewModel::previewErrorChanged);
    assign(m_commentActionError, QString(), &CardCommentsViewModel::commentActionErrorChanged);
    assign(m_posting, false, &CardCommentsViewModel::postingChanged);
    assign(m_rendering, false, &CardCommentsViewModel::renderingChanged);
    assign(m_savingComment, false, &CardCommentsViewModel::savingCommentChanged);
}

void CardCommentsViewModel::showCard(const std::optional<Card> &card,
                                     const QList<ChangeRowData> &pendingComments, const ChangeList &takenBack,
                                     bool local)
{
    m_card = card;
    m_local = local;
    m_takenBack = takenBack;
    const QString shownItem = card ? card->itemId : QString();
    // The draft is only saved and restored when the card changes. Example: typing "hi" on card A,
    // then opening B, stores A→"hi" and takes B's draft, or empty if it has none. Opening A again
    // restores "hi". An empty draft removes the card's entry instead.
    if (shownItem != m_shownItemId) {
        // The comment being written is the user's until they post or clear it: another card
        // keeps it for when this one opens again.
        if (!m_shownItemId.isEmpty() && !m_commentText.isEmpty())
            m_drafts.insert(m_shownItemId, m_commentText);
        else
            m_drafts.remove(m_shownItemId);
        m_shownItemId = shownItem;
        // take removes the entry, so the hash only ever holds drafts of cards not on screen.
        assign(m_commentText, m_drafts.take(shownItem), &CardCommentsViewModel::commentTextChanged);
        assign(m_commentMode, QStringLiteral("write"), &CardCommentsViewModel::commentModeChanged);
        if (m_previewHtml) {
            m_previewHtml.reset();
            Q_EMIT previewChanged();
        }
        assign(m_editingCommentId, qint64(0), &CardCommentsViewModel::editingCommentIdChanged);
        assign(m_editCommentDraft, QString(), &CardCommentsViewModel::editCommentDraftChanged);
        // The restored draft may be empty or not, so whether to hold refresh is decided again.
        updateHold();
    }
    assign(m_commentCount, card ? card->commentCount : 0, &CardCommentsViewModel::commentCountChanged);
    m_pendingComments->setRows(pendingComments);
    updateBlocked();

    // Keeps the observer and its data when the query key is the same. Without a thread or a query
    // factory, reset leaves no key, and updateComments then yields no rows.
    if (card && hasThread(*card) && m_commentsQueryOf) {
        const QuerySpec query = m_commentsQueryOf(*card->sourceRepoFullName, card->issueNumber);
        if (!m_commentsQuery.hasKey() || m_commentsQuery.key() != query.key)
            m_commentsQuery.setQuery(query.key, query.loader, query.enabled);
    } else if (m_commentsQuery.hasKey()) {
        m_commentsQuery.reset();
    }
    updateComments();
}

void CardCommentsViewModel::updateBlocked()
{
    const bool offline = m_monitor && !m_monitor->isOnline();
    assign(m_offline, offline, &CardCommentsViewModel::offlineChanged);
    // Offline, or a card known only to the queue, blocks edits.
    assign(m_blocked, offline || m_local, &CardCommentsViewModel::blockedChanged);
}

void CardCommentsViewModel::updateComments()
{
    QList<CommentRowData> comments;
    bool loading = false;
    QString error;
    if (m_commentsQuery.hasKey()) {
        const QueryState state = m_commentsQuery.state();
        // Loading means no data yet and a fetch running, so a refetch keeps the existing comments
        // on screen. An error is shown only when there is no data.
        loading = !state.hasData() && state.isFetching();
        if (!state.hasData() && state.error) {
            const QString message = errorMessage(state.error);
            error = message.isEmpty() ? tr("Failed to load comments") : message;
        }
        QList<PanelComment> thread;
        // Each JSON record becomes a PanelComment, and the comments taken back while offline are
        // then removed before the rows are built.
        for (const QJsonValue &record : state.data.toJsonArray())
            thread << commentFromJson(record.toObject());
        for (const PanelComment &c : withoutTakenBack(thread, m_takenBack)) {
            comments << CommentRowData{.id = c.id,
                                       .login = c.login,
                                       .avatarUrl = c.avatarUrl,
                                       .time = commentTime(c.createdAt),
                                       .url = c.url,
                                       .html = c.html,
                                       .body = c.body};
        }
    }
    assign(m_comments, comments, &CardCommentsViewModel::commentsChanged);
    assign(m_commentsLoading, loading, &CardCommentsViewModel::commentsLoadingChanged);
    assign(m_commentsError, error, &CardCommentsViewModel::commentsErrorChanged);
}

void CardCommentsViewModel::updateHold()
{
    // A comment being written or edited keeps the board from refreshing under it.
    const bool hold = !m_commentText.isEmpty() || m_editingCommentId != 0;
    // The gate hands back a release function, and only one hold is taken at a time. Without a gate
    // no hold is taken.
    if (hold && !m_releaseHold && m_gate) {
        m_releaseHold = m_gate->holdAutoRefresh();
    } else if (!hold && m_releaseHold) {
        m_releaseHold();
        m_releaseHold = nullptr;
    }
}

void CardCommentsViewModel::setCommentText(const QString &text)
{
    if (text == m_commentText)
        return;
    m_commentText = text;
    Q_EMIT commentTextChanged();
    // The first character typed takes the refresh hold and clearing the text releases it, which is
    // why this setter does not simply use assign.
    updateHold();
}

void CardCommentsViewModel::setCommentMode(const QString &mode)
{
    assign(m_commentMode, mode, &CardCommentsViewModel::commentModeChanged);
}

void CardCommentsViewModel::setEditCommentDraft(const QString &text)
{
    assign(m_editCommentDraft, text, &CardCommentsViewModel::editCommentDraftChanged);
}

QString CardCommentsViewModel::commentTime(const QString &isoTime) const
{
    // A time that does not parse as ISO is shown as it came. A valid one is converted to local
    // time and short locale format.
    const QDateTime time = QDateTime::fromString(isoTime, Qt::ISODate);
    if (!time.isValid())
        return isoTime;
    return QLocale().toString(time.toLocalTime(), QLocale::ShortFormat);
}

// --- The composer ------------------------------------------------------------------------------

void CardCommentsViewModel::preview()
{
    const QString text = m_commentText.trimmed();
    // Blocked, a render already running, or text that is only whitespace starts nothing. The
    // trimmed text is what gets rendered.
    if (m_blocked || m_rendering || text.isEmpty())
        return;
    runPreview(text);
}

QCoro::Task<> CardCommentsViewModel::runPreview(QString text)
{
    if (!m_mutations || !m_card)
        co_return;
    // The QPointers let the code after co_await detect that this object or the mutations were
    // destroyed in the meantime.
    QPointer<CardCommentsViewModel> self(this);
    QPointer<BoardMutations> mutations = m_mutations;
    const quint64 generation = m_generation;
    assign(m_rendering, true, &CardCommentsViewModel::renderingChanged);
    assign(m_previewError, QString(), &CardCommentsViewModel::previewErrorChanged);
    PreviewMarkdownInput input{text, m_card->sourceRepoFullName};
    std::exception_ptr error;
    MutationResult result;
    try {
        QCoro::Task<MutationResult> rendering = mutations->previewMarkdown(input);
        result = co_await rendering;
    } catch (...) {
        error = std::current_exception();
    }
    // When startOver ran meanwhile it already cleared rendering, so nothing here is left stale.
    if (!self || self->m_generation != generation)
        co_return;
    self->assign(self->m_rendering, false, &CardCommentsViewModel::renderingChanged);
    if (error) {
        const QString message = errorMessage(error);
        self->assign(self->m_previewError,
                     message.isEmpty() ? tr("Failed to render markdown preview") : message,
                     &CardCommentsViewModel::previewErrorChanged);
    } else {
        // The rendered HTML is sanitised before it is stored, and a successful render switches the
        // composer to preview.
        self->m_previewHtml = sanitiseHtml(result.html);
        Q_EMIT self->previewChanged();
        self->assign(self->m_commentMode, QStringLiteral("preview"),
                     &CardCommentsViewModel::commentModeChanged);
    }
    Q_EMIT self->actionFinished(QStringLiteral("preview"), !error);
}

void CardCommentsViewModel::postComment()
{
    const QString text = m_commentText.trimmed();
    if (m_posting || text.isEmpty() || !m_card || !hasThread(*m_card))
        return;
    runPost(text);
}

QCoro::Task<> CardCommentsViewModel::runPost(QString text)
{
    if (!m_mutations || !m_card)
        co_return;
    QPointer<CardCommentsViewModel> self(this);
    QPointer<BoardMutations> mutations = m_mutations;
    const quint64 generation = m_generation;
    // The input and title are copied before awaiting, since m_card may point at another card by
    // the time the post finishes.
    const AddCommentInput input{m_card->itemId, *m_card->sourceRepoFullName, *m_card->issueNumber, text};
    const QString cardTitle = m_card->title;
    assign(m_posting, true, &CardCommentsViewModel::postingChanged);
    assign(m_postError, QString(), &CardCommentsViewModel::postErrorChanged);
    std::exception_ptr error;
    MutationResult result;
    try {
        QCoro::Task<MutationResult> posting = mutations->addComment(input);
        result = co_await posting;
    } catch (...) {
        error = std::current_exception();
    }
    // A posted comment can be taken back with the board's undo, also once the panel moved on.
    if (self && !error && self->m_undo)
        self->m_undo->recordComment(input, result, cardTitle);
    if (!self || self->m_generation != generation)
        co_return;
    self->assign(self->m_posting, false, &CardCommentsViewModel::postingChanged);
    if (error) {
        const QString message = errorMessage(error);
        self->assign(self->m_postError, message.isEmpty() ? tr("Failed to post comment") : message,
                     &CardCommentsViewModel::postErrorChanged);
    } else {
        // Clearing the text also releases the refresh hold through setCommentText.
        self->setCommentText(QString());
        self->setCommentMode(QStringLiteral("write"));
        if (self->m_previewHtml) {
            self->m_previewHtml.reset();
            Q_EMIT self->previewChanged();
        }
    }
    Q_EMIT self->actionFinished(QStringLiteral("post"), !error);
}

// --- A posted comment --------------------------------------------------------------------------

void CardCommentsViewModel::beginEditComment(qint64 commentId)
{
    // The draft starts as the body of the comment with this id. An id not among the rows gives an
    // empty draft.
    if (m_blocked)
        return;
    QString text;
    for (const CommentRowData &c : std::as_const(m_comments)) {
        if (c.id == commentId)
            text = c.body;
    }
    // The draft first: the editor shows it as soon as it knows which comment it edits.
    assign(m_editCommentDraft, text, &CardCommentsViewModel::editCommentDraftChanged);
    assign(m_editingCommentId, commentId, &CardCommentsViewModel::editingCommentIdChanged);
    updateHold();
}

void CardCommentsViewModel::saveComment()
{
    const QString text = m_editCommentDraft.trimmed();
    if (m_blocked || m_savingComment || text.isEmpty() || m_editingCommentId == 0)
        return;
    // The id is passed in so the result can be matched to this edit later.
    runSaveComment(m_editingCommentId, text);
}

QCoro::Task<> CardCommentsViewModel::runSaveComment(qint64 commentId, QString text)
{
    if (!m_mutations || !m_card)
        co_return;
    QPointer<CardCommentsViewModel> self(this);
    QPointer<BoardMutations> mutations = m_mutations;
    const quint64 generation = m_generation;
    const EditCommentInput input{*m_card->sourceRepoFullName, *m_card->issueNumber, commentId, text};
    assign(m_savingComment, true, &CardCommentsViewModel::savingCommentChanged);
    assign(m_commentActionError, QString(), &CardCommentsViewModel::commentActionErrorChanged);
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> saving = mutations->editComment(input);
        co_await saving;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->assign(self->m_savingComment, false, &CardCommentsViewModel::savingCommentChanged);
    if (error) {
        const QString message = errorMessage(error);
        self->assign(self->m_commentActionError, message.isEmpty() ? tr("Comment action failed") : message,
                     &CardCommentsViewModel::commentActionErrorChanged);
    } else if (self->m_editingCommentId == commentId) {
        self->cancelEditComment();
    }
    Q_EMIT self->actionFinished(QStringLiteral("editComment"), !error);
}

void CardCommentsViewModel::cancelEditComment()
{
    assign(m_editingCommentId, qint64(0), &CardCommentsViewModel::editingCommentIdChanged);
    assign(m_editCommentDraft, QString(), &CardCommentsViewModel::editCommentDraftChanged);
    updateHold();
}

void CardCommentsViewModel::askDeleteComment(qint64 commentId)
{
    if (!m_blocked)
        assign(m_commentAwaitingDelete, commentId, &CardCommentsViewModel::commentAwaitingDeleteChanged);
}

void CardCommentsViewModel::confirmDeleteComment()
{
    // The id is copied before cancelDeleteComment clears it. With no comment awaiting delete, 0
    // starts nothing.
    const qint64 id = m_commentAwaitingDelete;
    cancelDeleteComment();
    if (id != 0 && !m_blocked)
        runDeleteComment(id);
}

void CardCommentsViewModel::cancelDeleteComment()
{
    assign(m_commentAwaitingDelete, qint64(0), &CardCommentsViewModel::commentAwaitingDeleteChanged);
}

QCoro::Task<> CardCommentsViewModel::runDeleteComment(qint64 commentId)
{
    if (!m_mutations || !m_card)
        co_return;
    QPointer<CardCommentsViewModel> self(this);
    QPointer<BoardMutations> mutations = m_mutations;
    const quint64 generation = m_generation;
    const DeleteCommentInput input{*m_card->sourceRepoFullName, *m_card->issueNumber, commentId};
    // No busy flag is set for a delete, and success changes no state here. Only a failure shows an
    // error.
    assign(m_commentActionError, QString(), &CardCommentsViewModel::commentActionErrorChanged);
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> deleting = mutations->deleteComment(input);
        co_await deleting;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_generation != generation)
        co_return;
    if (error) {
        const QString message = errorMessage(error);
        self->assign(self->m_commentActionError, message.isEmpty() ? tr("Comment action failed") : message,
                     &CardCommentsViewModel::commentActionErrorChanged);
    }
    // ok is true only when the delete raised no exception.
    Q_EMIT self->actionFinished(QStringLiteral("deleteComment"), !error);
}

} // namespace quorvel
