#pragma once

#include "model/board_types.h"
#include "changes/change.h"
#include "changes/mutation_state.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class ChangeQueue;
class ConnectivityMonitor;
class GitHubTransport;
class QueryCache;
class SyncScheduler;

// The board and token a mutation is bound to when it is called.
struct MutationContext {
    QString token;
    QString projectId;
    QString statusFieldId; // the board's Status field (moves)
};

// What a mutation gives back. `queued` is the QueuedResult: the edit was recorded in the change
// queue instead of being sent, and callers treat it as success.
struct MutationResult {
    bool queued = false;
    std::optional<Card> card; // createCard, convertDraft: the card as GitHub made it
    QJsonObject comment;      // addComment, editComment: GitHub's comment
    QString html;             // previewMarkdown
    // deleteCard: the card left the board, but GitHub kept the issue; why, in the user's words.
    QString issueKept;
};

struct CreateCardInput {
    QString title;
    std::optional<QString> body; // absent when empty
    QString statusOptionId;
    QString statusName;
    QString statusFieldId;
};
struct MoveCardInput {
    QString itemId;
    QString newOptionId;
    QString newOptionName;
};
// A card's place in GitHub's order of the board: right after `afterId`, first when it is empty.
struct PositionCardInput {
    QString itemId;
    QString afterId;
};
struct EditIssueInput {
    QString issueId;
    QString itemId;
    EditFields fields; // any of title, body, state ("OPEN" or "CLOSED")
};
struct EditDraftInput {
    QString draftIssueId; // empty for a card made offline
    QString itemId;
    std::optional<QString> title;
    std::optional<QString> body;
};
struct ChangeLabelInput {
    QString itemId;
    QString labelableId;
    LabelAction action = LabelAction::Add;
    Label label;
};
struct AddCommentInput {
    QString itemId;
    QString repoFullName;
    int issueNumber = 0;
    QString body;
};
struct DeleteCardInput {
    QString itemId;
    QString type;
    std::optional<QString> issueNodeId;
};
struct ConvertDraftInput {
    QString itemId;
    QString repositoryId; // node id of the selected repository
};
struct EditCommentInput {
    QString repoFullName;
    int issueNumber = 0;
    qint64 commentId = 0;
    QString body;
};
struct DeleteCommentInput {
    QString repoFullName;
    int issueNumber = 0;
    qint64 commentId = 0;
};
struct PreviewMarkdownInput {
    QString text;
    std::optional<QString> context; // owner/name of the card's repository
};

// Every edit of a board goes through here: the cached board changes at once, then the edit is
// sent to GitHub or recorded in the change queue (offline, after a network failure, or behind an
// earlier queued edit of the same card). A refused edit is rolled back. Each call returns the
// outcome and throws GitHub's error; each kind also reports through its MutationState.
class BoardMutations : public QObject {
    Q_OBJECT
    Q_PROPERTY(quorvel::MutationState *createState READ createState CONSTANT)
    Q_PROPERTY(quorvel::MutationState *moveState READ moveState CONSTANT)
    Q_PROPERTY(quorvel::MutationState *editState READ editState CONSTANT)
    Q_PROPERTY(quorvel::MutationState *labelState READ labelState CONSTANT)
    Q_PROPERTY(quorvel::MutationState *commentState READ commentState CONSTANT)
    Q_PROPERTY(quorvel::MutationState *deleteState READ deleteState CONSTANT)
    Q_PROPERTY(quorvel::MutationState *convertState READ convertState CONSTANT)
    Q_PROPERTY(quorvel::MutationState *editCommentState READ editCommentState CONSTANT)
    Q_PROPERTY(quorvel::MutationState *deleteCommentState READ deleteCommentState CONSTANT)
    Q_PROPERTY(quorvel::MutationState *previewState READ previewState CONSTANT)
public:
    // The waits between the new card's refetches: 800, 1600 and 2400 ms.
    static constexpr qint64 kNewCardRefetchStepMs = 800;
    static constexpr int kNewCardAttempts = 4;

    // `queue` and `scheduler` may be null (no queue: every edit is sent, as on the demo board).
    // Time and delays come from the cache's clock.
    BoardMutations(QueryCache *cache, GitHubTransport *transport, ConnectivityMonitor *monitor,
                   ChangeQueue *queue, SyncScheduler *scheduler, QObject *parent = nullptr);
    ~BoardMutations() override;

    // Asks the replay for a drain, after the user chose "Retry" or "Use mine" on a Change.
    void requestSync();

    // The token and board the next calls are bound to.
    void setContext(const MutationContext &context) { m_context = context; }
    [[nodiscard]] const MutationContext &context() const { return m_context; }
    // Whether the system asks for reduced motion: then no celebration is signalled.
    void setReducedMotion(std::function<bool()> reducedMotion) { m_reducedMotion = std::move(reducedMotion); }

    QCoro::Task<MutationResult> createCard(CreateCardInput input);
    QCoro::Task<MutationResult> moveCard(MoveCardInput input);
    // The place a drop gave a card within its lane, for GitHub and every teammate's board. Not on
    // the demo board, and not for cards that exist only in the queue.
    QCoro::Task<MutationResult> positionCard(PositionCardInput input);
    QCoro::Task<MutationResult> editIssue(EditIssueInput input);
    QCoro::Task<MutationResult> editDraft(EditDraftInput input);
    QCoro::Task<MutationResult> changeLabel(ChangeLabelInput input);
    QCoro::Task<MutationResult> addComment(AddCommentInput input);
    QCoro::Task<MutationResult> deleteCard(DeleteCardInput input);
    QCoro::Task<MutationResult> convertDraft(ConvertDraftInput input);
    QCoro::Task<MutationResult> editComment(EditCommentInput input);
    QCoro::Task<MutationResult> deleteComment(DeleteCommentInput input);
    QCoro::Task<MutationResult> previewMarkdown(PreviewMarkdownInput input);

    [[nodiscard]] MutationState *createState() const { return m_states.create; }
    [[nodiscard]] MutationState *moveState() const { return m_states.move; }
    [[nodiscard]] MutationState *editState() const { return m_states.edit; }
    [[nodiscard]] MutationState *labelState() const { return m_states.label; }
    [[nodiscard]] MutationState *commentState() const { return m_states.comment; }
    [[nodiscard]] MutationState *deleteState() const { return m_states.remove; }
    [[nodiscard]] MutationState *convertState() const { return m_states.convert; }
    [[nodiscard]] MutationState *editCommentState() const { return m_states.editComment; }
    [[nodiscard]] MutationState *deleteCommentState() const { return m_states.deleteComment; }
    [[nodiscard]] MutationState *previewState() const { return m_states.preview; }

Q_SIGNALS:
    // A card reached a done lane from elsewhere: time for the celebration overlay.
    void celebrate();
    // A new card's background refetches ended (tests, diagnostics).
    void newCardSettled(const QString &itemId, bool listed);
    // A move, edit or label went out or was queued: the Change it is, with GitHub's values before
    // it as its base (the undo history takes it back from there).
    void applied(const quorvel::Change &change);
    // An edit sent straight to GitHub has its answer or its failure: the next edit of that card,
    // which waited, may go.
    void directSendEnded(const QString &itemId);

private:
    using Body = std::function<QCoro::Task<>()>;
    using Direct = std::function<QCoro::Task<MutationResult>()>;
    using Builder = std::function<Change(bool uncertain)>;
    enum class Network { Always, OnlineOnly };

    // Runs a mutation body under the cache's mutation count and reports it through `state`.
    QCoro::Task<> run(MutationState *state, Network network, Body body, std::shared_ptr<MutationResult> out);
    // Sends `direct`, or records the Change `build` makes (see the class comment).
    QCoro::Task<MutationResult> sendOrQueue(QString itemId, Direct direct, Builder build);
    // The optimistic path shared by moves, edits and labels.
    QCoro::Task<MutationResult> optimistic(QString projectId, QString itemId,
                                           std::function<void(Card &)> apply, Direct direct, Builder build);

    QCoro::Task<> createBody(MutationContext ctx, CreateCardInput input, std::shared_ptr<MutationResult> out);
    QCoro::Task<> moveBody(MutationContext ctx, MoveCardInput input, std::shared_ptr<MutationResult> out);
    QCoro::Task<> positionBody(MutationContext ctx, PositionCardInput input,
                               std::shared_ptr<MutationResult> out);
    QCoro::Task<> editIssueBody(MutationContext ctx, EditIssueInput input,
                                std::shared_ptr<MutationResult> out);
    QCoro::Task<> editDraftBody(MutationContext ctx, EditDraftInput input,
                                std::shared_ptr<MutationResult> out);
    QCoro::Task<> labelBody(MutationContext ctx, ChangeLabelInput input, std::shared_ptr<MutationResult> out);
    QCoro::Task<> commentBody(MutationContext ctx, AddCommentInput input,
                              std::shared_ptr<MutationResult> out);
    QCoro::Task<> deleteBody(MutationContext ctx, DeleteCardInput input, std::shared_ptr<MutationResult> out);
    QCoro::Task<> convertBody(MutationContext ctx, ConvertDraftInput input,
                              std::shared_ptr<MutationResult> out);
    QCoro::Task<> editCommentBody(MutationContext ctx, EditCommentInput input,
                                  std::shared_ptr<MutationResult> out);
    QCoro::Task<> deleteCommentBody(MutationContext ctx, DeleteCommentInput input);
    QCoro::Task<> previewBody(MutationContext ctx, PreviewMarkdownInput input,
                              std::shared_ptr<MutationResult> out);

    // The new card stays on the board until GitHub lists it (its list can lag behind).
    QCoro::Task<> keepNewCardShown(QString projectId, Card card);
    QCoro::Task<> wait(qint64 ms);

    [[nodiscard]] std::optional<Card> cachedCard(const QString &projectId, const QString &itemId) const;
    [[nodiscard]] bool queueLoaded() const;

    QPointer<QueryCache> m_cache;
    GitHubTransport *m_transport;
    QPointer<ConnectivityMonitor> m_monitor;
    QPointer<ChangeQueue> m_queue;
    QPointer<SyncScheduler> m_scheduler;
    MutationContext m_context;
    std::function<bool()> m_reducedMotion;
    // Drafts GitHub made whose Status it then refused, by board, title and body.
    QHash<QString, QJsonObject> m_halfMadeDrafts;
    // Cards with an edit on the wire, and how many.
    QHash<QString, int> m_sending;
    struct States {
        MutationState *create, *move, *edit, *label, *comment, *remove, *convert, *editComment,
            *deleteComment, *preview;
    } m_states;
};

} // namespace quorvel
