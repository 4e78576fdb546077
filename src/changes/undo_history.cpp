#include "changes/undo_history.h"

#include "changes/change_queue.h"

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
    default:
        // Comments and new cards are taken back by their own steps, an order on the board not at all.
        break;
    }
    return std::nullopt;
}

QString undoText(const Change &done)
{
    switch (done.kind) {
    case ChangeKind::Move:
        return QStringLiteral("Moved to %1").arg(done.toOptionName);
    case ChangeKind::Edit:
        if (done.changes.state)
            return *done.changes.state == QLatin1String("CLOSED") ? QStringLiteral("Closed")
                                                                  : QStringLiteral("Reopened");
        if (done.changes.title && done.changes.body)
            return QStringLiteral("Title and description changed");
        return done.changes.title ? QStringLiteral("Title changed") : QStringLiteral("Description changed");
    case ChangeKind::Label:
        return done.action == LabelAction::Add ? QStringLiteral("Label %1 added").arg(done.label.name)
                                               : QStringLiteral("Label %1 removed").arg(done.label.name);
    default:
        // Comments and new cards are taken back by their own steps, an order on the board not at all.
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
    Entry entry;
    entry.text = undoText(done);
    entry.forward = done;
    entry.backward = back;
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
    entry.text = QStringLiteral("Added %1").arg(input.title);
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
    Entry entry = m_done.takeLast();
    if (entry.backward)
        send(*entry.backward);
    else
        deleteNewCard(entry);
    show(QStringLiteral("Undone: %1").arg(entry.text), QStringLiteral("Redo"));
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
    if (entry.forward)
        send(*entry.forward);
    else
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
        message = QStringLiteral("Couldn't delete the new card");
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
        message = QStringLiteral("Couldn't add the card again");
    }
    if (!self)
        co_return;
    if (!message.isEmpty()) {
        Q_EMIT self->failed(message);
        co_return;
    }
    // The card made again has a new id: the next undo deletes that one.
    for (Entry &done : self->m_done)
        if (!done.forward && done.itemId == entry.itemId && !itemId.isEmpty())
            done.itemId = itemId;
}

} // namespace quorvel
