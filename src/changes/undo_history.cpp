#include "changes/undo_history.h"

#include "changes/change_queue.h"

#include <QCoreApplication>
#include <QDateTime>

namespace quorvel {

namespace {

constexpr int kMaxSteps = 100;

std::optional<EditFields> swapped(const EditFields &changes, const EditFields &base, EditFields &doneBase)
{
    // Only the fields whose old value is known can be put back.
    EditFields back;
    doneBase = EditFields{};
    if (changes.title && base.title) {
        back.title = base.title;
        doneBase.title = changes.title;
    }
    if (changes.body && base.body) {
        back.body = base.body;
        doneBase.body = changes.body;
    }
    if (changes.state && base.state) {
        back.state = base.state;
        doneBase.state = changes.state;
    }
    if (back.isEmpty())
        return std::nullopt;
    return back;
}

} // namespace

std::optional<Change> undoOf(const Change &done)
{
    Change back = done;
    back.id.clear();
    back.state = ChangeState::Pending;
    back.attempts = 0;
    back.uncertain = false;
    back.message.reset();
    back.force.reset();
    switch (done.kind) {
    case ChangeKind::Move:
        if (!done.baseOptionId || !done.baseOptionName || *done.baseOptionId == done.toOptionId)
            return std::nullopt;
        back.toOptionId = *done.baseOptionId;
        back.toOptionName = *done.baseOptionName;
        back.baseOptionId = done.toOptionId;
        back.baseOptionName = done.toOptionName;
        return back;
    case ChangeKind::Edit: {
        EditFields base;
        const std::optional<EditFields> fields = swapped(done.changes, done.base, base);
        if (!fields)
            return std::nullopt;
        back.changes = *fields;
        back.base = base;
        return back;
    }
    case ChangeKind::Label:
        back.action = done.action == LabelAction::Add ? LabelAction::Remove : LabelAction::Add;
        return back;
    case ChangeKind::Position:
        // Back after the card it followed; GitHub must still have it where `done` put it.
        if (!done.baseAfterId || *done.baseAfterId == done.afterId)
            return std::nullopt;
        back.afterId = *done.baseAfterId;
        back.baseAfterId = done.afterId;
        return back;
    default:
        // Comments and new cards are taken back by their own steps.
        break;
    }
    return std::nullopt;
}

QString undoText(const Change &done)
{
    switch (done.kind) {
    case ChangeKind::Move:
        return QCoreApplication::translate("UndoHistory", "Moved to %1").arg(done.toOptionName);
    case ChangeKind::Edit:
        if (done.changes.state)
            return *done.changes.state == QLatin1String("CLOSED")
                       ? QCoreApplication::translate("UndoHistory", "Closed")
                       : QCoreApplication::translate("UndoHistory", "Reopened");
        if (done.changes.title && done.changes.body)
            return QCoreApplication::translate("UndoHistory", "Title and description changed");
        return done.changes.title ? QCoreApplication::translate("UndoHistory", "Title changed")
                                  : QCoreApplication::translate("UndoHistory", "Description changed");
    case ChangeKind::Label:
        return done.action == LabelAction::Add
                   ? QCoreApplication::translate("UndoHistory", "Label %1 added").arg(done.label.name)
                   : QCoreApplication::translate("UndoHistory", "Label %1 removed").arg(done.label.name);
    case ChangeKind::Position:
        return QCoreApplication::translate("UndoHistory", "Moved within the lane");
    default:
        // Comments and new cards are taken back by their own steps.
        break;
    }
    return {};
}

UndoHistory::UndoHistory(ChangeQueue *queue, BoardMutations *mutations, QObject *parent)
    : QObject(parent), m_queue(queue), m_mutations(mutations)
{
    if (mutations)
        connect(mutations, &BoardMutations::applied, this, &UndoHistory::recordChange);
}

void UndoHistory::show(const QString &text, const QString &action)
{
    m_notice = text;
    m_noticeAction = action;
    Q_EMIT noticeChanged();
}

void UndoHistory::dismissNotice()
{
    if (m_notice.isEmpty())
        return;
    show(QString(), QString());
}

void UndoHistory::push(Entry entry)
{
    // A new action ends what could be redone.
    m_undone.clear();
    m_done.append(std::move(entry));
    if (m_done.size() > kMaxSteps)
        m_done.removeFirst();
    show(m_done.constLast().text, QStringLiteral("Undo"));
    Q_EMIT historyChanged();
}

void UndoHistory::recordChange(const Change &done)
{
    const std::optional<Change> back = undoOf(done);
    if (!back)
        return;
    const auto placing = m_placing.find(done.itemId);
    if (placing != m_placing.end()) {
        // The lane's text names the step; a place alone has its own.
        if (placing->forward.isEmpty() || done.kind == ChangeKind::Move)
            placing->text = undoText(done);
        placing->forward.append(done);
        placing->backward.append(*back);
        return;
    }
    Entry entry;
    entry.text = undoText(done);
    entry.forward = {done};
    entry.backward = {*back};
    push(std::move(entry));
}

void UndoHistory::beginPlacing(const QString &itemId)
{
    m_placing.insert(itemId, Entry{});
}

void UndoHistory::endPlacing(const QString &itemId)
{
    Entry entry = m_placing.take(itemId);
    if (!entry.forward.isEmpty())
        push(std::move(entry));
}

QString UndoHistory::queuedNewCard(const QString &projectId, const QString &title) const
{
    if (!m_queue)
        return {};
    const ChangeList ops = m_queue->getOps();
    for (auto it = ops.crbegin(); it != ops.crend(); ++it)
        if (it->kind == ChangeKind::Create && it->projectId == projectId && it->title == title)
            return it->itemId;
    return {};
}

void UndoHistory::recordNewCard(const MutationResult &result, const CreateCardInput &input,
                                const MutationContext &context)
{
    const QString itemId = result.card ? result.card->itemId : queuedNewCard(context.projectId, input.title);
    if (itemId.isEmpty())
        return;
    Entry entry;
    entry.text = tr("Added %1").arg(input.title);
    entry.itemId = itemId;
    entry.create = input;
    entry.context = context;
    push(std::move(entry));
}

void UndoHistory::send(Change change)
{
    if (!m_queue)
        return;
    // Through the queue, with what the action left as its base: the replay sends it as it sends
    // any edit, and stops it as a conflict when GitHub has moved on since.
    m_queue->enqueue(stampChange(std::move(change), QDateTime::currentMSecsSinceEpoch()));
    if (m_mutations)
        m_mutations->requestSync();
}

void UndoHistory::undo()
{
    if (m_done.isEmpty())
        return;
    if (isComment(m_done.constLast())) {
        // A comment deleted is gone for everyone who reads the issue: asked first.
        setConfirming(true);
        return;
    }
    Entry entry = m_done.takeLast();
    // The lane first, then the place, as they were made: the place follows the lane.
    for (const Change &change : std::as_const(entry.backward))
        send(change);
    if (entry.backward.isEmpty())
        deleteNewCard(entry);
    show(tr("Undone: %1").arg(entry.text), QStringLiteral("Redo"));
    m_undone.append(std::move(entry));
    Q_EMIT historyChanged();
}

void UndoHistory::redo()
{
    if (m_undone.isEmpty())
        return;
    // In the history before the card is made again, so that its new id finds the entry.
    m_done.append(m_undone.takeLast());
    const Entry entry = m_done.constLast();
    for (const Change &change : entry.forward)
        send(change);
    if (entry.forward.isEmpty())
        makeNewCard(entry);
    show(entry.text, QStringLiteral("Undo"));
    Q_EMIT historyChanged();
}

QCoro::Task<> UndoHistory::deleteNewCard(Entry entry)
{
    QPointer<UndoHistory> self(this);
    QPointer<BoardMutations> mutations = m_mutations;
    if (!mutations)
        co_return;
    const MutationContext previous = mutations->context();
    DeleteCardInput input{entry.itemId, QStringLiteral("DRAFT_ISSUE"), std::nullopt};
    mutations->setContext(entry.context);
    QString message;
    try {
        QCoro::Task<MutationResult> deleting = mutations->deleteCard(input);
        mutations->setContext(previous);
        const MutationResult gone = co_await deleting;
        Q_UNUSED(gone);
    } catch (...) {
        message = tr("Couldn't delete the new card");
    }
    if (self && !message.isEmpty())
        Q_EMIT self->failed(message);
}

QCoro::Task<> UndoHistory::makeNewCard(Entry entry)
{
    QPointer<UndoHistory> self(this);
    QPointer<BoardMutations> mutations = m_mutations;
    if (!mutations)
        co_return;
    const MutationContext previous = mutations->context();
    mutations->setContext(entry.context);
    QString itemId;
    QString message;
    try {
        QCoro::Task<MutationResult> making = mutations->createCard(entry.create);
        mutations->setContext(previous);
        const MutationResult result = co_await making;
        itemId = result.card ? result.card->itemId
                 : self      ? self->queuedNewCard(entry.context.projectId, entry.create.title)
                             : QString();
    } catch (...) {
        message = tr("Couldn't add the card again");
    }
    if (!self)
        co_return;
    if (!message.isEmpty()) {
        Q_EMIT self->failed(message);
        co_return;
    }
    // The card made again has a new id: the next undo deletes that one.
    for (Entry &done : self->m_done)
        if (done.forward.isEmpty() && done.itemId == entry.itemId && !itemId.isEmpty())
            done.itemId = itemId;
}

void UndoHistory::recordComment(const AddCommentInput &input, const MutationResult &result,
                                const QString &cardTitle)
{
    Change post;
    post.kind = ChangeKind::Comment;
    post.projectId = m_mutations ? m_mutations->context().projectId : QString();
    post.itemId = input.itemId;
    post.cardTitle = cardTitle;
    post.repoFullName = input.repoFullName;
    post.issueNumber = input.issueNumber;
    post.body = input.body;
    Change back = post;
    back.kind = ChangeKind::DeleteComment;
    // Posted at once, GitHub said which comment it is; queued, it is found by its text.
    back.commentId = qint64(result.comment.value(QLatin1String("id")).toDouble());
    Entry entry;
    entry.text = tr("Comment posted");
    entry.forward = {post};
    entry.backward = {back};
    push(std::move(entry));
}

bool UndoHistory::isComment(const Entry &entry)
{
    return !entry.backward.isEmpty() && entry.backward.constFirst().kind == ChangeKind::DeleteComment;
}

void UndoHistory::setConfirming(bool confirming)
{
    if (confirming == m_confirming)
        return;
    m_confirming = confirming;
    Q_EMIT confirmingChanged();
}

void UndoHistory::cancelUndo()
{
    setConfirming(false);
}

void UndoHistory::confirmUndo()
{
    if (!m_confirming)
        return;
    setConfirming(false);
    if (m_done.isEmpty() || !isComment(m_done.constLast()))
        return;
    Entry entry = m_done.takeLast();
    takeCommentBack(entry);
    show(tr("Undone: %1").arg(entry.text), QStringLiteral("Redo"));
    m_undone.append(std::move(entry));
    Q_EMIT historyChanged();
}

void UndoHistory::takeCommentBack(Entry &entry)
{
    const Change post = entry.forward.constFirst();
    Change &back = entry.backward.first();
    if (m_queue) {
        const ChangeList ops = m_queue->getOps();
        const std::optional<QString> busy = m_queue->getBusyId();
        for (auto it = ops.crbegin(); it != ops.crend(); ++it) {
            if (it->kind != ChangeKind::Comment || it->itemId != post.itemId ||
                normalizeText(it->body) != normalizeText(post.body))
                continue;
            // Still only in the queue, it never reached GitHub: it simply leaves the queue. One on
            // its way right now, or that may have arrived before a connection dropped, is also
            // deleted on GitHub after it.
            const bool mayBeOnGitHub = (busy && *busy == it->id) || it->uncertain;
            if (!mayBeOnGitHub) {
                m_queue->remove(it->id);
                back.commentId = 0;
                return;
            }
            back.commentId = 0;
            break;
        }
    }
    send(back);
    // Posted again by a redo it is another comment, found by its text then.
    back.commentId = 0;
}

} // namespace quorvel
