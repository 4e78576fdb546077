#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class BoardMutations;
class ChangeQueue;

// What the user does with one of their edits that waits, failed or met a newer value on GitHub,
// wherever it is listed (the board's sync problems strip, the card panel's own changes): take it
// back, send it again, or send it over GitHub's value. One object serves every list, so the
// same button does the same thing everywhere.
class ReviewActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board view")
public:
    // Either may be null: then there is nothing to act on (or nothing to wake).
    ReviewActions(ChangeQueue *queue, BoardMutations *mutations, QObject *parent = nullptr);

    // Takes the edit back ("Undo", "Discard", "Keep GitHub's"); one on its way to GitHub cannot be.
    Q_INVOKABLE void discard(const QString &changeId);
    // Sends a failed edit again.
    Q_INVOKABLE void retry(const QString &changeId);
    // Sends the edit over the newer value GitHub has.
    Q_INVOKABLE void useMine(const QString &changeId);

private:
    void sendAgain(const QString &changeId, bool force);

    QPointer<ChangeQueue> m_queue;
    QPointer<BoardMutations> m_mutations;
};

} // namespace quorvel
