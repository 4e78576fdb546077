#pragma once

#include "token_store/token_operations.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace quorvel {

class CommandBridge;
class KeyValueStoreFacility;
class SelectionState;

// Steps of signing in and out that belong to other parts of the program. Each is optional; an
// empty one is skipped. Hooks that wait should call a coroutine function taking its arguments by
// value rather than be coroutine lambdas with captures.
struct TokenHooks {
    // Leaves the demo board; with signOut the user is signed out of it as well.
    std::function<QCoro::Task<>(bool signOut)> leaveDemo;
    // Removes the persisted query cache ("query-cache.json").
    std::function<QCoro::Task<>()> clearPersistedCache;
    // Clears the change queue of the given token.
    std::function<QCoro::Task<>(QString token)> clearChangeQueue;
    // Empties the query cache in memory.
    std::function<void()> resetQueryCache;
    // The token sync state of the settings screen, loaded when needed; without it the synced-token
    // lookup asks get_token_sync itself.
    std::function<QCoro::Task<token_store::TokenSyncInfo>()> syncState;
};

// The interface's side of the token: reads it at start, stores a new one, signs out, and looks
// up a token the user's other devices share. Keeps the current token in the selection (`pat`).
// Failures are thrown as CommandError with the native text, to be shown unchanged.
class TokenSession : public QObject {
    Q_OBJECT
public:
    TokenSession(CommandBridge *bridge, SelectionState *selection, KeyValueStoreFacility *storeFacility,
                 QObject *parent = nullptr);

    void setHooks(TokenHooks hooks) { m_hooks = std::move(hooks); }

    // At start: the keyring's token, or one left in "config.json" by an older build (moved into
    // the keyring and removed from the file). Sets `pat`, also to none; a refusal sets nothing.
    QCoro::Task<std::optional<QString>> loadPat();
    // Stores a token that passed the check and makes it current.
    QCoro::Task<> savePat(QString token);
    // Signs out here, or on every device sharing the token.
    QCoro::Task<> clearPat(bool everywhere = false);
    // "off", "found" (with the token), "empty" or "unavailable" (with the keyring's text, if any).
    QCoro::Task<token_store::SyncedTokenLookup> lookupSyncedToken();

private:
    QPointer<CommandBridge> m_bridge;
    QPointer<SelectionState> m_selection;
    KeyValueStoreFacility *m_storeFacility;
    TokenHooks m_hooks;
    // Each load, save or sign-out takes a new generation; a load overtaken by another does not
    // set the token it found.
    quint64 m_generation = 0;
};

} // namespace quorvel
