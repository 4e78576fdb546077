#pragma once

// Made-up view-models for the gallery: the shell, the sidebar, the token screen and the settings
// pieces over in-memory data, so every state can be drawn without a network or a keyring.

#include "model/board_types.h"
#include "ui/onboarding/onboarding_model.h"
#include "ui/shell/app_context.h"

#include <QObject>
#include <memory>

namespace quorvel {
class AppShell;
class MemoryLocalStorage;
class OnboardingModel;
class QueryCache;
class QueryClock;
class SelectionState;
class SidebarModel;
class SignOutModel;
class TokenSyncModel;
} // namespace quorvel

namespace quorvel::gallery {

struct FixtureOptions {
    int boardCount = 5;
    bool boardsLoaded = true;
    bool boardsLoading = false;
    bool online = true;
    bool selectBoard = false;
    bool demo = false;
    bool withRepo = true;
    QStringList activeLabels;
    bool syncSupported = false;
    int queuedChanges = 0;
    bool signedIn = true;
    bool itemsSaved = false;
    // The first board's title instead of the sample one.
    QString firstBoardTitle;
    // The organisations' boards after the user's own, and one organisation that refuses the token.
    bool organisations = false;
    OnboardingHooks onboardingHooks;
    // The query cache's clock; the wall clock when empty. A fixed clock keeps the ages of cached
    // data in step with the gallery's fixed time.
    std::shared_ptr<QueryClock> clock;
};

// Every object the main window reads, under the names Main.qml expects.
struct AppFixture {
    AppContext *app = nullptr;
    AppShell *shell = nullptr;
    SelectionState *selection = nullptr;
    SidebarModel *sidebar = nullptr;
    OnboardingModel *onboarding = nullptr;
    TokenSyncModel *tokenSync = nullptr;
    SignOutModel *signOut = nullptr;
    ConnectivityMonitor *connectivity = nullptr;
    QueryCache *cache = nullptr;
};

[[nodiscard]] AppFixture buildAppFixture(QObject *owner, const FixtureOptions &options);
[[nodiscard]] BoardList sampleBoards(int count);
// The list with two organisations' boards after the user's own and an organisation that refuses
// the token for its single sign-on.
[[nodiscard]] BoardList withOrganisationBoards(BoardList list);

} // namespace quorvel::gallery
