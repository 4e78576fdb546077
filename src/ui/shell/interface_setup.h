#pragma once

#include "model/board_types.h"
#include "github/token_check.h"
#include "ui/onboarding/onboarding_model.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

class QQmlApplicationEngine;
class QWindow;

namespace quorvel {

struct Facilities;
class AppContext;
class AppShell;
class BoardQueries;
class BoardRepoDeriver;
class BoardMutations;
class BoardViewModel;
class CardPanelViewModel;
class SyncScheduler;
class OpenBoardQueries;
class QueryCachePersistence;
class StatsViewModel;
class SupportModel;
class ChangeQueue;
class ConnectivityMonitor;
class DemoBoardBackend;
class DemoMode;
class Format;
class GitHubTransport;
class LocalStorage;
class OnboardingModel;
class Platform;
class PortalAppearance;
class QueryCache;
class QueryClock;
class RefreshGate;
class SelectionFileCopy;
class SelectionState;
class SidebarModel;
class SignOutModel;
class Theme;
class TokenSession;
class TokenSyncModel;
class WindowFocusSource;

// Where the interface's root QML document lives inside the binary.
inline constexpr auto kMainQmlUrl = "qrc:/Quorvel/Shell/Main.qml";

// What differs between the program and its tests.
struct InterfaceOptions {
    // Local storage; the default is the file in the configuration folder.
    std::shared_ptr<LocalStorage> localStorage;
    // GitHub's API; the default is githubApiBase().
    std::optional<QUrl> apiBase;
    // Follow the desktop's appearance through the settings portal (off in tests).
    bool followDesktopAppearance = true;
    // Follow the system's network reachability, where Qt has a backend for it (off in tests, which
    // talk to a server on loopback whatever the machine's network says).
    bool followSystemNetwork = true;
    // The query cache's time; the default is the wall clock. Tests step it through minutes.
    std::shared_ptr<QueryClock> clock;
};

// Everything the interface is made of, created over the native facilities and alive as long as
// the engine: the selection, connectivity, GitHub access, the query cache, the change queue, the
// demo board, the token session, and the view-models QML reads under `app`.
class Interface : public QObject {
    Q_OBJECT
public:
    Interface(Facilities &facilities, InterfaceOptions options, QObject *parent = nullptr);
    ~Interface() override;

    // What QML reads under `app`: the interface's objects and the documents of the views.
    [[nodiscard]] AppContext *app() const { return m_app; }

    [[nodiscard]] SelectionState *selection() const { return m_selection; }
    [[nodiscard]] ConnectivityMonitor *connectivity() const { return m_monitor; }
    [[nodiscard]] QueryCache *cache() const { return m_cache; }
    [[nodiscard]] QueryCachePersistence *persistence() const { return m_persistence; }
    [[nodiscard]] ChangeQueue *queue() const { return m_queue; }
    [[nodiscard]] SyncScheduler *scheduler() const { return m_scheduler; }
    [[nodiscard]] BoardViewModel *board() const { return m_board; }
    [[nodiscard]] CardPanelViewModel *cardPanel() const { return m_cardPanel; }
    [[nodiscard]] GitHubTransport *transport() const { return m_transport.get(); }
    [[nodiscard]] AppShell *shell() const { return m_shell; }
    [[nodiscard]] SidebarModel *sidebar() const { return m_sidebar; }
    [[nodiscard]] OnboardingModel *onboarding() const { return m_onboarding; }
    [[nodiscard]] TokenSyncModel *tokenSync() const { return m_tokenSync; }
    [[nodiscard]] SignOutModel *signOut() const { return m_signOut; }
    [[nodiscard]] TokenSession *tokenSession() const { return m_session; }
    [[nodiscard]] DemoMode *demo() const { return m_demo; }
    [[nodiscard]] Platform *platform() const { return m_platform.get(); }
    [[nodiscard]] Theme *theme() const { return m_theme.get(); }
    [[nodiscard]] PortalAppearance *appearance() const { return m_appearance; }

    // Follows the main window's visibility and focus from now on (the first window given only).
    void watchWindow(QWindow *window);

private:
    void createCore(Facilities &facilities);
    void createViewModels(Facilities &facilities);
    void createCardPanel();
    void updateMutationContext();

    // The shell's steps, as coroutines taking their arguments by value.
    QCoro::Task<bool> resumeDemo();
    QCoro::Task<> loadPat();
    QCoro::Task<> prepareToken(QString token);
    QCoro::Task<> restoreCache(QString token);
    QCoro::Task<> clearPersistedCache();
    void releaseToken();
    QCoro::Task<> leaveDemo();
    QCoro::Task<> clearChangeQueue(QString token);
    QCoro::Task<> leaveDemoHook(bool signOut);
    QCoro::Task<QJsonValue> askTokenSync();
    QCoro::Task<bool> applyTokenSync(bool enabled);
    QCoro::Task<> clearPat(bool everywhere);
    QCoro::Task<> savePat(QString token);
    QCoro::Task<> enterDemo();
    QCoro::Task<BoardList> fetchBoards(QString token);
    QCoro::Task<TokenCheck> check(QString token);
    QCoro::Task<SyncedTokenFound> lookupSynced();

    InterfaceOptions m_options;
    Facilities &m_facilities;
    std::shared_ptr<LocalStorage> m_storage;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<Format> m_format;
    PortalAppearance *m_appearance = nullptr;
    SelectionState *m_selection = nullptr;
    SelectionFileCopy *m_fileCopy = nullptr;
    ConnectivityMonitor *m_monitor = nullptr;
    DemoBoardBackend *m_demoBackend = nullptr;
    std::unique_ptr<GitHubTransport> m_transport;
    std::unique_ptr<BoardQueries> m_queries;
    QueryCachePersistence *m_persistence = nullptr;
    BoardRepoDeriver *m_deriver = nullptr;
    OpenBoardQueries *m_statsBoard = nullptr;
    StatsViewModel *m_stats = nullptr;
    SupportModel *m_support = nullptr;
    BoardViewModel *m_board = nullptr;
    CardPanelViewModel *m_cardPanel = nullptr;
    SyncScheduler *m_scheduler = nullptr;
    BoardMutations *m_mutations = nullptr;
    QueryCache *m_cache = nullptr;
    RefreshGate *m_gate = nullptr;
    WindowFocusSource *m_focus = nullptr;
    ChangeQueue *m_queue = nullptr;
    DemoMode *m_demo = nullptr;
    TokenSession *m_session = nullptr;
    AppShell *m_shell = nullptr;
    SidebarModel *m_sidebar = nullptr;
    TokenSyncModel *m_tokenSync = nullptr;
    SignOutModel *m_signOut = nullptr;
    OnboardingModel *m_onboarding = nullptr;
    AppContext *m_app = nullptr;
};

// Creates the interface over the native facilities and hands it to the engine as the root
// document's `app`. Call before loading kMainQmlUrl.
Interface *setupInterface(QQmlApplicationEngine &engine, Facilities &facilities,
                          InterfaceOptions options = {});

} // namespace quorvel
