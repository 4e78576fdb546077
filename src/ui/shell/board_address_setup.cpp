/*
 * Builds the sidebar's and the onboarding's BoardAddressModel from shared wiring. Both look boards
 * up through the transport and open links the same way. They differ in where the token comes from
 * and in what happens once a board is found. Their callbacks hold guarded pointers, so an object
 * deleted before a lookup finishes is skipped.
 */
#include "ui/shell/board_address_setup.h"

#include "board/board_list.h"
#include "board/board_queries.h"
#include "board/query_cache.h"
#include "board/query_kinds.h"
#include "state/selection.h"
#include "state/selection_state.h"
#include "ui/onboarding/board_address_model.h"
#include "ui/onboarding/onboarding_model.h"

#include <QPointer>

namespace quorvel {

namespace {

BoardAddressHooks commonHooks(const BoardAddressWiring &wiring)
{
    BoardAddressHooks hooks;
    hooks.lookUp = [transport = wiring.transport](QString token, GitHubAddress address) {
        return lookUpBoard(transport, address, token);
    };
    hooks.openExternal = wiring.openExternal;
    return hooks;
}

} // namespace

BoardAddressModel *sidebarBoardAddress(const BoardAddressWiring &wiring, QObject *parent)
{
    BoardAddressHooks hooks = commonHooks(wiring);
    const QPointer<SelectionState> selection(wiring.selection);
    const QPointer<QueryCache> cache(wiring.cache);
    // The sidebar looks up with the signed-in token, or an empty string once the selection is
    // gone.
    hooks.token = [selection] { return selection ? selection->patText() : QString(); };
    hooks.found = [selection, cache, storage = wiring.storage](QString token, Board board) {
        rememberBoard(storage, token, board);
        // The board is always remembered under the token it was found with. The selection only
        // moves if that token is still current, so a lookup finishing after a token switch does
        // not open the board under another token.
        if (!selection || selection->patText() != token)
            return;
        if (cache) {
            // The found board is merged only into a boards list that is already cached. With none
            // cached, nothing is written.
            if (const auto list = cache->dataAs<BoardList>(query_keys::boards()))
                cache->setData(query_keys::boards(),
                               QVariant::fromValue(withRememberedBoards(*list, {board})));
        }
        selection->setSelectedProject(board.project);
        selection->setActiveView(ActiveView::Board);
    };
    return new BoardAddressModel(hooks, parent);
}

BoardAddressModel *onboardingBoardAddress(const BoardAddressWiring &wiring, OnboardingModel *onboarding)
{
    BoardAddressHooks hooks = commonHooks(wiring);
    const QPointer<OnboardingModel> guarded(onboarding);
    // Onboarding looks up with the token still being entered, trimmed of surrounding whitespace.
    hooks.token = [guarded] { return guarded ? guarded->tokenText().trimmed() : QString(); };
    hooks.found = [guarded, storage = wiring.storage](QString token, Board board) {
        rememberBoard(storage, token, board);
        if (guarded)
            guarded->finishWith(board.project);
    };
    return new BoardAddressModel(hooks, onboarding);
}

} // namespace quorvel
