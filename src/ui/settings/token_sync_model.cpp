/*
 * Holds the token-sync switch state for QML. ensureLoaded asks the getTokenSync hook once and
 * keeps supported and enabled. change runs setTokenSync, records a notice and emits
 * changeSucceeded after success. m_loading makes overlapping loads share one hook call, and m_busy
 * refuses overlapping changes.
 */
#include "token_sync_model.h"

#include "settings_texts.h"
#include "shell/token_commands.h"

#include <QCoroSignal>
#include <QJsonObject>
#include <QPointer>

namespace quorvel {

TokenSyncModel::TokenSyncModel(TokenSyncHooks hooks, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks))
{}

void TokenSyncModel::load()
{
    ensureLoaded();
}

QCoro::Task<> TokenSyncModel::ensureLoaded()
{
    QPointer<TokenSyncModel> self(this);
    if (m_known)
        co_return;
    // Later callers wait on changed until the first load sets m_known. The loop checks again
    // because changed also fires for other updates, and it stops if the model is deleted.
    if (m_loading) {
        // Someone else is loading: wait for their answer.
        while (self && !m_known) {
            co_await qCoro(this, &TokenSyncModel::changed);
        }
        co_return;
    }
    m_loading = true;
    bool supported = false;
    bool enabled = false;
    try {
        if (m_hooks.getTokenSync) {
            QCoro::Task<QJsonValue> ask = m_hooks.getTokenSync();
            const QJsonValue info = co_await ask;
            supported = info.toObject().value(QLatin1String("supported")).toBool(false);
            // enabled defaults to true when the reply omits it, but is false whenever sync is
            // unsupported. For example, {"supported": true} gives enabled true, while a thrown
            // error or an absent hook leaves both false.
            enabled = supported && info.toObject().value(QLatin1String("enabled")).toBool(true);
        }
    } catch (...) {
        supported = false;
        enabled = false;
    }
    if (!self)
        co_return;
    m_loading = false;
    m_known = true;
    m_supported = supported;
    m_enabled = enabled;
    Q_EMIT changed();
}

QCoro::Task<bool> TokenSyncModel::change(bool enabled, bool hasToken)
{
    if (m_busy)
        co_return false;
    QPointer<TokenSyncModel> self(this);
    m_busy = true;
    m_notice.clear();
    Q_EMIT changed();
    bool ok = false;
    QString notice;
    try {
        bool placed = true;
        if (m_hooks.setTokenSync) {
            QCoro::Task<bool> apply = m_hooks.setTokenSync(enabled);
            const bool answer = co_await apply;
            placed = answer;
        }
        ok = true;
        // A notice appears only when turning sync on with a stored token and the hook reports the
        // token was not placed. The change itself still counts as successful.
        if (enabled && hasToken && !placed)
            notice = syncUnavailableNotice();
    } catch (const CommandError &error) {
        notice = error.text().isEmpty() ? tr("Couldn't change the setting. Try again.") : error.text();
    } catch (...) {
        notice = tr("Couldn't change the setting. Try again.");
    }
    if (!self)
        co_return ok;
    if (ok)
        m_enabled = enabled;
    m_notice = notice;
    m_busy = false;
    Q_EMIT changed();
    if (ok)
        Q_EMIT changeSucceeded(enabled);
    co_return ok;
}

void TokenSyncModel::requestChange(bool enabled, bool hasToken)
{
    change(enabled, hasToken);
}

} // namespace quorvel
