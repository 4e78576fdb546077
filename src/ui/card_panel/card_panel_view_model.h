#pragma once

#include "board/board_queries.h"
#include "model/board_types.h"
#include "board/query_cache.h"
#include "changes/change.h"
#include "ui/card_panel/card_label_picker.h"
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
    // The comments of an issue ("issue-comments") and a repository's labels ("repo-labels").
    std::function<QuerySpec(QString fullName, std::optional<int> number)> commentsQuery;
    std::function<QuerySpec(QString owner, QString name)> labelsQuery;
};

// The card detail panel of the open card: the card as the board shows it (pending changes laid
// over), its own queued Changes, its comments, the panel's drafts, and every action it starts.
// The board sets `projectId` and `itemId`; the home repository comes with the selection.
class CardPanelViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the interface")
    Q_PROPERTY(quorvel::ReviewActions *review READ review CONSTANT)
    Q_PROPERTY(quorvel::CardLabelPicker *labelPicker READ labelPicker CONSTANT)
    // Inputs.
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY cardChanged)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY cardChanged)
    Q_PROPERTY(QString homeRepo READ homeRepo WRITE setHomeRepo NOTIFY cardChanged)
    Q_PROPERTY(QString homeRepoId READ homeRepoId WRITE setHomeRepoId NOTIFY cardChanged)
    Q_PROPERTY(QString statusFieldId READ statusFieldId NOTIFY cardChanged)
    // The card.
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY cardChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)
    Q_PROPERTY(QString body READ body NOTIFY cardChanged)
    Q_PROPERTY(QString type READ type NOTIFY cardChanged)
    Q_PROPERTY(int number READ number NOTIFY cardChanged)
    Q_PROPERTY(QString url READ url NOTIFY cardChanged)
    Q_PROPERTY(QString issueState READ issueState NOTIFY cardChanged)
    Q_PROPERTY(int commentCount READ commentCount NOTIFY cardChanged)
    Q_PROPERTY(QVariantList labels READ labels NOTIFY cardChanged)
    Q_PROPERTY(QVariantList assignees READ assignees NOTIFY cardChanged)
    Q_PROPERTY(QVariantList statusOptions READ statusOptions NOTIFY cardChanged)
    Q_PROPERTY(int statusIndex READ statusIndex NOTIFY cardChanged)
    Q_PROPERTY(bool local READ local NOTIFY cardChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY cardChanged)
    Q_PROPERTY(bool blocked READ blocked NOTIFY cardChanged)
    Q_PROPERTY(bool hasThread READ threaded NOTIFY cardChanged)
    Q_PROPERTY(bool readOnlyText READ readOnlyText NOTIFY cardChanged)
    // The review.
    Q_PROPERTY(QVariantList cardChanges READ cardChanges NOTIFY cardChanged)
    Q_PROPERTY(bool cardChangesHaveProblem READ cardChangesHaveProblem NOTIFY cardChanged)
    Q_PROPERTY(QVariantList pendingComments READ pendingComments NOTIFY cardChanged)
    // Comments and labels from GitHub.
    Q_PROPERTY(QVariantList comments READ comments NOTIFY commentsChanged)
    Q_PROPERTY(bool commentsLoading READ commentsLoading NOTIFY commentsChanged)
    Q_PROPERTY(QString commentsError READ commentsError NOTIFY commentsChanged)
    // Panel state.
    Q_PROPERTY(bool editingTitle READ editingTitle NOTIFY panelChanged)
    Q_PROPERTY(QString titleDraft READ titleDraft WRITE setTitleDraft NOTIFY panelChanged)
    Q_PROPERTY(bool editingBody READ editingBody NOTIFY panelChanged)
    Q_PROPERTY(QString bodyDraft READ bodyDraft WRITE setBodyDraft NOTIFY panelChanged)
    Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY panelChanged)
    Q_PROPERTY(QString commentMode READ commentMode WRITE setCommentMode NOTIFY panelChanged)
    Q_PROPERTY(QString previewHtml READ previewHtml NOTIFY panelChanged)
    Q_PROPERTY(bool previewShown READ previewShown NOTIFY panelChanged)
    Q_PROPERTY(qint64 editingCommentId READ editingCommentId NOTIFY panelChanged)
    Q_PROPERTY(QString editCommentDraft READ editCommentDraft WRITE setEditCommentDraft NOTIFY panelChanged)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY panelChanged)
    Q_PROPERTY(qint64 commentAwaitingDelete READ commentAwaitingDelete NOTIFY panelChanged)
    // Running actions and their errors.
    Q_PROPERTY(bool posting READ posting NOTIFY panelChanged)
    Q_PROPERTY(bool rendering READ rendering NOTIFY panelChanged)
    Q_PROPERTY(bool savingComment READ savingComment NOTIFY panelChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY panelChanged)
    Q_PROPERTY(bool sendingIssueEdit READ sendingIssueEdit NOTIFY panelChanged)
    Q_PROPERTY(QString convertPhase READ convertPhase NOTIFY panelChanged)
    Q_PROPERTY(QString postError READ postError NOTIFY panelChanged)
    Q_PROPERTY(QString previewError READ previewError NOTIFY panelChanged)
    Q_PROPERTY(QString commentActionError READ commentActionError NOTIFY panelChanged)
    Q_PROPERTY(QString convertError READ convertError NOTIFY panelChanged)
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY panelChanged)
    // Why the last title, description, Status, label or open/closed edit did not reach GitHub
    // (the card is shown as it was); empty once another edit starts or the card changes.
    Q_PROPERTY(QString editError READ editError NOTIFY panelChanged)
    Q_PROPERTY(bool canConvert READ canConvert NOTIFY panelChanged)
    Q_PROPERTY(QString convertToolTip READ convertToolTip NOTIFY panelChanged)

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
    [[nodiscard]] int statusIndex() const;
    [[nodiscard]] bool local() const;
    [[nodiscard]] bool offline() const;
    [[nodiscard]] bool blocked() const;
    [[nodiscard]] bool threaded() const;
    [[nodiscard]] bool readOnlyText() const;

    [[nodiscard]] QVariantList cardChanges() const { return m_cardChanges; }
    [[nodiscard]] bool cardChangesHaveProblem() const;
    [[nodiscard]] QVariantList pendingComments() const { return m_pendingComments; }
    [[nodiscard]] QVariantList comments() const { return m_comments; }
    [[nodiscard]] bool commentsLoading() const { return m_commentsLoading; }
    [[nodiscard]] QString commentsError() const { return m_commentsError; }

    [[nodiscard]] bool editingTitle() const { return m_editingTitle; }
    [[nodiscard]] QString titleDraft() const { return m_titleDraft; }
    void setTitleDraft(const QString &text);
    [[nodiscard]] bool editingBody() const { return m_editingBody; }
    [[nodiscard]] QString bodyDraft() const { return m_bodyDraft; }
    void setBodyDraft(const QString &text);
    [[nodiscard]] QString commentText() const { return m_commentText; }
    void setCommentText(const QString &text);
    [[nodiscard]] QString commentMode() const { return m_commentMode; }
    void setCommentMode(const QString &mode);
    [[nodiscard]] QString previewHtml() const { return m_previewHtml.value_or(QString()); }
    [[nodiscard]] bool previewShown() const { return m_previewHtml.has_value(); }
    [[nodiscard]] qint64 editingCommentId() const { return m_editingCommentId; }
    [[nodiscard]] QString editCommentDraft() const { return m_editCommentDraft; }
    void setEditCommentDraft(const QString &text);
    [[nodiscard]] bool confirmingDelete() const { return m_confirmingDelete; }
    [[nodiscard]] qint64 commentAwaitingDelete() const { return m_commentAwaitingDelete; }

    [[nodiscard]] bool posting() const { return m_posting; }
    [[nodiscard]] bool rendering() const { return m_rendering; }
    [[nodiscard]] bool savingComment() const { return m_savingComment; }
    [[nodiscard]] bool deleting() const { return m_deleting; }
    [[nodiscard]] bool sendingIssueEdit() const { return m_sendingIssueEdit > 0; }
    // "" (idle), "waiting" (for the connection) or "running".
    [[nodiscard]] QString convertPhase() const { return m_convertPhase; }
    [[nodiscard]] QString postError() const { return m_postError; }
    [[nodiscard]] QString previewError() const { return m_previewError; }
    [[nodiscard]] QString commentActionError() const { return m_commentActionError; }
    [[nodiscard]] QString convertError() const { return m_convertError; }
    [[nodiscard]] QString deleteError() const { return m_deleteError; }
    [[nodiscard]] QString editError() const { return m_editError; }
    Q_INVOKABLE void dismissEditError();
    [[nodiscard]] bool canConvert() const;
    [[nodiscard]] QString convertToolTip() const;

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
    // Comments.
    Q_INVOKABLE void preview();
    Q_INVOKABLE void postComment();
    Q_INVOKABLE void beginEditComment(qint64 commentId);
    Q_INVOKABLE void saveComment();
    Q_INVOKABLE void cancelEditComment();
    Q_INVOKABLE void askDeleteComment(qint64 commentId);
    Q_INVOKABLE void confirmDeleteComment();
    Q_INVOKABLE void cancelDeleteComment();
    // Footer.
    Q_INVOKABLE void toggleIssueState();
    Q_INVOKABLE void askDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void convert();
    // The review actions on one Change (the board's own, in the program).
    [[nodiscard]] ReviewActions *review() const { return m_review; }
    // Formats a comment time in the locale's date-and-time form.
    Q_INVOKABLE QString commentTime(const QString &isoTime) const;

Q_SIGNALS:
    void cardChanged();
    void commentsChanged();
    void panelChanged();
    // The panel should close (the card was deleted).
    void closeRequested();
    // An action started by the panel ended (tests, screen readers).
    void actionFinished(const QString &action, bool ok);
    // Something the board should say once the panel has closed (a card removed from the board
    // whose issue GitHub would not delete).
    void boardNotice(const QString &text);

private:
    void recompute();
    void resetPanelState(bool otherCard);
    void commitOpenEdits();
    void showEditError(const QString &what, const QString &message);
    void clearEditError();
    void updateHold();
    void updateComments();
    void setPanel(const std::function<void()> &change);
    // `later`: from the event loop rather than at once.
    QCoro::Task<> sendText(bool title, QString text, bool later = false);
    QCoro::Task<> runMove(QString optionId, QString optionName);
    QCoro::Task<> runLabel(LabelAction action, Label label);
    QCoro::Task<> runPreview(QString text);
    QCoro::Task<> runPost(QString text);
    QCoro::Task<> runSaveComment(qint64 commentId, QString text);
    QCoro::Task<> runDeleteComment(qint64 commentId);
    QCoro::Task<> runStateToggle(QString state);
    QCoro::Task<> runDelete();
    QCoro::Task<> runConvert();

    CardPanelDeps m_deps;
    ReviewActions *m_review = nullptr;
    CardLabelPicker *m_labelPicker = nullptr;
    QueryObserver m_items;
    QueryObserver m_columns;
    QueryObserver m_commentsQuery;
    std::function<void()> m_releaseHold;
    QString m_projectId;
    QString m_itemId;
    QString m_homeRepo;
    QString m_homeRepoId;
    std::optional<Card> m_card;
    std::optional<ProjectColumns> m_fields;
    QString m_resetKey; // id, title and body the drafts were made for
    ChangeList m_ownChanges;
    QVariantList m_cardChanges;
    QVariantList m_pendingComments;
    QVariantList m_comments;
    bool m_commentsLoading = false;
    QString m_commentsError;
    quint64 m_generation = 0; // grows when another card is shown

    bool m_editingTitle = false;
    QString m_titleDraft;
    bool m_editingBody = false;
    QString m_bodyDraft;
    QString m_commentText;
    QString m_commentMode = QStringLiteral("write");
    std::optional<QString> m_previewHtml;
    qint64 m_editingCommentId = 0;
    QString m_editCommentDraft;
    bool m_confirmingDelete = false;
    qint64 m_commentAwaitingDelete = 0;

    bool m_posting = false;
    bool m_rendering = false;
    bool m_savingComment = false;
    bool m_deleting = false;
    int m_sendingIssueEdit = 0;
    QString m_convertPhase;
    QString m_postError;
    QString m_previewError;
    QString m_commentActionError;
    QString m_convertError;
    QString m_deleteError;
    QString m_editError;
    bool m_deferSends = false;
    QString m_resetItemId;                   // the card the panel's typing belongs to
    QHash<QString, QString> m_commentDrafts; // comments being written, by card
};

} // namespace quorvel
