/*
 * Builds the interface in two passes. createCore makes storage, appearance, selection,
 * connectivity, GitHub access, the query cache with its persistence and refresh gate, the change
 * queue, mutations, demo mode and the token session. createViewModels then builds the shell,
 * sidebar, onboarding, settings, board, card panel and stats view-models over them and gathers
 * them in AppContext. Most callbacks handed to the core pieces capture QPointer guards, so one
 * that runs after its target is gone does nothing or yields an empty token. Signal connections
 * keep the gate, repo deriver, card panel and mutation context in step with the selected token and
 * board.
 */
#include "interface_setup.h"

#include "board/board_list.h"
#include "board/board_observers.h"
#include "board/board_queries.h"
#include "board/board_rules.h"
#include "board/query_cache.h"
#include "board/query_clock.h"
#include "board/query_kinds.h"
#include "board/query_persistence.h"
#include "board/refresh_gate.h"
#include "changes/board_mutations.h"
#include "changes/change_queue.h"
#include "changes/paced_sync_api.h"
#include "changes/sync_api.h"
#include "changes/sync_scheduler.h"
#include "demo/demo_board_backend.h"
#include "demo/demo_mode.h"
#include "github/connectivity_monitor.h"
#include "github/demo_backend.h"
#include "github/graphql_operations.h"
#include "github/rest_operations.h"
#include "github/transport.h"
#include "shell/command_bridge.h"
#include "shell/external_links.h"
#include "shell/facilities.h"
#include "shell/http_facility.h"
#include "shell/key_value_store.h"
#include "state/local_storage.h"
#include "state/selection_file_copy.h"
#include "state/selection_state.h"
#include "state/store_file.h"
#include "state/timer.h"
#include "token_store/token_session.h"
#include "ui/board/board_view_model.h"
#include "ui/board/board_view_setup.h"
#include "ui/board/review_strip.h"
#include "ui/card_panel/card_panel_view_model.h"
#include "ui/common/engine_setup.h"
#include "ui/common/format.h"
#include "ui/common/platform.h"
#include "ui/common/portal_appearance.h"
#include "ui/common/theme.h"
#include "ui/settings/sign_out_model.h"
#include "ui/settings/token_sync_model.h"
#include "ui/shell/app_context.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/board_address_setup.h"
#include "ui/shell/sidebar_model.h"
#include "ui/shell/stats_feeder.h"
#include "ui/stats/stats_view_model.h"
#include "ui/support/support_model.h"

#include <QJsonObject>
#include <QNetworkInformation>
#include <QQmlApplicationEngine>
#include <QWindow>

namespace quorvel {

namespace {

// The owner and name of "owner/name".
std::pair<QString, QString> splitFullName(const QString &fullName)
{
    // Only the first slash splits: "octo/board" gives slash 4 and {"octo", "board"}, and "a/b/c"
    // gives {"a", "b/c"}.
    const qsizetype slash = fullName.indexOf(QLatin1Char('/'));
    return {fullName.left(slash), fullName.mid(slash + 1)};
}

// An empty optional never equals the marker, so a missing token counts as not the demo.
bool isDemoToken(const std::optional<QString> &token)
{
    return token == QLatin1String(kDemoToken);
}

} // namespace

Interface::Interface(Facilities &facilities, InterfaceOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_facilities(facilities)
{
    createCore(facilities);
    createViewModels(facilities);
}

Interface::~Interface()
{
    // Pending cache writes are flushed while the cache and the storage it writes through still
    // exist.
    m_persistence->flushBeforeQuit();
    // The view-models go before the pieces they watch.
    delete m_shell;
    delete m_sidebar;
    delete m_onboarding;
    delete m_signOut;
    delete m_tokenSync;
}

void Interface::createCore(Facilities &facilities)
{
    // Tests may pass their own storage; otherwise the default file is used, and the same
    // shared_ptr also feeds the remembered-boards reader below.
    m_storage = m_options.localStorage ? m_options.localStorage
                                       : std::make_shared<FileLocalStorage>(FileLocalStorage::defaultPath());

    // The look of the interface: the desktop's colour scheme and motion wishes, the platform.
    m_appearance = new PortalAppearance(this);
    if (m_options.followDesktopAppearance)
        m_appearance->start();
    m_theme = std::make_unique<Theme>(m_appearance);
    // Theme, Platform and Format are owned here by unique_ptr and only published through
    // provide(), so the Interface keeps them alive.
    Theme::provide(m_theme.get());
    m_platform = std::make_unique<Platform>(currentPlatform());
    Platform::provide(m_platform.get());
    m_format = std::make_unique<Format>();
    Format::provide(m_format.get());

    // SelectionState reads and writes the storage; SelectionFileCopy mirrors it into ui-state.json
    // and is started later by the shell's startSelectionCopy hook, not here.
    m_selection = new SelectionState(m_storage.get(), this);
    m_fileCopy =
        new SelectionFileCopy(m_selection, m_storage.get(),
                              StoreFile::open(*facilities.store, QStringLiteral("ui-state.json")), {}, this);

    // The monitor and the transport share this base, which tests point at a loopback server.
    const QUrl apiBase = m_options.apiBase.value_or(githubApiBase());
    m_monitor = new ConnectivityMonitor(facilities.http.get(), apiBase, true, this);
    // The probe never carries the demo marker; it is not a token GitHub knows.
    m_monitor->setTokenProvider([selection = QPointer<SelectionState>(m_selection)] {
        // A destroyed selection, no token or the demo token each yield an empty string instead of
        // a token.
        if (!selection || !selection->hasPat() || isDemoToken(selection->pat()))
            return QString();
        return selection->patText();
    });

    // The demo board's data lives in demo-board.json; the same backend goes to the transport and
    // later to DemoMode.
    m_demoBackend =
        new DemoBoardBackend(StoreFile::open(*facilities.store, QStringLiteral("demo-board.json")), this);
    m_transport = std::make_unique<GitHubTransport>(facilities.http.get(), apiBase, m_monitor, m_demoBackend);
    // Queries read the token from the selection at each call rather than once here, so a token
    // change needs no rewiring.
    m_queries = std::make_unique<BoardQueries>(m_transport.get(),
                                               [selection = QPointer<SelectionState>(m_selection)] {
                                                   return selection ? selection->patText() : QString();
                                               });
    // Remembered boards are read per token from local storage; the lambda's shared_ptr keeps the
    // storage alive as long as the queries hold it.
    m_queries->setRememberedBoards(
        [storage = m_storage](QString token) { return readRememberedBoards(storage.get(), token); });

    m_cache = new QueryCache(m_options.clock ? m_options.clock : std::make_shared<SystemQueryClock>(),
                             QueryKinds::standard(), this);
    m_monitor->setNetworkSwitch([cache = QPointer<QueryCache>(m_cache)](bool online) {
        if (cache)
            cache->setOnline(online);
    });
    // Up to 25 MiB, read off the GUI thread. The keyring and the file are both read from now on,
    // and the cache restored from them, while the window is made. Not when a saved demo board
    // will be resumed: it needs neither, and someone who only uses the demo is never asked to
    // unlock the keyring.
    const std::shared_ptr<KeyValueStore> cacheStore =
        facilities.store->openDeferred(QStringLiteral("query-cache.json"));
    // Persistence gets the deferred store now; startLoading() below runs only when a command
    // bridge exists and no saved demo board is held.
    m_persistence = new QueryCachePersistence(m_cache, cacheStore, m_storage.get(), this);
    // GLib 2.74 can deadlock when two threads register GIO's D-Bus types at once, as the keyring's
    // first command (libsecret, on a worker thread) and the system's network monitor (GIO, made
    // here) both do: about one start in a hundred never showed its window. The monitor is made
    // first, so the keyring finds those types already there.
    if (m_options.followSystemNetwork && !QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (facilities.commands && !m_demoBackend->holdsSavedDatabase()) {
        cacheStore->startLoading();
        // The token for this early restore comes from the bridge's readTokenEarly(), not from the
        // selection.
        m_persistence->restoreEarly(facilities.commands->readTokenEarly());
    }
    // The gate wraps the cache and is told of rate limits, the current token, queue activity and,
    // later, window focus.
    m_gate = new RefreshGate(m_cache, this);
    followRateLimits(m_monitor->rateLimits(), m_cache, m_gate);
    // The gate's token is set here only on patChanged, never at creation.
    connect(m_selection, &SelectionState::patChanged, this,
            [this] { m_gate->setToken(m_selection->patText()); });

    // The queue persists in offline-queue.json and reads the token through the selection when
    // used; which token's queue is loaded is chosen later by load() with queueKeyForToken.
    m_queue = new ChangeQueue(
        StoreFile::open(*facilities.store, QStringLiteral("offline-queue.json")).store(),
        [selection = QPointer<SelectionState>(m_selection)] {
            return selection ? selection->patText() : QString();
        },
        this);
    // While an edit waits to be sent or is on its way, the board does not refresh itself: a
    // refetch would show the card as GitHub still has it. Once the queue is through, what went
    // stale meanwhile is caught up.
    const auto followQueue = [this] {
        // Busy while an edit is in flight or any wait; for example, no busy id with two pending
        // edits still counts as busy.
        m_gate->setQueueBusy(m_queue->getBusyId().has_value() || m_queue->hasPending());
    };
    connect(m_queue, &ChangeQueue::changed, m_gate, followQueue);
    // Run once now, since changed() only reports later changes.
    followQueue();
    // Queued edits are replayed for the real token the queue is loaded for; moves, edits and
    // comments from the board and the card panel go through one set of mutations.
    m_scheduler = new SyncScheduler(m_queue, m_monitor, this);
    // Built after the scheduler and queue it is handed; its token, board and Status field come
    // later from updateMutationContext.
    m_mutations = new BoardMutations(m_cache, m_transport.get(), m_monitor, m_queue, m_scheduler, this);

    // DemoMode gets no pointer to connectivity, cache or selection, only these hooks, each a no-op
    // once its target is destroyed.
    DemoModeHooks demoHooks;
    demoHooks.setDemoOnline = [monitor = QPointer<ConnectivityMonitor>(m_monitor)](bool on) {
        if (monitor)
            monitor->setDemoOnline(on);
    };
    demoHooks.clearQueryCache = [cache = QPointer<QueryCache>(m_cache)] {
        if (cache)
            cache->clear();
    };
    demoHooks.resetSelection = [selection = QPointer<SelectionState>(m_selection)] {
        if (selection)
            selection->resetSelection();
    };
    demoHooks.setSelectedProject = [selection =
                                        QPointer<SelectionState>(m_selection)](std::optional<Project> p) {
        if (selection)
            selection->setSelectedProject(p);
    };
    demoHooks.setPat = [selection = QPointer<SelectionState>(m_selection)](std::optional<QString> token) {
        if (selection)
            selection->setPat(token);
    };
    m_demo = new DemoMode(m_demoBackend, demoHooks, this);

    // The session gets the bridge, the selection and the store; its hooks below let it leave the
    // demo, clear a token's queue and drop cached queries without holding those objects.
    m_session = new TokenSession(facilities.commands.get(), m_selection, facilities.store.get(), this);
    TokenHooks tokenHooks;
    tokenHooks.leaveDemo = [this](bool signOut) { return leaveDemoHook(signOut); };
    tokenHooks.clearChangeQueue = [this](QString token) { return clearChangeQueue(token); };
    tokenHooks.clearPersistedCache = [this] { return clearPersistedCache(); };
    tokenHooks.resetQueryCache = [cache = QPointer<QueryCache>(m_cache)] {
        if (cache)
            cache->clear();
    };
    m_session->setHooks(tokenHooks);

    // The selected board's home repository follows the board for as long as the program runs.
    m_deriver = new BoardRepoDeriver(
        m_cache, *m_queries,
        [selection = QPointer<SelectionState>(m_selection)] {
            // The deriver reads the selected repo on demand and writes what it derives back as the
            // derived repo.
            return selection ? selection->state().selectedRepo : std::nullopt;
        },
        [selection = QPointer<SelectionState>(m_selection)](const std::optional<QJsonObject> &repo) {
            if (selection)
                selection->setDerivedRepo(repo);
        },
        this);
    // The deriver is keyed by the selected board's id, or nothing when no board is selected; it is
    // run once now for the starting selection.
    const auto followBoard = [this] {
        const auto &project = m_selection->state().selectedProject;
        m_deriver->setSelectedProject(project ? std::optional<QString>(project->id) : std::nullopt);
    };
    connect(m_selection, &SelectionState::selectedProjectChanged, this, followBoard);
    // A token change also triggers recompute() without a new board id.
    connect(m_selection, &SelectionState::patChanged, m_deriver, &BoardRepoDeriver::recompute);
    followBoard();
    if (m_options.followSystemNetwork)
        watchSystemNetwork(m_monitor);
    // Started last, after the cache switch, token provider and rate-limit followers are attached,
    // so nothing it reports arrives before they are connected.
    m_monitor->start();
}

void Interface::createViewModels(Facilities &facilities)
{
    // The shell reaches demo mode, the session, the file copy and the queue through these hooks,
    // each forwarding to a piece built in createCore.
    ShellHooks shellHooks;
    shellHooks.resumeDemo = [this] { return resumeDemo(); };
    shellHooks.loadPat = [this] { return loadPat(); };
    shellHooks.restoreSelection = [this] { return m_fileCopy->restoreFromFile(); };
    shellHooks.startSelectionCopy = [this] { m_fileCopy->start(); };
    shellHooks.prepareToken = [this](QString token) { return prepareToken(token); };
    shellHooks.leaveDemo = [this] { return leaveDemo(); };
    m_shell = new AppShell(m_selection, shellHooks, this);
    // When the shell lets go of a token, the scheduler, the cache persistence and the queue are
    // detached from it.
    connect(m_shell, &AppShell::tokenReleased, this, &Interface::releaseToken);

    // The sidebar is given keys and loaders, not the queries object; labels are keyed by owner and
    // name split from "owner/name".
    SidebarQueries queries;
    queries.boardsKey = [] { return query_keys::boards(); };
    queries.boardsLoader = [this] { return m_queries->boards().loader; };
    queries.labelsKey = [](const QString &fullName) {
        const auto [owner, name] = splitFullName(fullName);
        return query_keys::labels(owner, name);
    };
    queries.labelsLoader = [this](const QString &fullName) {
        const auto [owner, name] = splitFullName(fullName);
        return m_queries->labels(owner, name).loader;
    };
    queries.itemsKey = [](const QString &projectId) { return query_keys::projectItems(projectId); };
    m_sidebar = new SidebarModel(m_cache, m_selection, m_storage.get(), queries, m_format.get(), this);
    // Seeded with the current state, since onlineChanged only reports changes.
    m_sidebar->setOnline(m_monitor->isOnline());
    connect(m_monitor, &ConnectivityMonitor::onlineChanged, m_sidebar, &SidebarModel::setOnline);

    TokenSyncHooks syncHooks;
    syncHooks.getTokenSync = [this] { return askTokenSync(); };
    syncHooks.setTokenSync = [this](bool enabled) { return applyTokenSync(enabled); };
    m_tokenSync = new TokenSyncModel(syncHooks, this);

    SignOutHooks signOutHooks;
    signOutHooks.signOut = [this](bool everywhere) { return clearPat(everywhere); };
    signOutHooks.queuedChangeCount = [this] { return int(m_queue->getOps().size()); };
    m_signOut = new SignOutModel(signOutHooks, this);

    OnboardingHooks onboardingHooks;
    onboardingHooks.checkToken = [this](QString token) { return check(token); };
    onboardingHooks.isOnline = [this] { return m_monitor->isOnline(); };
    onboardingHooks.lookupSyncedToken = [this] { return lookupSynced(); };
    onboardingHooks.savePat = [this](QString token) { return savePat(token); };
    onboardingHooks.fetchBoards = [this](QString token) { return fetchBoards(token); };
    onboardingHooks.enterDemo = [this] { return enterDemo(); };
    onboardingHooks.selectProject = [this](std::optional<Project> project) {
        m_selection->setSelectedProject(project);
    };
    // The links facility may be absent; both openers check it at each call and then do nothing.
    ExternalLinkOpener *opener = facilities.links.get();
    onboardingHooks.openExternal = [opener](QString url) {
        if (opener)
            openExternal(*opener, url);
    };
    // A real token is any stored token other than the demo marker, while hasToken counts the demo
    // marker too.
    onboardingHooks.hasRealToken = [this] {
        return m_selection->hasPat() && !isDemoToken(m_selection->pat());
    };
    onboardingHooks.hasToken = [this] { return m_selection->hasPat(); };
    m_onboarding = new OnboardingModel(onboardingHooks, m_tokenSync, m_platform.get(), this);
    // Both address fields share one wiring, including the onboarding's link opener; each model is
    // parented to the object it belongs to.
    BoardAddressWiring addressWiring{m_cache, m_selection, m_storage.get(), m_transport.get(), {}};
    addressWiring.openExternal = onboardingHooks.openExternal;
    m_sidebar->setBoardAddress(sidebarBoardAddress(addressWiring, m_sidebar));
    m_onboarding->setBoardAddress(onboardingBoardAddress(addressWiring, m_onboarding));

    // The board view and the stats view of the content area, and the support dialog.
    m_board = createBoardView(m_cache, m_selection, m_queue, m_monitor, m_gate, m_transport.get(),
                              m_mutations, this);
    // Must come after the board view, since the card panel takes the board's review strip and
    // undo.
    createCardPanel();
    // The stats view gets its own open-board queries over the same cache; the feeder is kept only
    // as a child and links those queries, the selection and the stats view-model.
    m_statsBoard = new OpenBoardQueries(m_cache, *m_queries, this);
    m_stats = new StatsViewModel(this);
    new StatsFeeder(m_statsBoard, m_selection, m_stats, this);
    m_support = new SupportModel(this);
    m_support->setOpener([opener](const QString &url) {
        if (opener)
            openExternal(*opener, url);
    });

    // AppContext gathers what QML reads under app; setupInterface hands it to the engine.
    m_app = new AppContext(this);
    m_app->setShell(m_shell);
    m_app->setSelection(m_selection);
    m_app->setConnectivity(m_monitor);
    m_app->setSidebar(m_sidebar);
    m_app->setOnboarding(m_onboarding);
    m_app->setTokenSync(m_tokenSync);
    m_app->setSignOut(m_signOut);
    m_app->setLinks(facilities.linkHandler.get());
    m_app->setBoard(m_board);
    m_app->setMutations(m_mutations);
    m_app->setCardPanel(m_cardPanel);
    m_app->setSupport(m_support);
    m_app->setCardPanelUrl(QLatin1String(kCardPanelUrl));
    // The board view is added first, then Stats, and the View group shows them in that order;
    // adding the same view again replaces it in place.
    m_app->views()->add(boardViewEntry(m_app));
    m_app->views()->add({.view = views::View::Stats,
                         .name = tr("Stats"),
                         .key = QStringLiteral("Stats"),
                         .iconName = QStringLiteral("bar-chart"),
                         .url = QStringLiteral("qrc:/Quorvel/Stats/StatsView.qml"),
                         .viewModel = m_stats});
}

void Interface::createCardPanel()
{
    CardPanelDeps deps;
    deps.cache = m_cache;
    deps.queue = m_queue;
    deps.monitor = m_monitor;
    deps.mutations = m_mutations;
    deps.scheduler = m_scheduler;
    deps.gate = m_gate;
    // One set of review actions for the board's strip and the panel's list.
    deps.review = m_board->reviewStrip()->review();
    // A posted comment is taken back with the board's undo.
    deps.undo = m_board->undo();
    BoardQueries *queries = m_queries.get();
    // Comments and labels go through the shared BoardQueries, captured as a raw pointer to the
    // instance owned here.
    deps.commentsQuery = [queries](QString fullName, std::optional<int> number) {
        return queries->issueComments(fullName, number);
    };
    deps.labelsQuery = [queries](QString owner, QString name) { return queries->repoLabels(owner, name); };
    m_cardPanel = new CardPanelViewModel(std::move(deps), this);
    // What an edit of a card whose panel has since closed has to say, the board says.
    connect(m_cardPanel, &CardPanelViewModel::boardNotice, m_board->reviewStrip(), &ReviewStrip::showNotice);

    // The panel's conversions and labels work in the board's home repository.
    const auto followRepo = [this] {
        // Reads full_name and node_id from the selected repo's JSON; with no repo both are empty,
        // and a repo of {"full_name": "octo/app"} without node_id gives "octo/app" and an empty
        // id.
        const auto &repo = m_selection->state().selectedRepo;
        m_cardPanel->setHomeRepo(repo ? repo->value(QLatin1String("full_name")).toString() : QString());
        m_cardPanel->setHomeRepoId(repo ? repo->value(QLatin1String("node_id")).toString() : QString());
    };
    connect(m_selection, &SelectionState::selectedRepoChanged, this, followRepo);
    followRepo();

    // Every mutation, whoever starts it, goes out with the current token, board and Status field.
    connect(m_selection, &SelectionState::patChanged, this, &Interface::updateMutationContext);
    connect(m_selection, &SelectionState::selectedProjectChanged, this, &Interface::updateMutationContext);
    connect(m_board, &BoardViewModel::viewChanged, this, &Interface::updateMutationContext);
    // Run once so mutations carry the starting token and board before any signal fires.
    updateMutationContext();
}

void Interface::updateMutationContext()
{
    MutationContext context;
    context.token = m_selection->patText();
    const auto &project = m_selection->state().selectedProject;
    if (project) {
        context.projectId = project->id;
        // The Status field id comes from the board's columns only when they are already cached;
        // otherwise it is left unset until a signal reruns this.
        const auto columns = m_cache->dataAs<ProjectColumns>(query_keys::projectColumns(project->id));
        if (columns && columns->statusField)
            context.statusFieldId = columns->statusField->id;
    }
    m_mutations->setContext(context);
}

QCoro::Task<bool> Interface::resumeDemo()
{
    QCoro::Task<bool> resuming = m_demo->resumeDemo();
    const bool resumed = co_await resuming;
    co_return resumed;
}

QCoro::Task<> Interface::loadPat()
{
    QCoro::Task<std::optional<QString>> loading = m_session->loadPat();
    co_await loading;
}

QCoro::Task<> Interface::prepareToken(QString token)
{
    // Both at once; the token is ready when both have settled, whatever their outcome.
    QPointer<Interface> self(this);
    // QCoro tasks start running when made, so the cache restore and the queue load overlap before
    // either is awaited.
    QCoro::Task<> cache = restoreCache(token);
    QCoro::Task<> queue = m_queue->load(queueKeyForToken(token));
    co_await cache;
    co_await queue;
    // The queue of this token is loaded: what it holds is replayed as soon as GitHub answers.
    if (!self || m_selection->patText() != token)
        co_return;
    // Binds only if the Interface still exists and the token was not replaced during the awaits;
    // the sync API is paced by the monitor's rate limits and fixed to this token.
    m_scheduler->bind(m_cache,
                      pacedGitHubSyncApi(m_transport.get(), m_cache, m_monitor->rateLimits(), token));
}

QCoro::Task<> Interface::restoreCache(QString token)
{
    // Any exception from the restore stops here, so prepareToken always goes on to await the
    // queue.
    try {
        QCoro::Task<> restoring = m_persistence->restoreQueryCache(token);
        co_await restoring;
    } catch (...) {
        // An unreadable file was deleted; the boards load from GitHub instead.
    }
}

QCoro::Task<> Interface::clearPersistedCache()
{
    QCoro::Task<> clearing = m_persistence->clearQueryCache();
    co_await clearing;
}

void Interface::releaseToken()
{
    // Detached in this order: the scheduler first, then cache persistence, then the queue's
    // contents.
    m_scheduler->unbind();
    m_persistence->stopQueryCachePersistence();
    m_queue->unload();
}

QCoro::Task<> Interface::leaveDemo()
{
    // The shell's leave always passes true; the session's hook below passes its own signOut
    // choice.
    QCoro::Task<> leaving = m_demo->leaveDemo(true);
    co_await leaving;
}

QCoro::Task<> Interface::leaveDemoHook(bool signOut)
{
    QCoro::Task<> leaving = m_demo->leaveDemo(signOut);
    co_await leaving;
}

QCoro::Task<> Interface::clearChangeQueue(QString token)
{
    QPointer<ChangeQueue> queue(m_queue);
    const QString key = queueKeyForToken(token);
    // When another token's queue is current, this token's queue is loaded first so clear() empties
    // the right one; the guard covers destruction during that await.
    if (queue->key() != key) {
        QCoro::Task<> loading = queue->load(key);
        co_await loading;
    }
    if (!queue)
        co_return;
    QCoro::Task<> clearing = queue->clear();
    co_await clearing;
}

QCoro::Task<QJsonValue> Interface::askTokenSync()
{
    QCoro::Task<QJsonValue> asking = m_facilities.commands->call(QStringLiteral("get_token_sync"), {});
    const QJsonValue answer = co_await asking;
    co_return answer;
}

QCoro::Task<bool> Interface::applyTokenSync(bool enabled)
{
    QCoro::Task<QJsonValue> asking = m_facilities.commands->call(
        QStringLiteral("set_token_sync"), QJsonObject{{QStringLiteral("enabled"), enabled}});
    const QJsonValue answer = co_await asking;
    // An answer that is not a boolean counts as true, so null or an object gives true.
    co_return answer.toBool(true);
}

QCoro::Task<> Interface::clearPat(bool everywhere)
{
    QCoro::Task<> clearing = m_session->clearPat(everywhere);
    co_await clearing;
}

QCoro::Task<> Interface::savePat(QString token)
{
    QCoro::Task<> saving = m_session->savePat(token);
    co_await saving;
}

QCoro::Task<> Interface::enterDemo()
{
    QCoro::Task<> entering = m_demo->enterDemo();
    co_await entering;
}

QCoro::Task<BoardList> Interface::fetchBoards(QString token)
{
    QCoro::Task<BoardListAnswer> fetching = fetchBoardList(m_transport.get(), token);
    const BoardListAnswer answer = co_await fetching;
    co_return withRememberedBoards(boardListFromAnswer(answer), readRememberedBoards(m_storage.get(), token));
}

QCoro::Task<TokenCheck> Interface::check(QString token)
{
    QCoro::Task<TokenCheck> checking = checkToken(m_transport.get(), token);
    TokenCheck result = co_await checking;
    co_return result;
}

QCoro::Task<SyncedTokenFound> Interface::lookupSynced()
{
    QCoro::Task<token_store::SyncedTokenLookup> looking = m_session->lookupSyncedToken();
    const token_store::SyncedTokenLookup found = co_await looking;
    co_return SyncedTokenFound{found.status, found.token.value_or(QString()), found.detail};
}

void Interface::watchWindow(QWindow *window)
{
    // Only the first non-null window is watched; later calls, and a root that is not a window,
    // change nothing.
    if (m_focus || !window)
        return;
    // The cache learns when the user leaves and comes back: stale boards are fetched again on
    // return, and nothing is refreshed or retried for a window nobody sees.
    m_focus = new WindowFocusSource(m_cache, m_gate, this);
    m_focus->watch(window);
}

Interface *setupInterface(QQmlApplicationEngine &engine, Facilities &facilities, InterfaceOptions options)
{
    // The engine is prepared before anything uses it; the Interface is its child and is deleted
    // with it.
    prepareQmlEngine(engine);
    auto *interface = new Interface(facilities, std::move(options), &engine);
    QObject::connect(&engine, &QQmlEngine::warnings, interface->shell(), &AppShell::noteEngineWarnings);
    // The created root is cast to a window; watchWindow ignores the null that a non-window root
    // gives.
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, interface,
        [interface](QObject *root, const QUrl &) { interface->watchWindow(qobject_cast<QWindow *>(root)); });
    engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue<QObject *>(interface->app())}});
    return interface;
}

} // namespace quorvel
