#pragma once

#include <QObject>
#include <functional>

namespace quorvel {

class BoardAddressModel;
class GitHubTransport;
class LocalStorage;
class OnboardingModel;
class QueryCache;
class SelectionState;

// What opening a board by its address reaches into.
struct BoardAddressWiring {
    QueryCache *cache = nullptr;
    SelectionState *selection = nullptr;
    LocalStorage *storage = nullptr;
    GitHubTransport *transport = nullptr;
    std::function<void(QString url)> openExternal;
};

// The sidebar's address field: looks up with the current token; a found board is remembered for
// that token, joins the board list at once, and opens.
[[nodiscard]] BoardAddressModel *sidebarBoardAddress(const BoardAddressWiring &wiring, QObject *parent);

// The onboarding's address field: looks up with the token being set up; a found board is
// remembered for it and finishes the onboarding with that board.
[[nodiscard]] BoardAddressModel *onboardingBoardAddress(const BoardAddressWiring &wiring,
                                                        OnboardingModel *onboarding);

} // namespace quorvel
