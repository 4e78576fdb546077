/*
 * Drives the token through native commands on the command bridge and mirrors the outcome into the
 * selection's pat. Load, save and sign-out share the generation counter, so the newest of them
 * decides pat. Any await may outlive the object, so the QPointer guards are checked again before
 * members are used. Hooks carry the steps owned elsewhere: leaving the demo board, clearing caches
 * and the change queue.
 */
#include "token_store/token_session.h"

#include "shell/command_bridge.h"
#include "shell/demo_token.h"
#include "state/legacy_config.h"
#include "state/selection_state.h"

#include <QJsonObject>

namespace quorvel {

namespace {

// Only an engaged value equal to the demo token counts; none is not the demo.
bool isDemoToken(const std::optional<QString> &token)
{
    return token && *token == QLatin1String(kDemoToken);
}

// An empty step is skipped, and anything a step throws is dropped so the caller goes on.
QCoro::Task<> runQuietly(std::function<QCoro::Task<>()> step)
{
    if (!step)
        co_return;
    try {
        auto running = step();
        co_await running;
    } catch (...) {
        // A local step that fails must not keep the user signed in.
    }
}

} // namespace

TokenSession::TokenSession(CommandBridge *bridge, SelectionState *selection,
                           KeyValueStoreFacility *storeFacility, QObject *parent)
    : QObject(parent), m_bridge(bridge), m_selection(selection), m_storeFacility(storeFacility)
{}

QCoro::Task<std::optional<QString>> TokenSession::loadPat()
{
    // Members are copied to locals because the object may be gone when an await resumes; self
    // tells whether it is.
    QPointer<TokenSession> self(this);
    // Taken before the first await: any later load, save or sign-out raises m_generation, and this
    // load then leaves pat alone.
    const quint64 generation = ++m_generation;
    QPointer<CommandBridge> bridge = m_bridge;
    KeyValueStoreFacility *facility = m_storeFacility;

    auto asking = bridge->call(QStringLiteral("get_pat"), QJsonObject{});
    const QJsonValue answer = co_await asking;
    std::optional<QString> token;
    // Anything but a non-empty string counts as no token.
    if (answer.isString() && !answer.toString().isEmpty())
        token = answer.toString();

    if (!token) {
        // An older build kept the token in the clear in "config.json": move it into the keyring.
        auto reading = readLegacyToken(facility);
        const std::optional<QString> legacy = co_await reading;
        // Without a live bridge the legacy token is not used at all and the load finds none.
        if (legacy && bridge) {
            // The keyring keeps the token trimmed; so does the current token, so both are one.
            const QString trimmed = legacy->trimmed();
            const QJsonObject args{{QStringLiteral("token"), trimmed}};
            auto saving = bridge->call(QStringLiteral("set_pat"), args);
            const QJsonValue saved = co_await saving; // a refusal ends the load, the key stays in the file
            Q_UNUSED(saved)
            auto removing = removeLegacyToken(facility);
            // A failed removal is ignored: get_pat is asked first, so the keyring copy wins on
            // later loads.
            const bool removed = co_await removing;
            Q_UNUSED(removed)
            token = trimmed;
        }
    }

    // A load that was overtaken, or whose object is gone, still returns its token to the caller
    // but leaves pat unchanged.
    if (self && generation == m_generation && m_selection)
        m_selection->setPat(token);
    co_return token;
}

QCoro::Task<> TokenSession::savePat(QString token)
{
    QPointer<TokenSession> self(this);
    ++m_generation;
    // The keyring stores the token trimmed; keeping the same text here keeps them one token.
    token = token.trimmed();
    if (isDemoToken(token))
        throw CommandError(QStringLiteral("That's not a GitHub token."));
    if (!m_bridge)
        co_return;

    const QJsonObject args{{QStringLiteral("token"), token}};
    auto saving = m_bridge->call(QStringLiteral("set_pat"), args);
    const QJsonValue saved = co_await saving;
    Q_UNUSED(saved)
    if (!self || !m_selection)
        co_return;

    // Saving a real token while the demo board is shown leaves the demo first, without signing out
    // of it.
    if (isDemoToken(m_selection->pat())) {
        auto leave = m_hooks.leaveDemo;
        if (leave) {
            auto leaving = leave(false);
            co_await leaving;
            if (!self || !m_selection)
                co_return;
        }
    }
    // The in-memory query cache is reset only when the token really changes; saving the same token
    // keeps it.
    if (m_selection->pat() != token && m_hooks.resetQueryCache)
        m_hooks.resetQueryCache();
    m_selection->setPat(token);
}

QCoro::Task<> TokenSession::clearPat(bool everywhere)
{
    QPointer<TokenSession> self(this);
    ++m_generation;
    if (!m_selection || !m_bridge)
        co_return;

    // Saving refuses the demo token, so it never reaches the keyring: signing out of it only
    // leaves the demo board, and delete_pat is not sent.
    if (isDemoToken(m_selection->pat())) {
        auto leave = m_hooks.leaveDemo;
        if (leave) {
            auto leaving = leave(true);
            co_await leaving;
        }
        co_return;
    }

    // Captured before any await, so the change queue cleared later belongs to the token being
    // signed out even if pat changes meanwhile.
    const std::optional<QString> signingOut = m_selection->pat();
    const QJsonObject args{{QStringLiteral("everywhere"), everywhere}};
    auto deleting = m_bridge->call(QStringLiteral("delete_pat"), args);
    const QJsonValue deleted = co_await deleting; // a refusal changes nothing else
    Q_UNUSED(deleted)
    if (!self)
        co_return;

    auto removing = removeLegacyToken(m_storeFacility);
    const bool removed = co_await removing; // a leftover key is not worth failing the sign-out
    Q_UNUSED(removed)
    if (!self)
        co_return;

    // Copied so the hooks stay usable if the object is destroyed while a step awaits.
    const TokenHooks hooks = m_hooks;
    auto clearCache = runQuietly(hooks.clearPersistedCache);
    co_await clearCache;
    if (hooks.clearChangeQueue && signingOut) {
        const QString token = *signingOut;
        auto clearQueue = hooks.clearChangeQueue;
        // Wrapped as a step without arguments so runQuietly can run it; the token is captured by
        // value.
        std::function<QCoro::Task<>()> step = [clearQueue, token] { return clearQueue(token); };
        auto clearing = runQuietly(step);
        co_await clearing;
    }
    if (!self || !m_selection)
        co_return;
    if (hooks.resetQueryCache)
        hooks.resetQueryCache();
    m_selection->setPat(std::nullopt);
}

QCoro::Task<token_store::SyncedTokenLookup> TokenSession::lookupSyncedToken()
{
    using token_store::SyncedTokenLookup;
    QPointer<CommandBridge> bridge = m_bridge;
    const auto syncState = m_hooks.syncState;

    // Starts as off: if neither the hook nor the bridge answers, or either throws, the lookup
    // answers off.
    token_store::TokenSyncInfo sync{false, false};
    try {
        if (syncState) {
            auto loading = syncState();
            sync = co_await loading;
        } else if (bridge) {
            auto asking = bridge->call(QStringLiteral("get_token_sync"), QJsonObject{});
            const QJsonValue answer = co_await asking;
            // A missing field reads as false, so an incomplete answer also ends in off.
            sync.supported = answer[QLatin1String("supported")].toBool();
            sync.enabled = answer[QLatin1String("enabled")].toBool();
        }
    } catch (...) {
        // Without a known sync state there is nothing to look up.
    }
    if (!sync.supported || !sync.enabled || !bridge)
        co_return SyncedTokenLookup{QStringLiteral("off"), std::nullopt, std::nullopt};

    QJsonValue answer;
    try {
        auto finding = bridge->call(QStringLiteral("find_synced_token"), QJsonObject{});
        const QJsonValue found = co_await finding;
        answer = found;
    } catch (const CommandError &e) {
        co_return SyncedTokenLookup{QStringLiteral("unavailable"), std::nullopt, e.text()};
    } catch (...) {
        co_return SyncedTokenLookup{QStringLiteral("unavailable"), std::nullopt, std::nullopt};
    }

    const QString status = answer[QLatin1String("status")].toString();
    const QString token = answer[QLatin1String("token")].toString().trimmed();
    // The native answer is checked again: a found token that is empty after trimming, or is the
    // demo token, becomes empty.
    if (status == QLatin1String("found") && !token.isEmpty() && token != QLatin1String(kDemoToken))
        co_return SyncedTokenLookup{QStringLiteral("found"), token, std::nullopt};
    if (status == QLatin1String("unavailable")) {
        const QJsonValue detail = answer[QLatin1String("detail")];
        co_return SyncedTokenLookup{status, std::nullopt,
                                    detail.isString() ? std::optional(detail.toString()) : std::nullopt};
    }
    if (status == QLatin1String("off"))
        co_return SyncedTokenLookup{status, std::nullopt, std::nullopt};
    co_return SyncedTokenLookup{QStringLiteral("empty"), std::nullopt, std::nullopt};
}

} // namespace quorvel
