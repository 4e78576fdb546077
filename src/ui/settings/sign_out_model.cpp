/*
 * Drives both sign-out confirmations for QML. A request snapshots the queued-change count and
 * opens a dialog, a confirm runs the signOut hook, and every state change goes out through the
 * single changed signal. While m_busy is set, new requests and dismissal are refused.
 */
#include "sign_out_model.h"

#include "settings_texts.h"
#include "shell/token_commands.h"

#include <QPointer>

namespace quorvel {

SignOutModel::SignOutModel(SignOutHooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{}

int SignOutModel::currentCount() const
{
    // With no count hook, nothing counts as queued, so requestSignOut signs out without asking.
    return m_hooks.queuedChangeCount ? m_hooks.queuedChangeCount() : 0;
}

QString SignOutModel::confirmDescription() const
{
    return unsyncedChangesText(m_count);
}

QString SignOutModel::everywhereDescription() const
{
    return signOutEverywhereDescription(m_count);
}

void SignOutModel::requestSignOut()
{
    if (m_busy)
        return;
    // The count is taken once per request, so the dialog text stays fixed while the dialog is
    // open.
    m_count = currentCount();
    m_error.clear();
    if (m_count > 0) {
        m_confirmOpen = true;
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    signOut(false);
}

void SignOutModel::confirmSignOut()
{
    signOut(false);
}

void SignOutModel::requestSignOutEverywhere()
{
    if (m_busy)
        return;
    m_count = currentCount();
    m_error.clear();
    m_everywhereOpen = true;
    Q_EMIT changed();
}

void SignOutModel::confirmSignOutEverywhere()
{
    signOut(true);
}

void SignOutModel::dismiss()
{
    if (m_busy)
        return;
    m_confirmOpen = false;
    m_everywhereOpen = false;
    m_error.clear();
    Q_EMIT changed();
}

QCoro::Task<bool> SignOutModel::signOut(bool everywhere)
{
    if (m_busy)
        co_return false;
    // The hook may take long. The guard lets the coroutine see that the model was deleted
    // meanwhile and return without touching its members.
    QPointer<SignOutModel> self(this);
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    QString error;
    try {
        if (m_hooks.signOut) {
            QCoro::Task<> leave = m_hooks.signOut(everywhere);
            co_await leave;
        }
    } catch (const CommandError &failure) {
        // The keyring's own words, as they came.
        error = failure.text().isEmpty() ? tr("Couldn't sign out. Try again.") : failure.text();
    } catch (...) {
        error = tr("Couldn't sign out. Try again.");
    }
    if (!self)
        co_return error.isEmpty();
    m_busy = false;
    m_error = error;
    // On failure the dialog stays open with m_error shown, so the user can confirm again or
    // dismiss.
    if (error.isEmpty()) {
        m_confirmOpen = false;
        m_everywhereOpen = false;
    }
    Q_EMIT changed();
    co_return error.isEmpty();
}

} // namespace quorvel
