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
#include "ui/card_panel/card_panel_rules.h"
#include "ui/sanitiser/html_sanitiser.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QTimer>

namespace quorvel {

namespace {

QVariantMap labelMap(const Label &label)
{
    return {{QStringLiteral("id"), label.id},
            {QStringLiteral("name"), label.name},
            {QStringLiteral("color"), label.color}};
}

QVariantMap changeMap(const Change &change, const std::optional<QString> &busyId)
{
    return {{QStringLiteral("id"), change.id},
            {QStringLiteral("kind"), changeKindName(change.kind)},
            {QStringLiteral("text"), describeChange(change)},
            {QStringLiteral("cardTitle"), change.cardTitle},
            {QStringLiteral("state"), changeStateName(change.state)},
            {QStringLiteral("pending"), change.isPending()},
            {QStringLiteral("actions"), changeActions(change, busyId)},
            {QStringLiteral("message"), change.message.value_or(QString())},
            {QStringLiteral("body"), change.body}};
}

} // namespace

CardPanelViewModel::CardPanelViewModel(CardPanelDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_items(m_deps.cache), m_columns(m_deps.cache),
      m_commentsQuery(m_deps.cache)
{
    m_review = m_deps.review ? m_deps.review : new ReviewActions(m_deps.queue, m_deps.mutations, this);
    connect(&m_items, &QueryObserver::changed, this, &CardPanelViewModel::recompute);
    connect(&m_columns, &QueryObserver::changed, this, &CardPanelViewModel::recompute);
    connect(&m_commentsQuery, &QueryObserver::changed, this, &CardPanelViewModel::updateComments);
    m_labelPicker = new CardLabelPicker(m_deps.cache, m_deps.labelsQuery, this);
    connect(m_labelPicker, &CardLabelPicker::chosen, this, &CardPanelViewModel::toggleLabel);
    if (m_deps.queue)
        connect(m_deps.queue, &ChangeQueue::changed, this, [this] { recompute(); });
    if (m_deps.monitor)
        connect(m_deps.monitor, &ConnectivityMonitor::onlineChanged, this, [this] {
            Q_EMIT cardChanged();
            Q_EMIT panelChanged();
        });
    if (m_deps.mutations)
        connect(m_deps.mutations->convertState(), &MutationState::changed, this, [this] {
            if (!m_convertPhase.isEmpty())
                setPanel([this] {
                    m_convertPhase = m_deps.mutations->convertState()->isPaused() ? QStringLiteral("waiting")
                                                                                  : QStringLiteral("running");
                });
        });
}

CardPanelViewModel::~CardPanelViewModel()
{
    if (m_releaseHold)
        m_releaseHold();
}

void CardPanelViewModel::setProjectId(const QString &projectId)
{
    if (projectId == m_projectId)
        return;
    commitOpenEdits();
    m_projectId = projectId;
    // The panel only reads what the board view loads; it never fetches the board itself.
    m_items.setQuery(query_keys::projectItems(projectId), {}, false);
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
    ++m_generation;
    // A new card: nothing of the last one's actions or confirmations carries over.
    m_commentAwaitingDelete = 0;
    m_postError.clear();
    m_previewError.clear();
    m_commentActionError.clear();
    m_convertError.clear();
    m_deleteError.clear();
    m_editError.clear();
    m_posting = m_rendering = m_savingComment = m_deleting = false;
    m_sendingIssueEdit = 0;
    m_convertPhase.clear();
    recompute();
}

void CardPanelViewModel::setHomeRepo(const QString &fullName)
{
    if (fullName == m_homeRepo)
        return;
    m_homeRepo = fullName;
    m_labelPicker->setHomeRepo(fullName);
    Q_EMIT cardChanged();
    Q_EMIT panelChanged();
}

void CardPanelViewModel::setHomeRepoId(const QString &nodeId)
{
    if (nodeId == m_homeRepoId)
        return;
    m_homeRepoId = nodeId;
    Q_EMIT cardChanged();
    Q_EMIT panelChanged();
}

QString CardPanelViewModel::statusFieldId() const
{
    return m_fields && m_fields->statusField ? m_fields->statusField->id : QString();
}

void CardPanelViewModel::recompute()
{
    m_fields = m_columns.dataAs<ProjectColumns>();
    const CardList cached = m_items.dataAs<CardList>().value_or(CardList{});
    const ChangeList all = m_deps.queue ? m_deps.queue->getOps() : ChangeList{};
    const std::optional<QString> busy = m_deps.queue ? m_deps.queue->getBusyId() : std::nullopt;
    const BoardChangeView view = boardChangeView(all, m_projectId, cached);
    m_card.reset();
    for (const Card &c : view.cards) {
        if (c.itemId == m_itemId) {
            m_card = c;
            break;
        }
    }
    m_labelPicker->setCard(m_card);
    m_ownChanges = changesOfCard(view.ops, m_itemId);
    m_cardChanges.clear();
    m_pendingComments.clear();
    for (const Change &change : std::as_const(m_ownChanges)) {
        if (change.kind == ChangeKind::Comment)
            m_pendingComments << changeMap(change, busy);
        else
            m_cardChanges << changeMap(change, busy);
    }

    const QString key =
        m_card ? m_card->itemId + QChar(0) + m_card->title + QChar(0) + m_card->body : QString();
    if (key != m_resetKey) {
        m_resetKey = key;
        const QString shownItem = m_card ? m_card->itemId : QString();
        const bool otherCard = shownItem != m_resetItemId;
        if (otherCard) {
            // A comment being written stays with its card until it is posted or cleared.
            if (!m_resetItemId.isEmpty() && !m_commentText.isEmpty())
                m_commentDrafts.insert(m_resetItemId, m_commentText);
            else
                m_commentDrafts.remove(m_resetItemId);
            m_resetItemId = shownItem;
        }
        resetPanelState(otherCard);
    }
    if (m_card && hasThread(*m_card) && m_deps.commentsQuery) {
        const QuerySpec query = m_deps.commentsQuery(*m_card->sourceRepoFullName, m_card->issueNumber);
        if (!m_commentsQuery.hasKey() || m_commentsQuery.key() != query.key)
            m_commentsQuery.setQuery(query.key, query.loader, query.enabled);
    } else if (m_commentsQuery.hasKey()) {
        m_commentsQuery.reset();
    }
    updateComments();
    Q_EMIT cardChanged();
    Q_EMIT panelChanged();
}

void CardPanelViewModel::resetPanelState(bool otherCard)
{
    m_editingTitle = false;
    m_titleDraft = title();
    m_editingBody = false;
    m_bodyDraft = body();
    // The comment being written is the user's until they post or clear it: a refresh of the
    // same card leaves it, and another card keeps it for when this one opens again.
    if (!otherCard) {
        m_confirmingDelete = false;
        updateHold();
        return;
    }
    m_commentText = m_commentDrafts.take(m_resetItemId);
    m_commentMode = QStringLiteral("write");
    m_previewHtml.reset();
    m_editingCommentId = 0;
    m_editCommentDraft.clear();
    m_confirmingDelete = false;
    updateHold();
}

void CardPanelViewModel::commitOpenEdits()
{
    // Sent from the event loop: the switch that asked for this is still being made, and the
    // board's own change of the card must not land inside it.
    m_deferSends = true;
    if (m_editingTitle)
        commitTitle();
    if (m_editingBody)
        commitBody();
    m_deferSends = false;
}

void CardPanelViewModel::updateHold()
{
    const bool hold = m_editingTitle || m_editingBody || !m_commentText.isEmpty() || m_editingCommentId != 0;
    if (hold && !m_releaseHold && m_deps.gate) {
        m_releaseHold = m_deps.gate->holdAutoRefresh();
    } else if (!hold && m_releaseHold) {
        m_releaseHold();
        m_releaseHold = nullptr;
    }
}

void CardPanelViewModel::updateComments()
{
    m_comments.clear();
    m_commentsLoading = false;
    m_commentsError.clear();
    if (m_commentsQuery.hasKey()) {
        const QueryState state = m_commentsQuery.state();
        m_commentsLoading = !state.hasData() && state.isFetching();
        if (!state.hasData() && state.error) {
            const QString message = errorMessage(state.error);
            m_commentsError = message.isEmpty() ? QStringLiteral("Failed to load comments") : message;
        }
        const QJsonArray records = state.data.toJsonArray();
        for (const QJsonValue &record : records) {
            const PanelComment c = commentFromJson(record.toObject());
            m_comments << QVariantMap{{QStringLiteral("id"), c.id},
                                      {QStringLiteral("login"), c.login},
                                      {QStringLiteral("avatarUrl"), c.avatarUrl},
                                      {QStringLiteral("time"), commentTime(c.createdAt)},
                                      {QStringLiteral("url"), c.url},
                                      {QStringLiteral("html"), c.html},
                                      {QStringLiteral("body"), c.body}};
        }
    }
    Q_EMIT commentsChanged();
}

void CardPanelViewModel::setPanel(const std::function<void()> &change)
{
    change();
    updateHold();
    Q_EMIT panelChanged();
}

QVariantList CardPanelViewModel::labels() const
{
    QVariantList list;
    if (m_card) {
        for (const Label &l : m_card->labels)
            list << labelMap(l);
    }
    return list;
}

QVariantList CardPanelViewModel::assignees() const
{
    QVariantList list;
    if (m_card) {
        for (const User &u : m_card->assignees)
            list << QVariantMap{{QStringLiteral("login"), u.login},
                                {QStringLiteral("avatarUrl"), u.avatarUrl}};
    }
    return list;
}

QVariantList CardPanelViewModel::statusOptions() const
{
    QVariantList list;
    if (m_fields && m_fields->statusField) {
        for (const FieldOption &o : m_fields->statusField->options)
            list << QVariantMap{{QStringLiteral("id"), o.id},
                                {QStringLiteral("name"), o.name},
                                {QStringLiteral("color"), o.color}};
    }
    return list;
}

int CardPanelViewModel::statusIndex() const
{
    if (!m_card || !m_fields || !m_fields->statusField || !m_card->statusOptionId)
        return -1;
    const auto &options = m_fields->statusField->options;
    for (int i = 0; i < options.size(); ++i) {
        if (options[i].id == *m_card->statusOptionId)
            return i;
    }
    return -1;
}

bool CardPanelViewModel::local() const
{
    return m_card ? isLocalCard(*m_card) : isLocalItemId(m_itemId);
}

bool CardPanelViewModel::offline() const
{
    return m_deps.monitor && !m_deps.monitor->isOnline();
}

bool CardPanelViewModel::blocked() const
{
    return offline() || local();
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
    for (const QVariant &c : m_cardChanges) {
        if (!c.toMap().value(QStringLiteral("pending")).toBool())
            return true;
    }
    return false;
}

bool CardPanelViewModel::canConvert() const
{
    return !blocked() && !m_homeRepoId.isEmpty() && m_convertPhase.isEmpty();
}

QString CardPanelViewModel::convertToolTip() const
{
    if (local())
        return QStringLiteral("Available once this card has synced to GitHub");
    if (offline())
        return QStringLiteral("Offline — reconnect to make changes");
    return {};
}

void CardPanelViewModel::setTitleDraft(const QString &text)
{
    if (text != m_titleDraft)
        setPanel([&] { m_titleDraft = text; });
}

void CardPanelViewModel::setBodyDraft(const QString &text)
{
    if (text != m_bodyDraft)
        setPanel([&] { m_bodyDraft = text; });
}

void CardPanelViewModel::setCommentText(const QString &text)
{
    if (text != m_commentText)
        setPanel([&] { m_commentText = text; });
}

void CardPanelViewModel::setCommentMode(const QString &mode)
{
    if (mode != m_commentMode)
        setPanel([&] { m_commentMode = mode; });
}

void CardPanelViewModel::setEditCommentDraft(const QString &text)
{
    if (text != m_editCommentDraft)
        setPanel([&] { m_editCommentDraft = text; });
}

QString CardPanelViewModel::commentTime(const QString &isoTime) const
{
    const QDateTime time = QDateTime::fromString(isoTime, Qt::ISODate);
    if (!time.isValid())
        return isoTime;
    return QLocale().toString(time.toLocalTime(), QLocale::ShortFormat);
}

// --- Title and description ---------------------------------------------------------------------

void CardPanelViewModel::beginTitleEdit()
{
    if (!m_card || readOnlyText())
        return;
    setPanel([this] {
        m_editingTitle = true;
        m_titleDraft = title();
    });
}

void CardPanelViewModel::commitTitle()
{
    if (!m_editingTitle || !m_card)
        return;
    const std::optional<QString> send = titleToSend(m_card->title, m_titleDraft);
    setPanel([this] {
        m_editingTitle = false;
        m_titleDraft = title();
    });
    if (send)
        sendText(true, *send, m_deferSends);
}

void CardPanelViewModel::cancelTitle()
{
    setPanel([this] {
        m_editingTitle = false;
        m_titleDraft = title();
    });
}

void CardPanelViewModel::beginBodyEdit()
{
    if (!m_card || readOnlyText())
        return;
    setPanel([this] {
        m_editingBody = true;
        m_bodyDraft = body();
    });
}

void CardPanelViewModel::commitBody()
{
    if (!m_editingBody || !m_card)
        return;
    const std::optional<QString> send = bodyToSend(m_card->body, m_bodyDraft);
    setPanel([this] { m_editingBody = false; });
    if (send)
        sendText(false, *send, m_deferSends);
}

void CardPanelViewModel::cancelBody()
{
    setPanel([this] {
        m_editingBody = false;
        m_bodyDraft = body();
    });
}

QCoro::Task<> CardPanelViewModel::sendText(bool isTitle, QString text, bool later)
{
    if (!m_card || !m_deps.mutations)
        co_return;
    const Card card = *m_card;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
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
        case TextRoute::None:
            co_return;
        }
    } catch (...) {
        // The board mutations roll the card back; the panel shows the card as the board has it,
        // and says why.
        const QString message = errorMessage(std::current_exception());
        const QString what = isTitle ? QStringLiteral("Couldn't save the title")
                                     : QStringLiteral("Couldn't save the description");
        if (self && self->m_generation == generation) {
            self->showEditError(what, message);
            Q_EMIT self->actionFinished(isTitle ? QStringLiteral("title") : QStringLiteral("body"), false);
        } else if (self) {
            // The panel has moved on to another card: the board says it.
            Q_EMIT self->boardNotice(what + QStringLiteral(" of \u201C") + card.title +
                                     QStringLiteral("\u201D: ") + message);
        }
        co_return;
    }
    if (self && self->m_generation == generation)
        Q_EMIT self->actionFinished(isTitle ? QStringLiteral("title") : QStringLiteral("body"), true);
}

// --- Status and labels -------------------------------------------------------------------------

void CardPanelViewModel::moveTo(int optionIndex)
{
    if (!m_card || !m_fields || !m_fields->statusField || optionIndex == statusIndex())
        return;
    const auto &options = m_fields->statusField->options;
    if (optionIndex < 0 || optionIndex >= options.size())
        return;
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
        self->showEditError(QStringLiteral("Couldn't move the card to ") + optionName, errorMessage(error));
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
        self->showEditError((action == LabelAction::Add ? QStringLiteral("Couldn't add the label ")
                                                        : QStringLiteral("Couldn't remove the label ")) +
                                label.name,
                            errorMessage(error));
    Q_EMIT self->actionFinished(QStringLiteral("label"), !error);
}

// --- Comments ----------------------------------------------------------------------------------

void CardPanelViewModel::preview()
{
    const QString text = m_commentText.trimmed();
    if (blocked() || m_rendering || text.isEmpty())
        return;
    runPreview(text);
}

QCoro::Task<> CardPanelViewModel::runPreview(QString text)
{
    if (!m_deps.mutations || !m_card)
        co_return;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
    setPanel([this] {
        m_rendering = true;
        m_previewError.clear();
    });
    PreviewMarkdownInput input{text, m_card->sourceRepoFullName};
    std::exception_ptr error;
    MutationResult result;
    try {
        QCoro::Task<MutationResult> rendering = m_deps.mutations->previewMarkdown(input);
        result = co_await rendering;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->setPanel([&] {
        self->m_rendering = false;
        if (error) {
            const QString message = errorMessage(error);
            self->m_previewError =
                message.isEmpty() ? QStringLiteral("Failed to render markdown preview") : message;
        } else {
            self->m_previewHtml = sanitiseHtml(result.html);
            self->m_commentMode = QStringLiteral("preview");
        }
    });
    Q_EMIT self->actionFinished(QStringLiteral("preview"), !error);
}

void CardPanelViewModel::postComment()
{
    const QString text = m_commentText.trimmed();
    if (m_posting || text.isEmpty() || !m_card || !hasThread(*m_card))
        return;
    runPost(text);
}

QCoro::Task<> CardPanelViewModel::runPost(QString text)
{
    if (!m_deps.mutations)
        co_return;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
    AddCommentInput input{m_card->itemId, *m_card->sourceRepoFullName, *m_card->issueNumber, text};
    setPanel([this] {
        m_posting = true;
        m_postError.clear();
    });
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> posting = m_deps.mutations->addComment(input);
        co_await posting;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->setPanel([&] {
        self->m_posting = false;
        if (error) {
            const QString message = errorMessage(error);
            self->m_postError = message.isEmpty() ? QStringLiteral("Failed to post comment") : message;
        } else {
            self->m_commentText.clear();
            self->m_commentMode = QStringLiteral("write");
            self->m_previewHtml.reset();
        }
    });
    Q_EMIT self->actionFinished(QStringLiteral("post"), !error);
}

void CardPanelViewModel::beginEditComment(qint64 commentId)
{
    if (blocked())
        return;
    QString text;
    for (const QVariant &c : std::as_const(m_comments)) {
        const QVariantMap map = c.toMap();
        if (map.value(QStringLiteral("id")).toLongLong() == commentId)
            text = map.value(QStringLiteral("body")).toString();
    }
    setPanel([&] {
        m_editingCommentId = commentId;
        m_editCommentDraft = text;
    });
}

void CardPanelViewModel::saveComment()
{
    const QString text = m_editCommentDraft.trimmed();
    if (blocked() || m_savingComment || text.isEmpty() || m_editingCommentId == 0)
        return;
    runSaveComment(m_editingCommentId, text);
}

QCoro::Task<> CardPanelViewModel::runSaveComment(qint64 commentId, QString text)
{
    if (!m_deps.mutations || !m_card)
        co_return;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
    EditCommentInput input{*m_card->sourceRepoFullName, *m_card->issueNumber, commentId, text};
    setPanel([this] {
        m_savingComment = true;
        m_commentActionError.clear();
    });
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> saving = m_deps.mutations->editComment(input);
        co_await saving;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->setPanel([&] {
        self->m_savingComment = false;
        if (error) {
            const QString message = errorMessage(error);
            self->m_commentActionError =
                message.isEmpty() ? QStringLiteral("Comment action failed") : message;
        } else if (self->m_editingCommentId == commentId) {
            self->m_editingCommentId = 0;
            self->m_editCommentDraft.clear();
        }
    });
    Q_EMIT self->actionFinished(QStringLiteral("editComment"), !error);
}

void CardPanelViewModel::cancelEditComment()
{
    setPanel([this] {
        m_editingCommentId = 0;
        m_editCommentDraft.clear();
    });
}

void CardPanelViewModel::askDeleteComment(qint64 commentId)
{
    if (!blocked())
        setPanel([&] { m_commentAwaitingDelete = commentId; });
}

void CardPanelViewModel::confirmDeleteComment()
{
    const qint64 id = m_commentAwaitingDelete;
    setPanel([this] { m_commentAwaitingDelete = 0; });
    if (id != 0 && !blocked())
        runDeleteComment(id);
}

void CardPanelViewModel::cancelDeleteComment()
{
    setPanel([this] { m_commentAwaitingDelete = 0; });
}

QCoro::Task<> CardPanelViewModel::runDeleteComment(qint64 commentId)
{
    if (!m_deps.mutations || !m_card)
        co_return;
    QPointer<CardPanelViewModel> self(this);
    const quint64 generation = m_generation;
    DeleteCommentInput input{*m_card->sourceRepoFullName, *m_card->issueNumber, commentId};
    setPanel([this] { m_commentActionError.clear(); });
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> deleting = m_deps.mutations->deleteComment(input);
        co_await deleting;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_generation != generation)
        co_return;
    if (error) {
        const QString message = errorMessage(error);
        self->setPanel([&] {
            self->m_commentActionError =
                message.isEmpty() ? QStringLiteral("Comment action failed") : message;
        });
    }
    Q_EMIT self->actionFinished(QStringLiteral("deleteComment"), !error);
}

// --- Footer ------------------------------------------------------------------------------------

void CardPanelViewModel::toggleIssueState()
{
    if (!m_card)
        return;
    const QString state = toggledIssueState(*m_card);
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
    input.issueId = *m_card->issueNodeId;
    input.itemId = m_card->itemId;
    input.fields.state = state;
    setPanel([this] {
        ++m_sendingIssueEdit;
        m_editError.clear();
    });
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> editing = m_deps.mutations->editIssue(input);
        co_await editing;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->setPanel([&] { --self->m_sendingIssueEdit; });
    if (error)
        self->showEditError(state == QLatin1String("CLOSED") ? QStringLiteral("Couldn't close the issue")
                                                             : QStringLiteral("Couldn't reopen the issue"),
                            errorMessage(error));
    Q_EMIT self->actionFinished(QStringLiteral("state"), !error);
}

void CardPanelViewModel::showEditError(const QString &what, const QString &message)
{
    const QString text = message.isEmpty() ? what + u'.' : what + QStringLiteral(": ") + message;
    setPanel([this, text] { m_editError = text; });
}

void CardPanelViewModel::clearEditError()
{
    if (!m_editError.isEmpty())
        setPanel([this] { m_editError.clear(); });
}

void CardPanelViewModel::dismissEditError()
{
    clearEditError();
}

void CardPanelViewModel::askDelete()
{
    setPanel([this] {
        m_confirmingDelete = true;
        m_deleteError.clear();
    });
}

void CardPanelViewModel::cancelDelete()
{
    setPanel([this] { m_confirmingDelete = false; });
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
                if (busy && change.id == *busy && change.itemId == localId) {
                    setPanel([this] {
                        m_confirmingDelete = false;
                        m_deleteError = QStringLiteral(
                            "This card is being sent to GitHub right now, so it can't be deleted yet. "
                            "Try again in a moment.");
                    });
                    return;
                }
            }
        }
        if (m_deps.queue) {
            for (const Change &change : own) {
                if (change.itemId == localId && m_deps.queue->getBusyId() != change.id)
                    m_deps.queue->remove(change.id);
            }
        }
        setPanel([this] { m_confirmingDelete = false; });
        Q_EMIT closeRequested();
        return;
    }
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
    setPanel([this] {
        m_deleting = true;
        m_deleteError.clear();
    });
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
    if (self && !error && !issueKept.isEmpty())
        Q_EMIT self->boardNotice(
            QStringLiteral("\u201C") + cardTitle +
            QStringLiteral("\u201D was removed from the board, but the issue itself was not "
                           "deleted: ") +
            issueKept);
    if (!self || self->m_generation != generation)
        co_return;
    self->setPanel([&] {
        self->m_deleting = false;
        self->m_confirmingDelete = false;
        if (error) {
            const QString message = errorMessage(error);
            self->m_deleteError = message.isEmpty() ? QStringLiteral("Delete failed") : message;
        }
    });
    Q_EMIT self->actionFinished(QStringLiteral("delete"), !error);
    if (!error)
        Q_EMIT self->closeRequested();
}

void CardPanelViewModel::convert()
{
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
    setPanel([this] {
        m_convertPhase = QStringLiteral("running");
        m_convertError.clear();
    });
    std::exception_ptr error;
    try {
        QCoro::Task<MutationResult> converting = m_deps.mutations->convertDraft(input);
        co_await converting;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->setPanel([&] {
        self->m_convertPhase.clear();
        if (error) {
            const QString message = errorMessage(error);
            self->m_convertError = message.isEmpty() ? QStringLiteral("Conversion failed") : message;
        }
    });
    Q_EMIT self->actionFinished(QStringLiteral("convert"), !error);
}

} // namespace quorvel
