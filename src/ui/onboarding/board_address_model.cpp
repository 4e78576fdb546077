/*
 * Backs the field where a board's address is pasted. submit() starts the coroutine open(), which
 * parses the address and asks GitHub through the lookUp hook. It then either shows a message, with
 * a fix link when GitHub refused, or passes the found board to the found hook and empties the
 * field. A generation counter is bumped by each edit and by a successful open, so a lookup that
 * ends after the text changed drops its answer, and a QPointer covers the model being destroyed
 * during the wait. openElsewhere asks the same question without touching the field's state.
 */
#include "ui/onboarding/board_address_model.h"

#include "github/errors.h"

#include <QPointer>

namespace quorvel {

BoardAddressModel::BoardAddressModel(BoardAddressHooks hooks, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks))
{}

void BoardAddressModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    ++m_generation;
    Q_EMIT textChanged();
    // Clearing busy lets a new submit start at once; the lookup still pending sees the changed
    // generation when it resumes and returns without touching any state.
    if (m_busy || !m_message.isEmpty()) {
        m_busy = false;
        m_message.clear();
        m_fixUrl.clear();
        Q_EMIT stateChanged();
    }
}

void BoardAddressModel::clear()
{
    setText(QString());
}

// The task is not awaited: open runs until its first suspension and continues on its own once the
// lookup finishes.
void BoardAddressModel::submit()
{
    open(m_text);
}

void BoardAddressModel::openLink(const QString &url)
{
    if (m_hooks.openExternal && !url.isEmpty())
        m_hooks.openExternal(url);
}

void BoardAddressModel::finish(const QString &message, const QString &fixUrl)
{
    m_busy = false;
    m_message = message;
    m_fixUrl = fixUrl;
    Q_EMIT stateChanged();
}

QCoro::Task<> BoardAddressModel::open(QString text)
{
    const QString trimmed = text.trimmed();
    // Blank input is ignored, and so is a second submit while a lookup is pending.
    if (trimmed.isEmpty() || m_busy)
        co_return;
    const std::optional<GitHubAddress> address = parseGitHubAddress(trimmed);
    if (!address || address->kind != GitHubAddress::Kind::Board) {
        finish(tr("That isn't a board's address. Paste one like "
                  "https://github.com/orgs/<organisation>/projects/<number>."));
        co_return;
    }
    // Without a lookUp hook or a token nothing happens, and no message is shown.
    const QString token = m_hooks.token ? m_hooks.token() : QString();
    if (!m_hooks.lookUp || token.isEmpty())
        co_return;

    QPointer<BoardAddressModel> self(this);
    const quint64 generation = m_generation;
    m_busy = true;
    m_message.clear();
    m_fixUrl.clear();
    Q_EMIT stateChanged();
    BoardLookup lookup;
    QString failure;
    // Exceptions from the hook, whether thrown by the call or by the await, become a message
    // instead of leaving the coroutine.
    try {
        QCoro::Task<BoardLookup> looking = m_hooks.lookUp(token, *address);
        lookup = co_await looking;
    } catch (const GitHubError &error) {
        // When isNetworkError holds, the error's own message is shown; any other GitHub error is
        // wrapped in the lookup sentence.
        failure = isNetworkError(error) ? error.message()
                                        : tr("GitHub couldn't look this board up: %1").arg(error.message());
    } catch (...) {
        failure = tr("GitHub couldn't look this board up.");
    }
    // The model may have been destroyed, or the text edited, during the wait; either way the
    // answer is dropped without touching members, and the null check short-circuits before any
    // member is read.
    if (!self || generation != m_generation)
        co_return;
    if (!failure.isEmpty()) {
        finish(failure);
        co_return;
    }
    switch (lookup.outcome) {
    case BoardAtAddress::Outcome::NotFound:
        finish(tr("No board at this address, or none this token may read: project %1 of %2.")
                   .arg(address->number)
                   .arg(address->owner));
        co_return;
    case BoardAtAddress::Outcome::Refused:
        finish(tr("%1 doesn't let this token read its boards: %2").arg(address->owner, lookup.reason),
               lookup.fixUrl);
        co_return;
    case BoardAtAddress::Outcome::Found:
        break;
    }
    // m_text is cleared directly and not through setText, so the generation is bumped and
    // textChanged emitted here by hand.
    m_busy = false;
    m_message.clear();
    m_text.clear();
    ++m_generation;
    Q_EMIT textChanged();
    Q_EMIT stateChanged();
    if (m_hooks.found)
        m_hooks.found(token, lookup.board);
}

// Unlike open, exceptions from lookUp reach the caller, and busy, message and text stay untouched;
// a missing hook or token gives NotFound without asking GitHub.
QCoro::Task<BoardAtAddress::Outcome> BoardAddressModel::openElsewhere(GitHubAddress address)
{
    const QString token = m_hooks.token ? m_hooks.token() : QString();
    if (!m_hooks.lookUp || token.isEmpty())
        co_return BoardAtAddress::Outcome::NotFound;
    QPointer<BoardAddressModel> self(this);
    QCoro::Task<BoardLookup> looking = m_hooks.lookUp(token, address);
    const BoardLookup lookup = co_await looking;
    // The found hook is skipped if the model was destroyed during the wait, but the outcome is
    // still returned.
    if (self && lookup.outcome == BoardAtAddress::Outcome::Found && m_hooks.found)
        m_hooks.found(token, lookup.board);
    co_return lookup.outcome;
}

} // namespace quorvel
