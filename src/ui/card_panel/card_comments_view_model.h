#pragma once

#include "board/board_queries.h"
#include "board/query_cache.h"
#include "changes/change.h"
#include "model/board_types.h"
#include "ui/card_panel/card_panel_rows.h"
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
class ConnectivityMonitor;
class RefreshGate;
class UndoHistory;
struct CardPanelDeps;

// The comments of the open card: GitHub's comments, its queued ones, and the composer with the
// draft being written, its Markdown preview and posting; editing and deleting a posted comment.
// The card panel hands it the card it shows; every property has its own signal, so typing in
// the composer touches the draft alone.
class CardCommentsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the card panel")
    Q_PROPERTY(quorvel::ReviewActions *review READ review CONSTANT)
    Q_PROPERTY(int commentCount READ commentCount NOTIFY commentCountChanged)
    // Offline, or a card that exists only in the queue: nothing can be edited on GitHub.
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    // From GitHub: commentRow values.
    Q_PROPERTY(QVariantList comments READ comments NOTIFY commentsChanged)
    Q_PROPERTY(bool commentsLoading READ commentsLoading NOTIFY commentsLoadingChanged)
    Q_PROPERTY(QString commentsError READ commentsError NOTIFY commentsErrorChanged)
    // Queued, not yet on GitHub.
    Q_PROPERTY(quorvel::ChangeRowList *pendingComments READ pendingComments CONSTANT)
    // The composer.
    Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY commentTextChanged)
    Q_PROPERTY(QString commentMode READ commentMode WRITE setCommentMode NOTIFY commentModeChanged)
    Q_PROPERTY(QString previewHtml READ previewHtml NOTIFY previewChanged)
    Q_PROPERTY(bool previewShown READ previewShown NOTIFY previewChanged)
    Q_PROPERTY(bool posting READ posting NOTIFY postingChanged)
    Q_PROPERTY(bool rendering READ rendering NOTIFY renderingChanged)
    Q_PROPERTY(QString postError READ postError NOTIFY postErrorChanged)
    Q_PROPERTY(QString previewError READ previewError NOTIFY previewErrorChanged)
    // A posted comment being edited or deleted.
    Q_PROPERTY(qint64 editingCommentId READ editingCommentId NOTIFY editingCommentIdChanged)
    Q_PROPERTY(QString editCommentDraft READ editCommentDraft WRITE setEditCommentDraft NOTIFY
                   editCommentDraftChanged)
    Q_PROPERTY(bool savingComment READ savingComment NOTIFY savingCommentChanged)
    Q_PROPERTY(qint64 commentAwaitingDelete READ commentAwaitingDelete NOTIFY commentAwaitingDeleteChanged)
    Q_PROPERTY(QString commentActionError READ commentActionError NOTIFY commentActionErrorChanged)

public:
    CardCommentsViewModel(const CardPanelDeps &deps, ReviewActions *review, QObject *parent = nullptr);
    ~CardCommentsViewModel() override;

    // The card the panel shows (nothing: none), its queued comments as the review lists them, the
    // comments taken back while offline, and whether it exists only in the queue.
    void showCard(const std::optional<Card> &card, const QList<ChangeRowData> &pendingComments,
                  const ChangeList &takenBack, bool local);
    // Another card was chosen: nothing of the last one's actions or confirmations carries over.
    void startOver();

    [[nodiscard]] ReviewActions *review() const { return m_review; }
    [[nodiscard]] int commentCount() const { return m_commentCount; }
    [[nodiscard]] bool blocked() const { return m_blocked; }
    [[nodiscard]] bool offline() const { return m_offline; }
    [[nodiscard]] QVariantList comments() const { return valueRows(m_comments); }
    [[nodiscard]] bool commentsLoading() const { return m_commentsLoading; }
    [[nodiscard]] QString commentsError() const { return m_commentsError; }
    [[nodiscard]] ChangeRowList *pendingComments() const { return m_pendingComments; }
    [[nodiscard]] QString commentText() const { return m_commentText; }
    void setCommentText(const QString &text);
    [[nodiscard]] QString commentMode() const { return m_commentMode; }
    void setCommentMode(const QString &mode);
    [[nodiscard]] QString previewHtml() const { return m_previewHtml.value_or(QString()); }
    [[nodiscard]] bool previewShown() const { return m_previewHtml.has_value(); }
    [[nodiscard]] bool posting() const { return m_posting; }
    [[nodiscard]] bool rendering() const { return m_rendering; }
    [[nodiscard]] QString postError() const { return m_postError; }
    [[nodiscard]] QString previewError() const { return m_previewError; }
    [[nodiscard]] qint64 editingCommentId() const { return m_editingCommentId; }
    [[nodiscard]] QString editCommentDraft() const { return m_editCommentDraft; }
    void setEditCommentDraft(const QString &text);
    [[nodiscard]] bool savingComment() const { return m_savingComment; }
    [[nodiscard]] qint64 commentAwaitingDelete() const { return m_commentAwaitingDelete; }
    [[nodiscard]] QString commentActionError() const { return m_commentActionError; }

    Q_INVOKABLE void preview();
    Q_INVOKABLE void postComment();
    Q_INVOKABLE void beginEditComment(qint64 commentId);
    Q_INVOKABLE void saveComment();
    Q_INVOKABLE void cancelEditComment();
    Q_INVOKABLE void askDeleteComment(qint64 commentId);
    Q_INVOKABLE void confirmDeleteComment();
    Q_INVOKABLE void cancelDeleteComment();
    // Formats a comment time in the locale's date-and-time form.
    Q_INVOKABLE QString commentTime(const QString &isoTime) const;

Q_SIGNALS:
    void commentCountChanged();
    void blockedChanged();
    void offlineChanged();
    void commentsChanged();
    void commentsLoadingChanged();
    void commentsErrorChanged();
    void commentTextChanged();
    void commentModeChanged();
    void previewChanged();
    void postingChanged();
    void renderingChanged();
    void postErrorChanged();
    void previewErrorChanged();
    void editingCommentIdChanged();
    void editCommentDraftChanged();
    void savingCommentChanged();
    void commentAwaitingDeleteChanged();
    void commentActionErrorChanged();
    // An action ended: "preview", "post", "editComment", "deleteComment" (tests, screen readers).
    void actionFinished(const QString &action, bool ok);

private:
    // Sets `field` and says so, only when the value is another.
    template <typename T> void assign(T &field, const T &value, void (CardCommentsViewModel::*changed)());
    void updateBlocked();
    void updateComments();
    void updateHold();
    QCoro::Task<> runPreview(QString text);
    QCoro::Task<> runPost(QString text);
    QCoro::Task<> runSaveComment(qint64 commentId, QString text);
    QCoro::Task<> runDeleteComment(qint64 commentId);

    QPointer<BoardMutations> m_mutations;
    QPointer<ConnectivityMonitor> m_monitor;
    QPointer<RefreshGate> m_gate;
    QPointer<UndoHistory> m_undo;
    std::function<QuerySpec(QString fullName, std::optional<int> number)> m_commentsQueryOf;
    ReviewActions *m_review = nullptr;
    QueryObserver m_commentsQuery;
    std::function<void()> m_releaseHold;

    std::optional<Card> m_card;
    bool m_local = false;
    quint64 m_generation = 0;         // grows when another card is chosen
    QString m_shownItemId;            // the card the composer's draft belongs to
    QHash<QString, QString> m_drafts; // comments being written, by card

    int m_commentCount = 0;
    bool m_blocked = false;
    bool m_offline = false;
    QList<CommentRowData> m_comments;
    bool m_commentsLoading = false;
    QString m_commentsError;
    ChangeRowList *m_pendingComments = new ChangeRowList(this);
    ChangeList m_takenBack;
    QString m_commentText;
    QString m_commentMode = QStringLiteral("write");
    std::optional<QString> m_previewHtml;
    bool m_posting = false;
    bool m_rendering = false;
    QString m_postError;
    QString m_previewError;
    qint64 m_editingCommentId = 0;
    QString m_editCommentDraft;
    bool m_savingComment = false;
    qint64 m_commentAwaitingDelete = 0;
    QString m_commentActionError;
};

} // namespace quorvel
