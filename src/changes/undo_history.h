#pragma once

#include "changes/board_mutations.h"
#include "changes/change.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace quorvel {

class ChangeQueue;

// The edit that takes `done` back: a move to where the card was, the old title, description or
// state, the label added or removed the other way. Its base is what `done` left, so that a card
// changed on GitHub in between stops as a conflict instead of being overwritten. Nothing when
// `done` did not know what it replaced (a card missing from the cached board).
[[nodiscard]] std::optional<Change> undoOf(const Change &done);
// What `done` did, for the notice that offers to take it back: "Moved to Done", "Title changed".
[[nodiscard]] QString undoText(const Change &done);

// The board's undo and redo since the program started. Each step is an ordinary edit: a Change
// put in the change queue and sent by its replay (at once online, on reconnecting offline), a new
// card deleted or made again through the mutations. After every action a notice offers the way
// back for five seconds.
class UndoHistory : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    // "Undo" while the notice tells of an action, "Redo" once it tells of an undo.
    Q_PROPERTY(QString noticeAction READ noticeAction NOTIFY noticeChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
    // Undoing a posted comment deletes it on GitHub: the undo waits for the user's word
    // (confirmUndo or cancelUndo) while this is true.
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)

public:
    UndoHistory(ChangeQueue *queue, BoardMutations *mutations, QObject *parent = nullptr);

    [[nodiscard]] QString notice() const { return m_notice; }
    [[nodiscard]] QString noticeAction() const { return m_noticeAction; }
    [[nodiscard]] bool canUndo() const { return !m_done.isEmpty(); }
    [[nodiscard]] bool canRedo() const { return !m_undone.isEmpty(); }
    [[nodiscard]] bool confirming() const { return m_confirming; }

    // A move, edit, label or place went out or was queued (BoardMutations::applied).
    void recordChange(const Change &done);
    // A card put somewhere by a drop or the keyboard sends its lane and then its place: what is
    // recorded for it between these two calls is one step back and forth.
    void beginPlacing(const QString &itemId);
    void endPlacing(const QString &itemId);
    // A new card was made, or queued: undo deletes it, redo makes it again.
    void recordNewCard(const MutationResult &result, const CreateCardInput &input,
                       const MutationContext &context);

    // A comment was posted, or queued: undo deletes it after asking, redo posts it again.
    void recordComment(const AddCommentInput &input, const MutationResult &result, const QString &cardTitle);

    Q_INVOKABLE void undo();
    Q_INVOKABLE void confirmUndo();
    Q_INVOKABLE void cancelUndo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void dismissNotice();

Q_SIGNALS:
    void noticeChanged();
    void historyChanged();
    void confirmingChanged();
    // An undo or redo could not be started or failed (a new card GitHub would not delete).
    void failed(const QString &message);

private:
    struct Entry {
        QString text;
        ChangeList forward; // moves, edits, labels, places; empty for a new card
        ChangeList backward;
        // New cards.
        QString itemId;
        CreateCardInput create;
        MutationContext context;
    };
    void push(Entry entry);
    [[nodiscard]] static bool isComment(const Entry &entry);
    void setConfirming(bool confirming);
    void takeCommentBack(Entry &entry);
    // The id of the newest card with this title that exists only in the queue.
    [[nodiscard]] QString queuedNewCard(const QString &projectId, const QString &title) const;
    void show(const QString &text, const QString &action);
    void send(Change change);
    QCoro::Task<> deleteNewCard(Entry entry);
    QCoro::Task<> makeNewCard(Entry entry);

    QPointer<ChangeQueue> m_queue;
    QPointer<BoardMutations> m_mutations;
    QList<Entry> m_done;
    QList<Entry> m_undone;
    QHash<QString, Entry> m_placing; // by item id, between beginPlacing and endPlacing
    QString m_notice;
    QString m_noticeAction;
    bool m_confirming = false;
};

} // namespace quorvel
