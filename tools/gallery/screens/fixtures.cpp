#include "fixtures.h"

#include "board/query_cache.h"
#include "board/query_clock.h"
#include "github/connectivity_monitor.h"
#include "github/demo_backend.h"
#include "shell/external_links.h"
#include "state/local_storage.h"
#include "state/selection_state.h"
#include "ui/onboarding/board_address_model.h"
#include "ui/onboarding/onboarding_model.h"
#include "ui/settings/sign_out_model.h"
#include "ui/settings/token_sync_model.h"
#include "ui/shell/app_context.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/sidebar_model.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

namespace quorvel::gallery {

namespace {
const QStringList kTitles{QStringLiteral("Website relaunch"),  QStringLiteral("Mobile app"),
                          QStringLiteral("Roadmap 2024"),      QStringLiteral("Bug triage"),
                          QStringLiteral("Design system"),     QStringLiteral("Docs overhaul"),
                          QStringLiteral("Infrastructure"),    QStringLiteral("Hiring pipeline"),
                          QStringLiteral("Customer feedback"), QStringLiteral("Q3 launch"),
                          QStringLiteral("Security review"),   QStringLiteral("Research spikes")};
const QStringList kRepos{QStringLiteral("octo/website"), QStringLiteral("octo/mobile"), QString(),
                         QStringLiteral("acme-corp/tracker"), QStringLiteral("octo/design-system")};

QJsonArray sampleLabels()
{
    const QList<QStringList> labels{{"bug", "d73a4a", "Something isn't working"},
                                    {"enhancement", "a2eeef", "New feature or request"},
                                    {"documentation", "0075ca", ""},
                                    {"good first issue", "7057ff", "Good for newcomers"},
                                    {"design", "f9d0c4", ""},
                                    {"performance", "fbca04", ""},
                                    {"help wanted", "008672", ""},
                                    {"wontfix", "ffffff", ""}};
    QJsonArray array;
    for (const QStringList &l : labels)
        array.append(QJsonObject{{"name", l[0]}, {"color", l[1]}, {"description", l[2]}});
    return array;
}
} // namespace

BoardList sampleBoards(int count)
{
    BoardList list;
    list.viewerLogin = QStringLiteral("octo");
    for (int i = 0; i < count; ++i) {
        Board board;
        board.project.id = QStringLiteral("PVT_%1").arg(i + 1);
        board.project.title =
            kTitles.at(i % kTitles.size()) + (i >= kTitles.size() ? QStringLiteral(" II") : QString());
        board.project.number = i + 1;
        board.project.url = QStringLiteral("https://github.com/users/octo/projects/%1").arg(i + 1);
        const QString repo = kRepos.at(i % kRepos.size());
        if (!repo.isEmpty())
            board.repoFullName = repo;
        list.boards.append(board);
    }
    return list;
}

BoardList withOrganisationBoards(BoardList list)
{
    const QList<QStringList> boards{{"acme", "Platform roadmap", "acme/platform"},
                                    {"acme", "Incident follow-ups", "acme/ops"},
                                    {"acme", "Hiring pipeline", ""},
                                    {"northwind-labs", "Quarterly goals", "northwind-labs/goals"}};
    int number = 0;
    for (const QStringList &b : boards) {
        Board board;
        board.project.id = QStringLiteral("PVT_org_%1").arg(++number);
        board.project.title = b[1];
        board.project.number = number;
        board.project.url = QStringLiteral("https://github.com/orgs/%1/projects/%2").arg(b[0]).arg(number);
        if (!b[2].isEmpty())
            board.repoFullName = b[2];
        board.owner = b[0];
        board.ownerIsOrganization = true;
        list.boards.append(board);
    }
    list.refused.append(
        {QStringLiteral("globex-corp"),
         QStringLiteral("Resource protected by organization SAML enforcement. You must grant your "
                        "Personal Access token access to this organization."),
         QStringLiteral("https://github.com/orgs/globex-corp/sso?authorization_request=A1")});
    return list;
}

AppFixture buildAppFixture(QObject *owner, const FixtureOptions &options)
{
    AppFixture f;
    auto *storage = new MemoryLocalStorage;
    // The storage lives as long as the owner.
    QObject::connect(owner, &QObject::destroyed, [storage] { delete storage; });
    f.selection = new SelectionState(storage, owner);
    f.cache = new QueryCache(options.clock ? options.clock : std::make_shared<SystemQueryClock>(),
                             QueryKinds::standard(), owner);
    // Never started: it keeps the flag it is given and sends no probe.
    f.connectivity = new ConnectivityMonitor(nullptr, QUrl(), options.online, owner);
    f.cache->setOnline(options.online);

    BoardList boards = sampleBoards(options.boardCount);
    for (Board &board : boards.boards)
        board.owner = boards.viewerLogin;
    if (options.organisations)
        boards = withOrganisationBoards(boards);
    if (!options.firstBoardTitle.isEmpty() && !boards.boards.isEmpty())
        boards.boards.first().project.title = options.firstBoardTitle;
    const QueryKey boardsKey{QStringLiteral("boards"), QStringLiteral("gallery")};
    if (options.boardsLoaded)
        f.cache->hydrate(boardsKey, QVariant::fromValue(boards), f.cache->clock().now() - 60000);
    if (options.itemsSaved) {
        for (int i = 0; i < boards.boards.size(); i += 2) {
            f.cache->hydrate(QueryKey{QStringLiteral("project-items"), boards.boards.at(i).project.id},
                             QVariant::fromValue(CardList()),
                             f.cache->clock().now() - (i == 0 ? 3600000LL : 86400000LL * 2));
        }
    }

    SidebarQueries queries;
    queries.boardsKey = [boardsKey] { return boardsKey; };
    const bool loading = options.boardsLoading;
    queries.boardsLoader = [loading, boards] {
        return QueryLoader([loading, boards]() -> QCoro::Task<QVariant> {
            if (loading) {
                // Never answers: the list stays loading in the picture.
                QTimer timer;
                timer.start(3600000);
                co_await timer;
            }
            co_return QVariant::fromValue(boards);
        });
    };
    queries.labelsKey = [](const QString &repo) { return QueryKey{QStringLiteral("labels"), repo}; };
    queries.labelsLoader = [](const QString &) {
        return QueryLoader([]() -> QCoro::Task<QVariant> { co_return QVariant::fromValue(sampleLabels()); });
    };
    queries.itemsKey = [](const QString &id) { return QueryKey{QStringLiteral("project-items"), id}; };
    if (options.boardsLoaded)
        f.cache->hydrate(QueryKey{QStringLiteral("labels"), QStringLiteral("octo/website")},
                         QVariant::fromValue(sampleLabels()), f.cache->clock().now());

    ShellHooks shellHooks;
    f.shell = new AppShell(f.selection, shellHooks, owner);

    if (options.signedIn)
        f.selection->setPat(options.demo ? QString::fromLatin1(kDemoToken) : QStringLiteral("ghp_gallery"));
    if (options.selectBoard) {
        f.selection->setSelectedProject(boards.boards.first().project);
        if (options.withRepo)
            f.selection->setDerivedRepo(
                QJsonObject{{"id", 1}, {"full_name", "octo/website"}, {"name", "website"}});
        for (const QString &label : options.activeLabels)
            f.selection->toggleLabel(label);
    }

    f.sidebar = new SidebarModel(f.cache, f.selection, storage, queries, nullptr, owner);
    f.sidebar->setOnline(options.online);

    TokenSyncHooks syncHooks;
    const bool supported = options.syncSupported;
    syncHooks.getTokenSync = [supported]() -> QCoro::Task<QJsonValue> {
        co_return QJsonObject{{"supported", supported}, {"enabled", true}};
    };
    f.tokenSync = new TokenSyncModel(syncHooks, owner);
    f.tokenSync->load();

    SignOutHooks signOutHooks;
    const int queued = options.queuedChanges;
    signOutHooks.queuedChangeCount = [queued] { return queued; };
    f.signOut = new SignOutModel(signOutHooks, owner);

    OnboardingHooks onboardingHooks = options.onboardingHooks;
    if (!onboardingHooks.isOnline)
        onboardingHooks.isOnline = [online = options.online] { return online; };
    f.onboarding = new OnboardingModel(onboardingHooks, f.tokenSync, nullptr, owner);
    // The address fields look nothing up in the gallery; an unreadable address still says so.
    f.sidebar->setBoardAddress(new BoardAddressModel({}, f.sidebar));
    f.onboarding->setBoardAddress(new BoardAddressModel({}, f.onboarding));

    f.app = new AppContext(owner);
    f.app->setShell(f.shell);
    f.app->setSelection(f.selection);
    f.app->setSidebar(f.sidebar);
    f.app->setOnboarding(f.onboarding);
    f.app->setTokenSync(f.tokenSync);
    f.app->setSignOut(f.signOut);
    f.app->setConnectivity(f.connectivity);
    // A link opens nothing in the gallery.
    auto *opener = new ExternalLinkOpener([](const QUrl &) { return true; }, owner);
    f.app->setLinks(new ExternalLinks(*opener, owner));
    // The "View" group as the program has it; without documents the area names the open board
    // (a screen's own fixture puts its view in).
    ContentView::Entry board = boardViewEntry(f.app);
    board.url.clear();
    f.app->views()->add(board);
    f.app->views()->add({.view = views::View::Stats,
                         .name = QStringLiteral("Stats"),
                         .key = QStringLiteral("Stats"),
                         .iconName = QStringLiteral("bar-chart"),
                         .url = {},
                         .viewModel = nullptr});
    return f;
}

} // namespace quorvel::gallery
