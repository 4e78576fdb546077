/*
 * Shows the one card picked by project id and item id. The board's items and columns are read from
 * the query cache, which the panel only watches, and queued Changes are laid over them through
 * boardChangeView. recompute finds the card and splits its Changes into card rows, pending
 * comments and taken-back comments. It resets the drafts when the card's id, title or body change,
 * and feeds the label picker and the comments view model. updateDerived turns the card,
 * connectivity, home repo and convert phase into the flags QML binds. Edits, moves, labels, state,
 * delete and convert run as coroutines that keep the generation and a QPointer, so results for a
 * card the panel has left are dropped or reported on the board.
 */
#include "ui/card_panel/card_panel_view_model.h"

#include "board/board_queries.h"
#include "board/query_kinds.h"
#include "board/refresh_gate.h"
#include "changes/board_mutations.h"
#include "changes/change_queue.h"
#include "changes/change_rules.h"
#include "changes/sync_scheduler.h"
#include "github/connectivity_monitor.h"
#include "github/errors.h"
#include "ui/card_panel/card_panel_rows.h"
#include "ui/card_panel/card_panel_rules.h"

#include <QCoroTimer>
#include <QTimer>
#include <algorithm>

namespace quorvel {

template <typename T>
void CardPanelViewModel::assign(T &field, const T &value, void (CardPanelViewModel::*changed)())
{
    // Storing only on a real change keeps repeated recomputes from firing signals QML would redraw
    // for.
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

CardPanelViewModel::CardPanelViewModel(CardPanelDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_items(m_deps.cache), m_columns(m_deps.cache)
{
    // An injected ReviewActions is used as given; otherwise one is made here, parented to the
    // panel.
    m_review = m_deps.review ? m_deps.review : new ReviewActions(m_deps.queue, m_deps.mutations, this);
    connect(&m_items, &QueryObserver::changed, this, &CardPanelViewModel::recompute);
    connect(&m_columns, &QueryObserver::changed, this, &CardPanelViewModel::recompute);
    m_labelPicker = new CardLabelPicker(m_deps.cache, m_deps.labelsQuery, this);
    // The picker decides nothing about adding or removing; toggleLabel works it out from the
    // panel's card.
    connect(m_labelPicker, &CardLabelPicker::chosen, this, &CardPanelViewModel::toggleLabel);
    m_comments = new CardCommentsViewModel(m_deps, m_review, this);
    connect(m_comments, &CardCommentsViewModel::actionFinished, this, &CardPanelViewModel::actionFinished);
    // Queued Changes are laid over the cached card, so any queue change re-runs recompute.
    if (m_deps.queue)
        connect(m_deps.queue, &ChangeQueue::changed, this, [this] { recompute(); });
    if (m_deps.monitor)
        connect(m_deps.monitor, &ConnectivityMonitor::onlineChanged, this,
                &CardPanelViewModel::updateDerived);
    if (m_deps.mutations)
        connect(m_deps.mutations->convertState(), &MutationState::changed, this, [this] {
            if (!m_convertPhase.isEmpty())
                setConvertPhase(m_deps.mutations->convertState()->isPaused() ? QStringLiteral("waiting")
                                                                             : QStringLiteral("running"));
        });
    // Sets offline and blocked before any card is shown.
    updateDerived();
}

CardPanelViewModel::~CardPanelViewModel()
{
    // Releases a held auto-refresh if the panel goes away mid-edit.
    if (m_releaseHold)
        m_releaseHold();
}

void CardPanelViewModel::setProjectId(const QString &projectId)
{
    if (projectId == m_projectId)
        return;
    // Open edits are committed against the old project's card before the id changes.
    commitOpenEdits();
    m_projectId = projectId;
    Q_EMIT projectIdChanged();
    // The panel only reads what the board view loads; it never fetches the board itself.
    m_items.setQuery(query_keys::projectItems(projectId), {}, false);
    // Disabled with no loader: the observers only watch these keys.
    m_columns.setQuery(query_keys::projectColumns(projectId), {}, false);
    recompute();
}

void CardPanelViewModel::setItemId(const QString &itemId)
{
    if (itemId == m_itemId)
        return;
    // A click on another card, or the panel closing, is not a cancel: what was typed is sent.
    commitOpenEdits();
    m_itemId = itemId;
    Q_EMIT itemIdChanged();
    // Coroutines started for the previous card compare their saved generation against this one
    // before touching the panel.
    ++m_generation;
    // A new card: nothing of the last one's actions or confirmations carries over.
    m_comments->startOver();
    assign(m_convertError, QString(), &CardPanelViewModel::convertErrorChanged);
    assign(m_deleteError, QString(), &CardPanelViewModel::deleteErrorChanged);
    assign(m_editError, QString(), &CardPanelViewModel::editErrorChanged);
    assign(m_deleting, false, &CardPanelViewModel::deletingChanged);
    // Subtracting the whole count brings it back to zero. An old state toggle never decrements
    // afterwards, because its generation check returns first.
    changeSendingIssueEdit(-m_sendingIssueEdit);
    setConvertPhase(QString());
    recompute();
    // Without a card to compare, whether it is a card made offline comes from its id alone.
    if (!m_card)
        Q_EMIT cardChanged();
}

void CardPanelViewModel::setHomeRepo(const QString &fullName)
{
    if (fullName == m_homeRepo)
        return;
    m_homeRepo = fullName;
    m_labelPicker->setHomeRepo(fullName);
    Q_EMIT homeRepoChanged();
}

void CardPanelViewModel::setHomeRepoId(const QString &nodeId)
{
    if (nodeId == m_homeRepoId)
        return;
    m_homeRepoId = nodeId;
    Q_EMIT homeRepoIdChanged();
    updateDerived();
}

QString CardPanelViewModel::statusFieldId() const
{
    return m_fields && m_fields->statusField ? m_fields->statusField->id : QString();
}

void CardPanelViewModel::recompute()
{
    const std::optional<ProjectColumns> fields = m_columns.dataAs<ProjectColumns>();
    // Compared before storing, so statusFieldChanged fires below only when the columns differ.
    const bool fieldsChanged = fields != m_fields;
    m_fields = fields;
    const CardList cached = m_items.dataAs<CardList>().value_or(CardList{});
    const ChangeList all = m_deps.queue ? m_deps.queue->getOps() : ChangeList{};
    const std::optional<QString> busy = m_deps.queue ? m_deps.queue->getBusyId() : std::nullopt;
    const BoardChangeView view = boardChangeView(all, m_projectId, cached);
    std::optional<Card> card;
    // The first card of the overlaid view with this item id; with none, the panel has no card.
    for (const Card &c : view.cards) {
        if (c.itemId == m_itemId) {
            card = c;
            break;
        }
    }
    const bool cardChangedNow = card != m_card;
    m_card = card;
    m_labelPicker->setCard(m_card);
    m_ownChanges = changesOfCard(view.ops, m_itemId);
    QList<ChangeRowData> cardChanges;
    QList<ChangeRowData> pendingComments;
    ChangeList takenBack;
    // Comment changes go to the pending comments and every other kind to the card's rows.
    // DeleteComment changes are also collected for the comments view model to drop.
    for (const Change &change : std::as_const(m_ownChanges)) {
        if (change.kind == ChangeKind::Comment)
            pendingComments << changeRowData(change, busy);
        else
            cardChanges << changeRowData(change, busy);
        if (change.kind == ChangeKind::DeleteComment)
            takenBack << change;
    }
    if (cardChanges != m_cardChanges->rows()) {
        m_cardChanges->setRows(cardChanges);
        Q_EMIT cardChangesChanged();
    }

    // NUL separators keep title "ab" with body "c" apart from "a" with "bc". Any change of id,
    // title or body, including the card's own text coming back after a commit, ends editing and
    // restarts the drafts.
    const QString key =
        m_card ? m_card->itemId + QChar(0) + m_card->title + QChar(0) + m_card->body : QString();
    if (key != m_resetKey) {
        m_resetKey = key;
        resetDrafts();
    }
    if (fieldsChanged)
        Q_EMIT statusFieldChanged();
    if (cardChangedNow)
        Q_EMIT cardChanged();
    // local() here already reflects the new m_card.
    m_comments->showCard(m_card, pendingComments, takenBack, local());
    updateDerived();
}

void CardPanelViewModel::updateDerived()
{
    assign(
        m_statusIndex,
        [this] {
            // -1 when there is no card, no fields, no Status field, no status option on the card,
            // or an option id that matches none.
            if (!m_card || !m_fields || !m_fields->statusField || !m_card->statusOptionId)
                return -1;
            const auto &options = m_fields->statusField->options;
            for (int i = 0; i < options.size(); ++i) {
                if (options[i].id == *m_card->statusOptionId)
                    return i;
            }
            return -1;
        }(),
        &CardPanelViewModel::statusIndexChanged);
    assign(m_offline, m_deps.monitor && !m_deps.monitor->isOnline(), &CardPanelViewModel::offlineChanged);
    // local() falls back to the item id when there is no card, so a card made offline counts as
    // blocked before it is found.
    assign(m_blocked, m_offline || local(), &CardPanelViewModel::blockedChanged);
    // Converting needs to be online, synced, and to have a home repository id, with no conversion
    // already running.
    assign(m_canConvert, !m_blocked && !m_homeRepoId.isEmpty() && m_convertPhase.isEmpty(),
           &CardPanelViewModel::canConvertChanged);
    assign(m_convertToolTip,
           local()     ? tr("Available once this card has synced to GitHub")
           : m_offline ? tr("Offline — reconnect to make changes")
                       : QString(),
           &CardPanelViewModel::convertToolTipChanged);
}

void CardPanelViewModel::resetDrafts()
{
    // The card or its texts changed: the drafts start again from what the card says now.
    setEditingTitle(false);
    assign(m_titleDraft, title(), &CardPanelViewModel::titleDraftChanged);
    setEditingBody(false);
    assign(m_bodyDraft, body(), &CardPanelViewModel::bodyDraftChanged);
    assign(m_confirmingDelete, false, &CardPanelViewModel::confirmingDeleteChanged);
}

void CardPanelViewModel::setEditingTitle(bool editing)
{
    assign(m_editingTitle, editing, &CardPanelViewModel::editingTitleChanged);
    updateHold();
}

void CardPanelViewModel::setEditingBody(bool editing)
{
    assign(m_editingBody, editing, &CardPanelViewModel::editingBodyChanged);
    updateHold();
}

void CardPanelViewModel::setConvertPhase(const QString &phase)
{
    assign(m_convertPhase, phase, &CardPanelViewModel::convertPhaseChanged);
    updateDerived();
}

void CardPanelViewModel::changeSendingIssueEdit(int by)
{
    const bool was = sendingIssueEdit();
    m_sendingIssueEdit += by;
    if (was != sendingIssueEdit())
        Q_EMIT sendingIssueEditChanged();
}

void CardPanelViewModel::commitOpenEdits()
{
    // Sent from the event loop: the switch that asked for this is still being made, and the
    // board's own change of the card must not land inside it.
    m_deferSends = true;
    // commitTitle and commitBody pass m_deferSends to sendText as `later`.
    if (m_editingTitle)
        commitTitle();
    if (m_editingBody)
        commitBody();
    // Cleared again, so commits made straight from QML send at once.
    m_deferSends = false;
}

void CardPanelViewModel::updateHold()
{
    // The comments hold the board for their own typing.
    const bool hold = m_editingTitle || m_editingBody;
    // Holds once across both editors. Without a gate there is no hold, and releasing also forgets
    // the release function.
    if (hold && !m_releaseHold && m_deps.gate) {
        m_releaseHold = m_deps.gate->holdAutoRefresh();
    } else if (!hold && m_releaseHold) {
        m_releaseHold();
        m_releaseHold = nullptr;
    }
}

QVariantList CardPanelViewModel::labels() const
{
    QList<LabelRowData> rows;
    if (m_card) {
        for (const Label &l : m_card->labels)
            rows << LabelRowData{.id = l.id, .name = l.name, .color = l.color, .onCard = true};
    }
    return valueRows(rows);
}

QVariantList CardPanelViewModel::assignees() const
{
    QList<AssigneeRowData> rows;
    if (m_card) {
        for (const User &u : m_card->assignees)
            rows << AssigneeRowData{.login = u.login, .avatarUrl = u.avatarUrl};
    }
    return valueRows(rows);
}

QVariantList CardPanelViewModel::statusOptions() const
{
    QList<StatusOptionData> rows;
    if (m_fields && m_fields->statusField) {
        for (const FieldOption &o : m_fields->statusField->options)
            rows << StatusOptionData{.id = o.id, .name = o.name, .color = o.color};
    }
    return valueRows(rows);
}

bool CardPanelViewModel::local() const
{
    return m_card ? isLocalCard(*m_card) : isLocalItemId(m_itemId);
}

bool CardPanelViewModel::threaded() const
{
    return m_card && hasThread(*m_card);
}

bool CardPanelViewModel::readOnlyText() const
{
    return m_card && hasReadOnlyText(*m_card);
}

bool CardPanelViewModel::cardChangesHaveProblem() const
{
    const QList<ChangeRowData> &rows = m_cardChanges->rows();
    // A problem is any row of the card's changes that is no longer pending.
    return std::any_of(rows.begin(), rows.end(), [](const ChangeRowData &row) { return !row.pending; });
}

void CardPanelViewModel::setTitleDraft(const QString &text)
{
    if (text != m_titleDraft)
        assign(m_titleDraft, text, &CardPanelViewModel::titleDraftChanged);
}

void CardPanelViewModel::setBodyDraft(const QString &text)
{
    if (text != m_bodyDraft)
        assign(m_bodyDraft, text, &CardPanelViewModel::bodyDraftChanged);
}

// --- Title and description ---------------------------------------------------------------------

void CardPanelViewModel::beginTitleEdit()
{
    if (!m_card || readOnlyText())
        return;
    // The draft restarts from the card's title, dropping anything left over.
    assign(m_titleDraft, title(), &CardPanelViewModel::titleDraftChanged);
    setEditingTitle(true);
}

void CardPanelViewModel::commitTitle()
{
    if (!m_editingTitle || !m_card)
        return;
    // The draft is compared with the card's title as it is now. After the edit ends, the draft
    // goes back to that title until the card changes.
    const std::optional<QString> send = titleToSend(m_card->title, m_titleDraft);
    setEditingTitle(false);
    assign(m_titleDraft, title(), &CardPanelViewModel::titleDraftChanged);
    if (send)
        sendText(true, *send, m_deferSends);
}

void CardPanelViewModel::cancelTitle()
{
    setEditingTitle(false);
    assign(m_titleDraft, title(), &CardPanelViewModel::titleDraftChanged);
}

void CardPanelViewModel::beginBodyEdit()
{
    if (!m_card || readOnlyText())
        return;
    assign(m_bodyDraft, body(), &CardPanelViewModel::bodyDraftChanged);
    setEditingBody(true);
}

void CardPanelViewModel::commitBody()
{
    if (!m_editingBody || !m_card)
        return;
    const std::optional<QString> send = bodyToSend(m_card->body, m_bodyDraft);
    setEditingBody(false);
    if (send)
        sendText(false, *send, m_deferSends);
}

void CardPanelViewModel::cancelBody()
{
    setEditingBody(false);
    assign(m_bodyDraft, body(), &CardPanelViewModel::bodyDraftChanged);
}

QCoro::Task<> CardPanelViewModel::sendText(bool isTitle, QString text, bool later)
{
    if (!m_card || !m_deps.mutations)
        co_return;
    // The card is copied so that a deferred send still targets the card as it was when committed,
    // even if the panel has moved on.
    const Card card = *m_card;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
    // Waits one turn of the event loop on a zero single-shot timer. The panel may be gone
    // afterwards, hence the check.
    if (later) {
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(0);
        co_await tick;
        if (!self || !self->m_deps.mutations)
            co_return;
    }
    try {
        switch (textRoute(card)) {
        case TextRoute::Draft: {
            EditDraftInput input;
            // A card made offline may have no node id, so it is sent empty alongside the item id.
            input.draftIssueId = card.issueNodeId.value_or(QString());
            input.itemId = card.itemId;
            (isTitle ? input.title : input.body) = text;
            QCoro::Task<MutationResult> editing = m_deps.mutations->editDraft(input);
            co_await editing;
            break;
        }
        case TextRoute::Issue: {
            EditIssueInput input;
            input.issueId = *card.issueNodeId;
            input.itemId = card.itemId;
            (isTitle ? input.fields.title : input.fields.body) = text;
            QCoro::Task<MutationResult> editing = m_deps.mutations->editIssue(input);
            co_await editing;
            break;
        }
        // Pull requests and issues without a node id send nothing and report no actionFinished.
        case TextRoute::None:
            co_return;
        }
    } catch (...) {
        // The board mutations roll the card back; the panel shows the card as the board has it,
        // and says why.
        const QString message = errorMessage(std::current_exception());
        const QString what = isTitle ? tr("Couldn't save the title") : tr("Couldn't save the description");
        // For the same card the error shows in the panel. Otherwise the board gets something like
        // "Couldn't save the title of “Plan”: timeout".
        if (self && self->m_generation == generation) {
            self->showEditError(what, message);
            Q_EMIT self->actionFinished(isTitle ? QStringLiteral("title") : QStringLiteral("body"), false);
        } else if (self) {
            // The panel has moved on to another card: the board says it.
            Q_EMIT self->boardNotice(tr("%1 of “%2”: %3").arg(what, card.title, message));
        }
        co_return;
    }
    if (self && self->m_generation == generation)
        Q_EMIT self->actionFinished(isTitle ? QStringLiteral("title") : QStringLiteral("body"), true);
}

// --- Status and labels -------------------------------------------------------------------------

void CardPanelViewModel::moveTo(int optionIndex)
{
    // Picking the current option, or an index outside the options, does nothing.
    if (!m_card || !m_fields || !m_fields->statusField || optionIndex == statusIndex())
        return;
    const auto &options = m_fields->statusField->options;
    if (optionIndex < 0 || optionIndex >= options.size())
        return;
    // runMove uses m_itemId as it is at the moment of the call.
    runMove(options[optionIndex].id, options[optionIndex].name);
}

QCoro::Task<> CardPanelViewModel::runMove(QString optionId, QString optionName)
{
    if (!m_deps.mutations)
        co_return;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
    clearEditError();
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> moving =
            m_deps.mutations->moveCard(MoveCardInput{m_itemId, optionId, optionName});
        co_await moving;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error && self->m_generation == generation)
        self->showEditError(tr("Couldn't move the card to %1").arg(optionName), errorMessage(error));
    // actionFinished is emitted even after a card switch; only the error text depends on the
    // generation.
    Q_EMIT self->actionFinished(QStringLiteral("move"), !error);
}

void CardPanelViewModel::toggleLabel(const QString &labelId)
{
    if (!m_card)
        return;
    const std::optional<LabelAction> action = labelAction(*m_card, labelId);
    if (!action)
        return;
    std::optional<Label> label;
    // The card's own labels are searched first, so a label missing from the repository list can
    // still be removed. An unknown id does nothing.
    for (const Label &l : m_card->labels + m_labelPicker->repoLabels()) {
        if (l.id == labelId) {
            label = l;
            break;
        }
    }
    if (label)
        runLabel(*action, *label);
}

QCoro::Task<> CardPanelViewModel::runLabel(LabelAction action, Label label)
{
    if (!m_deps.mutations || !m_card)
        co_return;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
    // The input is taken from the current card before the first await.
    ChangeLabelInput input{m_card->itemId, m_card->issueNodeId.value_or(QString()), action, label};
    clearEditError();
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> changing = m_deps.mutations->changeLabel(input);
        co_await changing;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error && self->m_generation == generation)
        self->showEditError((action == LabelAction::Add ? tr("Couldn't add the label %1")
                                                        : tr("Couldn't remove the label %1"))
                                .arg(label.name),
                            errorMessage(error));
    Q_EMIT self->actionFinished(QStringLiteral("label"), !error);
}

// --- Footer ------------------------------------------------------------------------------------

void CardPanelViewModel::toggleIssueState()
{
    if (!m_card)
        return;
    const QString state = toggledIssueState(*m_card);
    // No new toggle starts while one is still sending.
    if (!state.isEmpty() && m_sendingIssueEdit == 0)
        runStateToggle(state);
}

QCoro::Task<> CardPanelViewModel::runStateToggle(QString state)
{
    if (!m_deps.mutations)
        co_return;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
    EditIssueInput input;
    // The node id is present, because runStateToggle is only called when toggledIssueState
    // returned a state, and that needs one.
    input.issueId = *m_card->issueNodeId;
    input.itemId = m_card->itemId;
    input.fields.state = state;
    changeSendingIssueEdit(1);
    assign(m_editError, QString(), &CardPanelViewModel::editErrorChanged);
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> editing = m_deps.mutations->editIssue(input);
        co_await editing;
    } catch (...) {
        error = std::current_exception();
    }
    // After a card switch the counter is left alone, since setItemId already brought it back to
    // zero.
    if (!self || self->m_generation != generation)
        co_return;
    self->changeSendingIssueEdit(-1);
    if (error)
        self->showEditError(state == QLatin1String("CLOSED") ? tr("Couldn't close the issue")
                                                             : tr("Couldn't reopen the issue"),
                            errorMessage(error));
    Q_EMIT self->actionFinished(QStringLiteral("state"), !error);
}

void CardPanelViewModel::showEditError(const QString &what, const QString &message)
{
    // An empty message gives "Couldn't move the card to Done."; otherwise the message follows a
    // colon.
    const QString text = message.isEmpty() ? what + u'.' : what + QStringLiteral(": ") + message;
    assign(m_editError, text, &CardPanelViewModel::editErrorChanged);
}

void CardPanelViewModel::clearEditError()
{
    if (!m_editError.isEmpty())
        assign(m_editError, QString(), &CardPanelViewModel::editErrorChanged);
}

void CardPanelViewModel::dismissEditError()
{
    clearEditError();
}

void CardPanelViewModel::askDelete()
{
    assign(m_deleteError, QString(), &CardPanelViewModel::deleteErrorChanged);
    assign(m_confirmingDelete, true, &CardPanelViewModel::confirmingDeleteChanged);
}

void CardPanelViewModel::cancelDelete()
{
    assign(m_confirmingDelete, false, &CardPanelViewModel::confirmingDeleteChanged);
}

void CardPanelViewModel::confirmDelete()
{
    if (!m_card || m_deleting)
        return;
    if (local()) {
        // A card made offline is only its queued Changes: discarding them is the delete, also
        // offline. Later edits of the same local card go with it, or replay would send them for
        // a card that never reaches GitHub.
        // Each removal recomputes the panel (and the card goes with its create): work on copies.
        const ChangeList own = m_ownChanges;
        const QString localId = m_card->itemId;
        // A card whose making is on its way to GitHub cannot be taken back halfway: it would
        // appear on GitHub after the panel said it was gone.
        if (m_deps.queue) {
            const std::optional<QString> busy = m_deps.queue->getBusyId();
            for (const Change &change : own) {
                // Only the Change the queue is sending right now, when it belongs to this card,
                // stops the delete.
                if (busy && change.id == *busy && change.itemId == localId) {
                    assign(m_confirmingDelete, false, &CardPanelViewModel::confirmingDeleteChanged);
                    assign(m_deleteError,
                           tr("This card is being sent to GitHub right now, so it can't be deleted yet. "
                              "Try again in a moment."),
                           &CardPanelViewModel::deleteErrorChanged);
                    return;
                }
            }
        }
        if (m_deps.queue) {
            for (const Change &change : own) {
                // The busy id is read again on each pass, because each removal makes the queue
                // recompute the panel; the Change being sent stays.
                if (change.itemId == localId && m_deps.queue->getBusyId() != change.id)
                    m_deps.queue->remove(change.id);
            }
        }
        assign(m_confirmingDelete, false, &CardPanelViewModel::confirmingDeleteChanged);
        Q_EMIT closeRequested();
        return;
    }
    // A synced card is deleted only online; offline the confirmation simply stays open.
    if (offline())
        return;
    runDelete();
}

QCoro::Task<> CardPanelViewModel::runDelete()
{
    if (!m_deps.mutations)
        co_return;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
    DeleteCardInput input{m_card->itemId, m_card->type, m_card->issueNodeId};
    assign(m_deleting, true, &CardPanelViewModel::deletingChanged);
    assign(m_deleteError, QString(), &CardPanelViewModel::deleteErrorChanged);
    const QString cardTitle = m_card->title;
    std::exception_ptr error;
    QString issueKept;
    try {
        QCoro::Task<MutationResult> deleting = m_deps.mutations->deleteCard(input);
        const MutationResult result = co_await deleting;
        issueKept = result.issueKept;
    } catch (...) {
        error = std::current_exception();
    }
    // The notice goes out even after a card switch, since it names the card by its title.
    if (self && !error && !issueKept.isEmpty())
        Q_EMIT self->boardNotice(
            tr("“%1” was removed from the board, but the issue itself was not deleted: %2")
                .arg(cardTitle, issueKept));
    if (!self || self->m_generation != generation)
        co_return;
    self->assign(self->m_deleting, false, &CardPanelViewModel::deletingChanged);
    self->assign(self->m_confirmingDelete, false, &CardPanelViewModel::confirmingDeleteChanged);
    if (error) {
        const QString message = errorMessage(error);
        // An empty error message falls back to a generic text.
        self->assign(self->m_deleteError, message.isEmpty() ? tr("Delete failed") : message,
                     &CardPanelViewModel::deleteErrorChanged);
    }
    Q_EMIT self->actionFinished(QStringLiteral("delete"), !error);
    // The panel asks to close only after a successful delete.
    if (!error)
        Q_EMIT self->closeRequested();
}

void CardPanelViewModel::convert()
{
    // canConvert already covers offline, local cards, a missing home repository and a conversion
    // already running.
    if (!canConvert() || !m_card)
        return;
    runConvert();
}

QCoro::Task<> CardPanelViewModel::runConvert()
{
    if (!m_deps.mutations)
        co_return;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
    ConvertDraftInput input{m_card->itemId, m_homeRepoId};
    assign(m_convertError, QString(), &CardPanelViewModel::convertErrorChanged);
    // Setting the phase before the await makes canConvert false, so a second convert cannot start.
    // The convert state may switch it to "waiting" meanwhile.
    setConvertPhase(QStringLiteral("running"));
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> converting = m_deps.mutations->convertDraft(input);
        co_await converting;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_generation != generation)
        co_return;
    // The phase is cleared only for the same card, since setItemId already cleared it on a switch.
    self->setConvertPhase(QString());
    if (error) {
        const QString message = errorMessage(error);
        self->assign(self->m_convertError, message.isEmpty() ? tr("Conversion failed") : message,
                     &CardPanelViewModel::convertErrorChanged);
    }
    Q_EMIT self->actionFinished(QStringLiteral("convert"), !error);
}

} // namespace quorvel
