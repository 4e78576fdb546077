/*
 * Forwards the review lists' buttons to the change queue, and after a resend asks the board
 * mutations to sync. Both are held as QPointer, so once either object is deleted its calls become
 * no-ops.
 */
#include "review_actions.h"

#include "changes/board_mutations.h"
#include "changes/change_queue.h"

namespace quorvel {

ReviewActions::ReviewActions(ChangeQueue *queue, BoardMutations *mutations, QObject *parent)
    : QObject(parent), m_queue(queue), m_mutations(mutations)
{}

void ReviewActions::discard(const QString &changeId)
{
    if (m_queue && m_queue->getBusyId() != changeId)
        m_queue->remove(changeId);
}

void ReviewActions::retry(const QString &changeId)
{
    sendAgain(changeId, false);
}

void ReviewActions::useMine(const QString &changeId)
{
    sendAgain(changeId, true);
}

void ReviewActions::sendAgain(const QString &changeId, bool force)
{
    if (!m_queue)
        return;
    m_queue->retry(changeId, force);
    if (m_mutations)
        m_mutations->requestSync();
}

} // namespace quorvel
