/*
 * Call numbers make MutationState report only the latest mutation: begin and reset raise m_call,
 * and running, succeed and fail act only when they are handed the current number.
 */
#include "changes/mutation_state.h"

namespace quorvel {

void MutationState::set(Status status, const QString &message, bool queued)
{
    // changed fires only when something the views show is different.
    if (status == m_status && message == m_errorMessage && queued == m_queued)
        return;
    m_status = status;
    m_errorMessage = message;
    m_queued = queued;
    Q_EMIT changed();
}

void MutationState::reset()
{
    // Raising the number stops any call still running from reporting.
    ++m_call;
    set(Status::Idle, {}, false);
}

quint64 MutationState::begin(bool paused)
{
    const quint64 call = ++m_call;
    set(paused ? Status::Paused : Status::Pending, {}, false);
    return call;
}

void MutationState::running(quint64 call)
{
    if (call == m_call)
        set(Status::Pending, {}, false);
}

void MutationState::succeed(quint64 call, bool queued)
{
    if (call != m_call)
        return;
    set(Status::Success, {}, queued);
    Q_EMIT succeeded(queued);
}

void MutationState::fail(quint64 call, const QString &message)
{
    if (call != m_call)
        return;
    set(Status::Error, message, false);
    Q_EMIT failed(message);
}

} // namespace quorvel
