#pragma once

#include "board/board_queries.h"
#include "board/query_cache.h"
#include "changes/change.h"
#include "model/board_types.h"
#include "ui/card_panel/card_comments_view_model.h"
#include "ui/card_panel/card_label_picker.h"
#include "ui/review/change_row.h"
#include "ui/review/review_actions.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace quorvel {

class BoardMutations;
class ChangeQueue;
class ConnectivityMonitor;
class RefreshGate;
class SyncScheduler;
class UndoHistory;

// What the panel works over. Everything but the cache may be absent (the gallery, the demo).
struct CardPanelDeps {
    QueryCache *cache = nullptr;
    ChangeQueue *queue = nullptr;
    ConnectivityMonitor *monitor = nullptr;
    BoardMutations *mutations = nullptr;
    SyncScheduler *scheduler = nullptr;
    RefreshGate *gate = nullptr;
    // The review actions the board uses too; without them the panel makes its own.
    ReviewActions *review = nullptr;
    // The board's undo, which takes a posted comment back too; absent in the gallery and demo.
    UndoHistory *undo = nullptr;
    // The comments of an issue ("issue-comments") and a repository's labels ("repo-labels").
    std::function<QuerySpec(QString fullName, std::optional<int> number)> commentsQuery;
    std::function<QuerySpec(QString owner, QString name)> labelsQuery;
};

// The card detail panel of the open card: the card as the board shows it (pending changes laid
// over), its own queued Changes, the title and description drafts, and the actions on the card.
// Its comments are their own view-model (`commentThread`), the label picker another. The board
// sets `projectId` and `itemId`; the home repository comes with the selection. Each property has
// its own signal, or shares one with those that always change with it.
class CardPanelViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the interface")
    Q_PROPERTY(quorvel::ReviewActions *review READ review CONSTANT)
    Q_PROPERTY(quorvel::CardLabelPicker *labelPicker READ labelPicker CONSTANT)
    Q_PROPERTY(quorvel::CardCommentsViewModel *commentThread READ commentThread CONSTANT)
    // Inputs.
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY projectIdChanged)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    Q_PROPERTY(QString homeRepo READ homeRepo WRITE setHomeRepo NOTIFY homeRepoChanged)
    Q_PROPERTY(QString homeRepoId READ homeRepoId WRITE setHomeRepoId NOTIFY homeRepoIdChanged)
    // The board's Status field and its options (statusOption values).
    Q_PROPERTY(QString statusFieldId READ statusFieldId NOTIFY statusFieldChanged)
    Q_PROPERTY(QVariantList statusOptions READ statusOptions NOTIFY statusFieldChanged)
    // The card: one record, so its fields change together.
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY cardChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)
    Q_PROPERTY(QString body READ body NOTIFY cardChanged)
    Q_PROPERTY(QString type READ type NOTIFY cardChanged)
    Q_PROPERTY(int number READ number NOTIFY cardChanged)
    Q_PROPERTY(QString url READ url NOTIFY cardChanged)
    Q_PROPERTY(QString issueState READ issueState NOTIFY cardChanged)
    Q_PROPERTY(int commentCount READ commentCount NOTIFY cardChanged)
    // labelRow and assigneeRow values.
    Q_PROPERTY(QVariantList labels READ labels NOTIFY cardChanged)
    Q_PROPERTY(QVariantList assignees READ assignees NOTIFY cardChanged)
    Q_PROPERTY(bool local READ local NOTIFY cardChanged)
    Q_PROPERTY(bool hasThread READ threaded NOTIFY cardChanged)
    Q_PROPERTY(bool readOnlyText READ readOnlyText NOTIFY cardChanged)
    Q_PROPERTY(int statusIndex READ statusIndex NOTIFY statusIndexChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)
    // The review.
    Q_PROPERTY(quorvel::ChangeRowList *cardChanges READ cardChanges CONSTANT)
    Q_PROPERTY(bool cardChangesHaveProblem READ cardChangesHaveProblem NOTIFY cardChangesChanged)
    // Title and description being edited.
    Q_PROPERTY(bool editingTitle READ editingTitle NOTIFY editingTitleChanged)
    Q_PROPERTY(QString titleDraft READ titleDraft WRITE setTitleDraft NOTIFY titleDraftChanged)
    Q_PROPERTY(bool editingBody READ editingBody NOTIFY editingBodyChanged)
    Q_PROPERTY(QString bodyDraft READ bodyDraft WRITE setBodyDraft NOTIFY bodyDraftChanged)
    // The footer's actions.
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY confirmingDeleteChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY deleteErrorChanged)
    Q_PROPERTY(bool sendingIssueEdit READ sendingIssueEdit NOTIFY sendingIssueEditChanged)
    Q_PROPERTY(QString convertPhase READ convertPhase NOTIFY convertPhaseChanged)
    Q_PROPERTY(QString convertError READ convertError NOTIFY convertErrorChanged)
    Q_PROPERTY(bool canConvert READ canConvert NOTIFY canConvertChanged)
    Q_PROPERTY(QString convertToolTip READ convertToolTip NOTIFY convertToolTipChanged)
    // Why the last title, description, Status, label or open/closed edit did not reach GitHub
    // (the card is shown as it was); empty once another edit starts or the card changes.
    Q_PROPERTY(QString editError READ editError NOTIFY editErrorChanged)

public:
    explicit CardPanelViewModel(CardPanelDeps deps, QObject *parent = nullptr);
    ~CardPanelViewModel() override;

    [[nodiscard]] QString projectId() const { return m_projectId; }
    void setProjectId(const QString &projectId);
    [[nodiscard]] QString itemId() const { return m_itemId; }
    void setItemId(const QString &itemId);
    // "owner/name" of the board's home repository, and its node id (conversions).
    [[nodiscard]] QString homeRepo() const { return m_homeRepo; }
    void setHomeRepo(const QString &fullName);
    [[nodiscard]] QString homeRepoId() const { return m_homeRepoId; }
    void setHomeRepoId(const QString &nodeId);
    [[nodiscard]] QString statusFieldId() const;

    [[nodiscard]] const std::optional<Card> &card() const { return m_card; }
    [[nodiscard]] bool hasCard() const { return m_card.has_value(); }
    [[nodiscard]] QString title() const { return m_card ? m_card->title : QString(); }
    [[nodiscard]] QString body() const { return m_card ? m_card->body : QString(); }
    [[nodiscard]] QString type() const { return m_card ? m_card->type : QString(); }
    [[nodiscard]] int number() const { return m_card && m_card->issueNumber ? *m_card->issueNumber : 0; }
    [[nodiscard]] QString url() const { return m_card ? m_card->url : QString(); }
    [[nodiscard]] QString issueState() const
    {
        return m_card ? m_card->state.value_or(QString()) : QString();
    }
    [[nodiscard]] int commentCount() const { return m_card ? m_card->commentCount : 0; }
    [[nodiscard]] QVariantList labels() const;
    [[nodiscard]] QVariantList assignees() const;
    [[nodiscard]] QVariantList statusOptions() const;
    [[nodiscard]] int statusIndex() const { return m_statusIndex; }
    [[nodiscard]] bool local() const;
    [[nodiscard]] bool offline() const { return m_offline; }
    [[nodiscard]] bool blocked() const { return m_blocked; }
    [[nodiscard]] bool threaded() const;
    [[nodiscard]] bool readOnlyText() const;

    [[nodiscard]] ChangeRowList *cardChanges() const { return m_cardChanges; }
    [[nodiscard]] bool cardChangesHaveProblem() const;

    [[nodiscard]] bool editingTitle() const { return m_editingTitle; }
    [[nodiscard]] QString titleDraft() const { return m_titleDraft; }
    void setTitleDraft(const QString &text);
    [[nodiscard]] bool editingBody() const { return m_editingBody; }
    [[nodiscard]] QString bodyDraft() const { return m_bodyDraft; }
    void setBodyDraft(const QString &text);
    [[nodiscard]] bool confirmingDelete() const { return m_confirmingDelete; }

    [[nodiscard]] bool deleting() const { return m_deleting; }
    [[nodiscard]] bool sendingIssueEdit() const { return m_sendingIssueEdit > 0; }
    // "" (idle), "waiting" (for the connection) or "running".
    [[nodiscard]] QString convertPhase() const { return m_convertPhase; }
    [[nodiscard]] QString convertError() const { return m_convertError; }
    [[nodiscard]] QString deleteError() const { return m_deleteError; }
    [[nodiscard]] QString editError() const { return m_editError; }
    Q_INVOKABLE void dismissEditError();
    [[nodiscard]] bool canConvert() const { return m_canConvert; }
    [[nodiscard]] QString convertToolTip() const { return m_convertToolTip; }

    // Title and description.
    Q_INVOKABLE void beginTitleEdit();
    Q_INVOKABLE void commitTitle();
    Q_INVOKABLE void cancelTitle();
    Q_INVOKABLE void beginBodyEdit();
    Q_INVOKABLE void commitBody();
    Q_INVOKABLE void cancelBody();
    // Status select.
    Q_INVOKABLE void moveTo(int optionIndex);
    // Labels.
    // Adds the label, or removes it when the card has it (a label pill, the picker's list).
    Q_INVOKABLE void toggleLabel(const QString &labelId);
    [[nodiscard]] CardLabelPicker *labelPicker() const { return m_labelPicker; }
    // The comments, their composer and its draft.
    [[nodiscard]] CardCommentsViewModel *commentThread() const { return m_comments; }
    // Footer.
    Q_INVOKABLE void toggleIssueState();
    Q_INVOKABLE void askDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void convert();
    // The review actions on one Change (the board's own, in the program).
    [[nodiscard]] ReviewActions *review() const { return m_review; }

Q_SIGNALS:
    void projectIdChanged();
    void itemIdChanged();
    void homeRepoChanged();
    void homeRepoIdChanged();
    void statusFieldChanged();
    void cardChanged();
    void statusIndexChanged();
    void offlineChanged();
    void blockedChanged();
    void cardChangesChanged();
    void editingTitleChanged();
    void titleDraftChanged();
    void editingBodyChanged();
    void bodyDraftChanged();
    void confirmingDeleteChanged();
    void deletingChanged();
    void deleteErrorChanged();
    void sendingIssueEditChanged();
    void convertPhaseChanged();
    void convertErrorChanged();
    void canConvertChanged();
    void convertToolTipChanged();
    void editErrorChanged();
    // The panel should close (the card was deleted).
    void closeRequested();
    // An action started by the panel or its comments ended (tests, screen readers).
    void actionFinished(const QString &action, bool ok);
    // Something the board should say once the panel has closed (a card removed from the board
    // whose issue GitHub would not delete).
    void boardNotice(const QString &text);

private:
    // Sets `field` and says so, only when the value is another.
    template <typename T> void assign(T &field, const T &value, void (CardPanelViewModel::*changed)());
    void recompute();
    // The values worked out from several inputs (card, board fields, connection, conversion).
    void updateDerived();
    void resetDrafts();
    void commitOpenEdits();
    void showEditError(const QString &what, const QString &message);
    void clearEditError();
    void updateHold();
    void setEditingTitle(bool editing);
    void setEditingBody(bool editing);
    void setConvertPhase(const QString &phase);
    void changeSendingIssueEdit(int by);
    // `later`: from the event loop rather than at once.
    QCoro::Task<> sendText(bool title, QString text, bool later = false);
    QCoro::Task<> runMove(QString optionId, QString optionName);
    QCoro::Task<> runLabel(LabelAction action, Label label);
    QCoro::Task<> runStateToggle(QString state);
    QCoro::Task<> runDelete();
    QCoro::Task<> runConvert();

    CardPanelDeps m_deps;
    ReviewActions *m_review = nullptr;
    CardLabelPicker *m_labelPicker = nullptr;
    CardCommentsViewModel *m_comments = nullptr;
    QueryObserver m_items;
    QueryObserver m_columns;
    std::function<void()> m_releaseHold;
    QString m_projectId;
    QString m_itemId;
    QString m_homeRepo;
    QString m_homeRepoId;
    std::optional<Card> m_card;
    std::optional<ProjectColumns> m_fields;
    QString m_resetKey; // id, title and body the drafts were made for
    ChangeList m_ownChanges;
    ChangeRowList *m_cardChanges = new ChangeRowList(this);
    quint64 m_generation = 0; // grows when another card is shown
    int m_statusIndex = -1;
    bool m_offline = false;
    bool m_blocked = false;
    bool m_canConvert = false;
    QString m_convertToolTip;

    bool m_editingTitle = false;
    QString m_titleDraft;
    bool m_editingBody = false;
    QString m_bodyDraft;
    bool m_confirmingDelete = false;

    bool m_deleting = false;
    int m_sendingIssueEdit = 0;
    QString m_convertPhase;
    QString m_convertError;
    QString m_deleteError;
    QString m_editError;
    bool m_deferSends = false;
};

} // namespace quorvel
