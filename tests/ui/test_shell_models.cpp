// The view-models behind the shell, the token screen and the settings pieces, over fake steps:
// the start sequence, the sidebar's rules and rows, the token screen's rules and lookups, the sync
// switch and the sign-out flows.
#include "board/board_observers.h"
#include "board/board_queries.h"
#include "board/query_cache.h"
#include "board/query_clock.h"
#include "github/demo_backend.h"
#include "github/errors.h"
#include "github/graphql_operations.h"
#include "github/transport.h"
#include "shell/token_commands.h"
#include "state/local_storage.h"
#include "state/selection_state.h"
#include "ui/common/layout_modes.h"
#include "ui/common/platform.h"
#include "ui/onboarding/onboarding_model.h"
#include "ui/onboarding/onboarding_rows.h"
#include "ui/onboarding/onboarding_rules.h"
#include "ui/settings/settings_texts.h"
#include "ui/settings/sign_out_model.h"
#include "ui/settings/token_sync_model.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/sidebar_model.h"
#include "ui/shell/sidebar_rules.h"
#include "ui/shell/stats_feeder.h"
#include "ui/stats/stats_view_model.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>
#include <QtTest>

using namespace quorvel;

namespace {

// A step that finishes when the test says so.
class Gate : public QObject {
    Q_OBJECT
public:
    // Returns at once if the gate is already open; otherwise it suspends until opened is emitted.
    // Opening the gate before anyone waits therefore cannot hang a later wait. The gate never
    // closes again, so every later wait passes straight through.
    QCoro::Task<> wait()
    {
        if (!m_open)
            co_await qCoro(this, &Gate::opened);
    }
    void open()
    {
        // The flag is set before the signal is emitted, so any code resumed by the signal that
        // waits again finds the gate already open.
        m_open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// The board number comes from the id's last character: "P7" gives 7, "P10" gives 0, and a
// non-digit gives 0 because toInt fails.
Project project(const QString &id, const QString &title)
{
    Project p;
    p.id = id;
    p.title = title;
    p.number = id.right(1).toInt();
    return p;
}

// What the sidebar model works over, signed in, with the boards under their usual key.
struct SidebarRig {
    // The members are built in declaration order. The selection needs the storage above it, and
    // the cache needs the clock, so reordering these lines would hand them unbuilt objects.
    MemoryLocalStorage storage;
    SelectionState selection{&storage};
    // The clock is shared with the cache, so tests can read clock->now() when hydrating entries.
    std::shared_ptr<ManualQueryClock> clock = std::make_shared<ManualQueryClock>();
    QueryCache cache{clock};
    SidebarQueries queries;

    SidebarRig()
    {
        selection.setPat(QStringLiteral("ghp_x"));
        // Every sidebar model built over this rig finds its board list under this single fixed
        // key.
        queries.boardsKey = [] { return QueryKey{QStringLiteral("boards")}; };
    }
};

// Creates count boards with ids P1 to Pn and titles "Board n". Only odd-numbered boards get a
// repository, octo/repoN, and even ones have none, which is what the sidebar rows' expected top
// repository depends on.
BoardList boards(int count)
{
    BoardList list;
    list.viewerLogin = QStringLiteral("octo");
    for (int i = 1; i <= count; ++i) {
        Board b;
        b.project = project(QStringLiteral("P%1").arg(i), QStringLiteral("Board %1").arg(i));
        if (i % 2)
            b.repoFullName = QStringLiteral("octo/repo%1").arg(i);
        list.boards.append(b);
    }
    return list;
}

// Ignores the token and always reports a passing check for the login "octo".
QCoro::Task<TokenCheck> passed(QString)
{
    TokenCheck check;
    check.ok = true;
    check.login = QStringLiteral("octo");
    co_return check;
}

// GitHub as far as an open board's lanes and cards ask it: a Status field with "Todo" and "Done",
// and `cards` cards, the first of them done.
class BoardGitHub : public DemoBackend {
public:
    int cards = 3;
    int itemFetches = 0;

    // Answers by GraphQL operation name: the project's fields and its items. Any other operation
    // throws a 400 carrying the operation's name, so an unexpected query fails loudly with a
    // readable reason.
    QCoro::Task<QJsonValue> graphql(QString document, QJsonObject) override
    {
        const QString op = gql::operationName(document);
        if (op == QLatin1String("GetProjectFields")) {
            const QJsonArray options{option(QStringLiteral("todo"), QStringLiteral("Todo")),
                                     option(QStringLiteral("done"), QStringLiteral("Done"))};
            const QJsonArray fields{QJsonObject{{QStringLiteral("id"), QStringLiteral("S")},
                                                {QStringLiteral("name"), QStringLiteral("Status")},
                                                {QStringLiteral("dataType"), QStringLiteral("SINGLE_SELECT")},
                                                {QStringLiteral("options"), options}}};
            co_return QJsonObject{
                {QStringLiteral("node"),
                 QJsonObject{{QStringLiteral("fields"), QJsonObject{{QStringLiteral("nodes"), fields}}}}}};
        }
        if (op == QLatin1String("GetProjectItems")) {
            // Only item queries are counted. The stats test uses this count to tell a refetch from
            // a cached answer.
            ++itemFetches;
            QJsonArray nodes;
            for (int i = 0; i < cards; ++i)
                nodes.append(item(i, i == 0 ? QStringLiteral("done") : QStringLiteral("todo")));
            // A single page is reported, so the items loader never asks for a second one.
            const QJsonObject page{
                {QStringLiteral("nodes"), nodes},
                {QStringLiteral("pageInfo"), QJsonObject{{QStringLiteral("hasNextPage"), false}}}};
            co_return QJsonObject{{QStringLiteral("node"), QJsonObject{{QStringLiteral("items"), page}}}};
        }
        throw GitHubApiError(400, QStringLiteral("unexpected ") + op);
    }

    QCoro::Task<QJsonValue> rest(QString, QString, QMap<QString, QString>, QJsonValue) override
    {
        // Every REST call fails as not found. The co_return after the throw never runs, but it is
        // what makes this function a coroutine.
        throw GitHubApiError(404, QStringLiteral("Not Found"));
        co_return QJsonValue();
    }

private:
    static QJsonObject option(const QString &id, const QString &name)
    {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("color"), QStringLiteral("GRAY")}};
    }
    // Each card is a draft issue whose single-select value points at the Status field "S" through
    // the given option id.
    static QJsonObject item(int i, const QString &optionId)
    {
        const QJsonObject status{
            {QStringLiteral("__typename"), QStringLiteral("ProjectV2ItemFieldSingleSelectValue")},
            {QStringLiteral("optionId"), optionId},
            {QStringLiteral("field"), QJsonObject{{QStringLiteral("id"), QStringLiteral("S")}}}};
        const QJsonObject content{{QStringLiteral("__typename"), QStringLiteral("DraftIssue")},
                                  {QStringLiteral("title"), QStringLiteral("Card %1").arg(i)}};
        return QJsonObject{
            {QStringLiteral("id"), QStringLiteral("I%1").arg(i)},
            {QStringLiteral("type"), QStringLiteral("DRAFT_ISSUE")},
            {QStringLiteral("content"), content},
            {QStringLiteral("fieldValues"), QJsonObject{{QStringLiteral("nodes"), QJsonArray{status}}}}};
    }
};

} // namespace

class TestShellModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // --- The start sequence ----------------------------------------------------------------

    void bootWaitsForTokenAndSelectionThenPreparesARealToken()
    {
        MemoryLocalStorage storage;
        SelectionState selection(&storage);
        Gate tokenGate, selectionGate, prepareGate;
        QStringList steps;
        ShellHooks hooks;
        // Declining the demo resume sends the boot down the normal token path.
        hooks.resumeDemo = [&]() -> QCoro::Task<bool> { co_return false; };
        hooks.loadPat = [&]() -> QCoro::Task<> {
            co_await tokenGate.wait();
            steps << QStringLiteral("token");
            // Setting the token inside loadPat is what triggers prepareToken with "ghp_real".
            selection.setPat(QStringLiteral("ghp_real"));
        };
        hooks.restoreSelection = [&]() -> QCoro::Task<> {
            co_await selectionGate.wait();
            steps << QStringLiteral("selection");
        };
        hooks.startSelectionCopy = [&] { steps << QStringLiteral("copy"); };
        hooks.prepareToken = [&](QString token) -> QCoro::Task<> {
            steps << QStringLiteral("prepare ") + token;
            co_await prepareGate.wait();
        };
        AppShell shell(&selection, hooks);
        QCOMPARE(shell.screen(), QStringLiteral("spinner"));
        shell.start();
        selectionGate.open();
        QCOMPARE(shell.screen(), QStringLiteral("spinner"));
        QVERIFY(!steps.contains(QStringLiteral("copy")));
        tokenGate.open();
        // Both settled: the copy starts, but the token's cache and queue are still coming.
        QTRY_VERIFY(steps.contains(QStringLiteral("copy")));
        QCOMPARE(shell.screen(), QStringLiteral("spinner"));
        prepareGate.open();
        QTRY_COMPARE(shell.screen(), QStringLiteral("main"));
        // Only the copy is checked to come after the preparation has started. The preparation gate
        // is still closed when the copy is first seen.
        QCOMPARE(steps, (QStringList{"selection", "token", "prepare ghp_real", "copy"}));
    }

    // Every boot hook throws, each with a different exception type. The boot must still finish,
    // and with no token it lands on onboarding.
    void bootFailuresNeverBlock()
    {
        MemoryLocalStorage storage;
        SelectionState selection(&storage);
        ShellHooks hooks;
        hooks.resumeDemo = []() -> QCoro::Task<bool> {
            throw std::runtime_error("broken demo file");
            co_return false;
        };
        hooks.loadPat = []() -> QCoro::Task<> {
            throw CommandError(QStringLiteral("Could not read token from Keychain: locked"));
            co_return;
        };
        hooks.restoreSelection = []() -> QCoro::Task<> {
            throw std::runtime_error("unreadable");
            co_return;
        };
        AppShell shell(&selection, hooks);
        // waitFor runs the event loop until the boot task completes.
        QCoro::waitFor(shell.boot());
        QCOMPARE(shell.screen(), QStringLiteral("onboarding"));
    }

    // When the demo resumes, it sets the demo token itself, so the stored token is never read.
    void demoResumeSkipsTheKeyring()
    {
        MemoryLocalStorage storage;
        SelectionState selection(&storage);
        bool keyringRead = false;
        ShellHooks hooks;
        hooks.resumeDemo = [&]() -> QCoro::Task<bool> {
            selection.setPat(QString::fromLatin1(kDemoToken));
            co_return true;
        };
        hooks.loadPat = [&]() -> QCoro::Task<> {
            keyringRead = true;
            co_return;
        };
        AppShell shell(&selection, hooks);
        QCoro::waitFor(shell.boot());
        QVERIFY(!keyringRead);
        QVERIFY(shell.demoMode());
        QCOMPARE(shell.screen(), QStringLiteral("main"));
    }

    // The slow token's preparation is still pending when the fast token replaces it. The test
    // checks that the late result cannot pull the screen back, and that clearing the token from
    // the token screen leaves for onboarding.
    void tokenScreenOverTheMainWindowAndAnOverTakenToken()
    {
        MemoryLocalStorage storage;
        SelectionState selection(&storage);
        Gate slow;
        QStringList released;
        ShellHooks hooks;
        hooks.prepareToken = [&](QString token) -> QCoro::Task<> {
            if (token == QLatin1String("ghp_slow"))
                co_await slow.wait();
        };
        AppShell shell(&selection, hooks);
        connect(&shell, &AppShell::tokenReleased, this, [&] { released << QStringLiteral("released"); });
        QCoro::waitFor(shell.boot());
        selection.setPat(QStringLiteral("ghp_slow"));
        // The screen stays on the spinner while a new token is being prepared.
        QCOMPARE(shell.screen(), QStringLiteral("spinner"));
        selection.setPat(QStringLiteral("ghp_fast"));
        QTRY_COMPARE(shell.screen(), QStringLiteral("main"));
        // The slow token's preparation lands after it was replaced: it changes nothing.
        slow.open();
        // The short wait lets the slow token's resumed task run before the screen is checked.
        QTest::qWait(10);
        QCOMPARE(shell.screen(), QStringLiteral("main"));
        shell.setTokenScreenOpen(true);
        QCOMPARE(shell.screen(), QStringLiteral("changeToken"));
        // Clearing the token emits tokenReleased exactly once, switches to onboarding and closes
        // the token screen.
        selection.setPat(std::nullopt);
        QCOMPARE(released, QStringList{QStringLiteral("released")});
        QCOMPARE(shell.screen(), QStringLiteral("onboarding"));
        QVERIFY(!shell.tokenScreenOpen());
    }

    void errorBoundaryBackToBoardsClearsTheBoard()
    {
        MemoryLocalStorage storage;
        SelectionState selection(&storage);
        // No hooks are given here, so the default, empty ones are used.
        AppShell shell(&selection, {});
        selection.setSelectedProject(project(QStringLiteral("P1"), QStringLiteral("One")));
        shell.reportRenderError(QStringLiteral("broken"));
        QCOMPARE(shell.renderError(), QStringLiteral("broken"));
        const int generation = shell.renderGeneration();
        // Going back to the boards clears the error, raises the render generation by exactly one,
        // and drops the selected board.
        shell.backToBoards();
        QVERIFY(shell.renderError().isEmpty());
        QCOMPARE(shell.renderGeneration(), generation + 1);
        QVERIFY(!selection.state().selectedProject);
    }

    // --- Sidebar --------------------------------------------------------------------------

    void sidebarEntries_data()
    {
        // From these rows: the selected board moves to the top, a selected repository replaces the
        // board's own, and a selection missing from the list is still shown first with no
        // repository. The filter trims spaces, ignores case, and matches titles or repositories.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("repo");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("topRepo");
        QTest::newRow("no selection keeps the order") << 3 << ""
                                                      << ""
                                                      << "" << QStringList{"P1", "P2", "P3"} << "octo/repo1";
        QTest::newRow("selected moves to the top") << 3 << "P3"
                                                   << ""
                                                   << "" << QStringList{"P3", "P1", "P2"} << "octo/repo3";
        QTest::newRow("selected repository wins on top")
            << 3 << "P2"
            << "Octo/Home"
            << "" << QStringList{"P2", "P1", "P3"} << "Octo/Home";
        QTest::newRow("stored selection when missing") << 2 << "P9"
                                                       << ""
                                                       << "" << QStringList{"P9", "P1", "P2"} << "";
        QTest::newRow("filter on title, any case") << 3 << ""
                                                   << ""
                                                   << "  BOARD 2 " << QStringList{"P2"} << "";
        QTest::newRow("filter on repository") << 3 << ""
                                              << ""
                                              << "repo3" << QStringList{"P3"} << "octo/repo3";
    }
    void sidebarEntries()
    {
        QFETCH(int, count);
        QFETCH(QString, selected);
        QFETCH(QString, repo);
        QFETCH(QString, filter);
        QFETCH(QStringList, ids);
        QFETCH(QString, topRepo);
        // Any selection is built with the title "Sel". Its number comes from its id, so P9 gets 9.
        const std::optional<Project> selection =
            selected.isEmpty() ? std::nullopt : std::optional(project(selected, QStringLiteral("Sel")));
        const auto entries =
            filterSidebarEntries(quorvel::sidebarEntries(boards(count), selection,
                                                         repo.isEmpty() ? std::nullopt : std::optional(repo)),
                                 filter);
        QStringList got;
        for (const auto &e : entries)
            got << e.project.id;
        QCOMPARE(got, ids);
        // first() needs at least one entry, and every row here keeps at least one. An entry
        // without a repository compares as an empty string.
        QCOMPARE(entries.first().repoFullName.value_or(QString()), topRepo);
        // The top entry is marked current exactly when the row has a selection.
        QCOMPARE(entries.first().current, !selected.isEmpty());
    }

    void ownerHeadings_data()
    {
        // Headings appear only when there is more than the user's own owner or a refusal. The open
        // board on top gets no heading, and its owner still counts as a separate owner, which is
        // why its rows show headings.
        QTest::addColumn<QStringList>("owners"); // "*" before an owner: the open board on top
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("headings");
        // Each entry's owner is taken after stripping the "*" marker, and the marker itself sets
        // the current flag.
        QTest::newRow("only the user's own: no headings")
            << QStringList{"me", "me"} << false << QStringList{"", ""};
        QTest::newRow("own first, then each organisation once")
            << QStringList{"me", "me", "acme", "acme", "globex"} << false
            << QStringList{"me", "", "acme", "", "globex"};
        QTest::newRow("a refusing organisation is another owner")
            << QStringList{"me", "me"} << true << QStringList{"me", ""};
        QTest::newRow("the open board on top carries none")
            << QStringList{"*acme", "me", "acme"} << false << QStringList{"", "me", "acme"};
        QTest::newRow("the open board's owner tells the others apart")
            << QStringList{"*acme", "me", "me"} << false << QStringList{"", "me", ""};
    }
    void ownerHeadings()
    {
        QFETCH(QStringList, owners);
        QFETCH(bool, refused);
        QFETCH(QStringList, headings);
        QList<SidebarEntry> entries;
        for (const QString &owner : owners) {
            SidebarEntry entry;
            entry.current = owner.startsWith(u'*');
            entry.owner = entry.current ? owner.mid(1) : owner;
            entries.append(entry);
        }
        // A heading appears where the owner changes, and an empty string means no heading.
        QCOMPARE(quorvel::ownerHeadings(entries, refused), headings);
    }

    void boardsMessage_data()
    {
        // Per the rows: offline with nothing to show gives the offline text, while a stored
        // selection hides it. Loading shows nothing. A failure reports itself. An active filter
        // with no matches says so. A loaded but empty list says there are no boards.
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<QString>("text");
        QTest::newRow("offline, never loaded") << false << false << false << false << 0 << 0 << false
                                               << "Offline. Your boards will appear when you reconnect.";
        QTest::newRow("offline with a stored selection")
            << false << false << false << false << 1 << 1 << false << "";
        QTest::newRow("loading") << true << false << true << false << 0 << 0 << false << "";
        QTest::newRow("failed") << true << false << false << true << 0 << 0 << false
                                << "Failed to load boards";
        QTest::newRow("nothing matches")
            << true << true << false << false << 9 << 0 << true << "No boards match";
        QTest::newRow("no boards") << true << true << false << false << 0 << 0 << false
                                   << "No open Projects boards";
        QTest::newRow("rows") << true << true << false << false << 3 << 3 << false << "";
    }
    void boardsMessage()
    {
        QFETCH(bool, online);
        QFETCH(bool, loaded);
        QFETCH(bool, loading);
        QFETCH(bool, failed);
        QFETCH(int, entries);
        QFETCH(int, shown);
        QFETCH(bool, filtering);
        QFETCH(QString, text);
        // The values are listed in the struct's member order, matching the columns above.
        BoardsSectionInputs in{online, loaded, loading, failed, entries, shown, filtering};
        QCOMPARE(boardsMessageText(quorvel::boardsMessage(in)), text);
    }

    void sidebarLabelsAndTooltip()
    {
        // Each label is given as name, colour, description and an active flag.
        const QList<SidebarLabel> repo{
            {"bug", "d73a4a", "", false}, {"docs", "0075ca", "", false}, {"ui", "fff", "", false}};
        QStringList names;
        // Active labels come first in the repository's order (bug before ui), not in the order
        // they were chosen, and are marked. The other labels follow.
        for (const auto &l : sidebarLabels(repo, {"ui", "bug"}, true))
            names << l.name + (l.active ? "*" : "");
        QCOMPARE(names, (QStringList{"bug*", "ui*", "docs"}));
        names.clear();
        // With false as the last argument, the repository's labels are left out and only the
        // chosen names are listed, even one the repository lacks.
        for (const auto &l : sidebarLabels(repo, {"gone"}, false))
            names << l.name;
        QCOMPARE(names, QStringList{"gone"});
        Project p = project(QStringLiteral("P7"), QStringLiteral("Roadmap"));
        // The tooltip has the title and number, then the repository, then the update time, each on
        // its own line. Lines are dropped when the repository is absent or the time is empty.
        QCOMPARE(boardTooltip(p, QStringLiteral("octo/site"), QStringLiteral("14:05")),
                 QStringLiteral("Roadmap #7\nocto/site\nLast updated 14:05"));
        QCOMPARE(boardTooltip(p, std::nullopt, QString()), QStringLiteral("Roadmap #7"));
        // A title with a marker of its own keeps it, and the number still finds its place.
        const Project marked = project(QStringLiteral("P7"), QStringLiteral("Plan %2 and %1"));
        // The number is added without replacing the title's own %1 and %2, which a chain of
        // QString::arg calls would have done.
        QCOMPARE(boardTooltip(marked, std::nullopt, QString()), QStringLiteral("Plan %2 and %1 #7"));
    }

    void sidebarModelRowsFlagsAndChoice()
    {
        SidebarRig rig;
        auto &[storage, selection, clock, cache, queries] = rig;
        queries.boardsLoader = [] {
            return QueryLoader([]() -> QCoro::Task<QVariant> { co_return QVariant::fromValue(boards(9)); });
        };
        queries.itemsKey = [](const QString &id) { return QueryKey{QStringLiteral("project-items"), id}; };
        SidebarModel sidebar(&cache, &selection, &storage, queries, nullptr);
        // The tester checks the board list's model invariants through every change below and
        // reports any breach as a QtTest failure.
        QAbstractItemModelTester tester(sidebar.boards(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Once nine boards have loaded, the filter box is shown, while the open/close toggle stays
        // disabled as long as the sidebar is online.
        QTRY_COMPARE(sidebar.boardCount(), 9);
        QVERIFY(sidebar.showFilter());
        QCOMPARE(sidebar.boards()->count(), 9);
        QVERIFY(!sidebar.boardsToggleEnabled());

        sidebar.setFilterText(QStringLiteral("board 4"));
        QCOMPARE(sidebar.boards()->count(), 1);
        // Choosing a board selects it, clears the filter, and moves that board to the top of the
        // rows.
        sidebar.chooseBoard(QStringLiteral("P4"));
        QCOMPARE(selection.selectedProjectId(), QStringLiteral("P4"));
        QVERIFY(sidebar.filterText().isEmpty());
        QCOMPARE(sidebar.boards()->rows().first().entry.project.id, QStringLiteral("P4"));

        // Offline rows say whether the board was saved; closing the section keeps the open board.
        cache.hydrate(QueryKey{QStringLiteral("project-items"), QStringLiteral("P4")},
                      QVariant::fromValue(CardList()), clock->now());
        sidebar.setOnline(false);
        QVERIFY(sidebar.boards()->rows().first().offlineLine.startsWith(QLatin1String("Saved ")));
        QCOMPARE(sidebar.boards()->rows().at(1).offlineLine, QStringLiteral("Not saved offline"));
        QVERIFY(sidebar.boardsToggleEnabled());
        // Offline, the toggle is enabled. Closing the section leaves only the open board's row and
        // stores the choice as the string "false".
        sidebar.toggleBoardsOpen();
        QVERIFY(!sidebar.boardsOpen());
        QCOMPARE(sidebar.boards()->count(), 1);
        QCOMPARE(storage.values().value(QStringLiteral("ui:sidebar:boards:open")), QStringLiteral("false"));
        sidebar.setCollapsed(true);
        QCOMPARE(storage.values().value(QStringLiteral("ui:sidebar:collapsed")), QStringLiteral("true"));
        // A second model built over the same storage reads back both the collapsed state and the
        // closed section.
        SidebarModel again(&cache, &selection, &storage, queries, nullptr);
        QVERIFY(again.collapsed());
        QVERIFY(!again.boardsOpen());
    }

    // The chips and the refusing organisations reach QML as typed values, one per row, with every
    // field their delegates read.
    void sidebarListsAreTypedValues()
    {
        SidebarRig rig;
        auto &[storage, selection, clock, cache, queries] = rig;
        queries.boardsLoader = [] {
            return QueryLoader([]() -> QCoro::Task<QVariant> {
                BoardList list = boards(2);
                list.refused = {{QStringLiteral("globex"), QStringLiteral("SAML enforced"),
                                 QStringLiteral("https://github.com/orgs/globex/sso")}};
                co_return QVariant::fromValue(list);
            });
        };
        queries.labelsKey = [](const QString &repo) { return QueryKey{QStringLiteral("labels"), repo}; };
        // Whatever repository is asked for, the loader returns two labels as JSON objects with a
        // name, a colour and a description.
        queries.labelsLoader = [](const QString &) {
            return QueryLoader([]() -> QCoro::Task<QVariant> {
                co_return QVariant::fromValue(QJsonArray{
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("bug")},
                                {QStringLiteral("color"), QStringLiteral("d73a4a")},
                                {QStringLiteral("description"), QStringLiteral("Something is broken")}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("docs")},
                                {QStringLiteral("color"), QStringLiteral("0075ca")},
                                {QStringLiteral("description"), QString()}}});
            });
        };
        SidebarModel sidebar(&cache, &selection, &storage, queries, nullptr);
        // The derived repository gives the labels query its repository, octo/site.
        selection.setDerivedRepo(QJsonObject{{QStringLiteral("full_name"), QStringLiteral("octo/site")}});
        // The label is made active before any labels load; it should come out marked once they
        // arrive.
        selection.toggleLabel(QStringLiteral("bug"));
        sidebar.toggleLabelsExpanded();
        QTRY_VERIFY(sidebar.labelsLoaded());
        QTRY_VERIFY(sidebar.boardsLoaded());

        // Returns an empty list if any value is not a SidebarLabel, so a map or any other variant
        // type makes the comparison fail.
        const auto labels = [](const QVariantList &values) {
            QList<SidebarLabel> got;
            for (const QVariant &value : values) {
                if (value.metaType() != QMetaType::fromType<SidebarLabel>())
                    return QList<SidebarLabel>{};
                got.append(value.value<SidebarLabel>());
            }
            return got;
        };
        QCOMPARE(labels(sidebar.activeLabelsList()),
                 (QList<SidebarLabel>{{"bug", "d73a4a", "Something is broken", true}}));
        QCOMPARE(labels(sidebar.otherLabelsList()), (QList<SidebarLabel>{{"docs", "0075ca", "", false}}));

        const QVariantList refused = sidebar.refusedOwners();
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().metaType(), QMetaType::fromType<RefusedOwnerRow>());
        QCOMPARE(refused.first().value<RefusedOwnerRow>(),
                 (RefusedOwnerRow{QStringLiteral("globex"), QStringLiteral("SAML enforced"),
                                  QStringLiteral("https://github.com/orgs/globex/sso")}));
    }

    // --- Token screen ---------------------------------------------------------------------

    void tokenScreenRules()
    {
        // The back button shows on "make" only when the flag is false, on "paste" when it is true,
        // and never on "welcome" or "board".
        QVERIFY(!onboardingBackVisible(QStringLiteral("welcome"), false));
        QVERIFY(onboardingBackVisible(QStringLiteral("make"), false));
        QVERIFY(!onboardingBackVisible(QStringLiteral("make"), true));
        QVERIFY(onboardingBackVisible(QStringLiteral("paste"), true));
        QVERIFY(!onboardingBackVisible(QStringLiteral("board"), false));
        // The requested scopes are percent-encoded, and the description names the device that was
        // passed in.
        QCOMPARE(newTokenUrl(false, QStringLiteral("Android phone")),
                 QStringLiteral("https://github.com/settings/tokens/new?scopes=repo%2Cproject%2Cread%3Aorg"
                                "&description=Quorvel%20(Android%20phone)"));
        // The code is the signed number that follows "OSStatus". Detail without one gives no code.
        QCOMPARE(lookupCodeFromDetail(QStringLiteral("The keychain said OSStatus -25308 (locked)")),
                 std::optional<QString>(QStringLiteral("-25308")));
        QCOMPARE(lookupCodeFromDetail(QStringLiteral("OSStatus 42")),
                 std::optional<QString>(QStringLiteral("42")));
        QVERIFY(!lookupCodeFromDetail(QStringLiteral("no code here")));
        // With true the text blames reaching GitHub, and with false it says the user is offline.
        QCOMPARE(checkUnreachableText(true),
                 QStringLiteral("Couldn't reach GitHub. Check your connection and try again."));
        QVERIFY(checkUnreachableText(false).startsWith(QLatin1String("You're offline.")));
    }

    void syncedLookupOnAnApplePlatform()
    {
        Platform platform({OsFamily::MacOS, false});
        TokenSyncHooks syncHooks;
        syncHooks.getTokenSync = []() -> QCoro::Task<QJsonValue> {
            // The switch is reported as supported and already on.
            co_return QJsonObject{{"supported", true}, {"enabled", true}};
        };
        syncHooks.setTokenSync = [](bool) -> QCoro::Task<bool> { co_return true; };
        TokenSyncModel sync(syncHooks);
        // The sync state is loaded before the model is built, so the model sees sync as on from
        // the start.
        QCoro::waitFor(sync.ensureLoaded());
        Gate lookupGate;
        int lookups = 0;
        OnboardingHooks hooks;
        hooks.checkToken = passed;
        // Each call is counted, and each waits on the gate before finding "ghp_synced".
        hooks.lookupSyncedToken = [&]() -> QCoro::Task<SyncedTokenFound> {
            ++lookups;
            co_await lookupGate.wait();
            co_return SyncedTokenFound{QStringLiteral("found"), QStringLiteral("ghp_synced"), std::nullopt};
        };
        OnboardingModel model(hooks, &sync, &platform);
        model.start(false);
        // Entering "paste" looks at once; a found token fills the field with its check.
        model.goToStep(QStringLiteral("paste"));
        QCOMPARE(model.lookupState(), QStringLiteral("looking"));
        lookupGate.open();
        QTRY_COMPARE(model.lookupState(), QStringLiteral("found"));
        QCOMPARE(model.tokenText(), QStringLiteral("ghp_synced"));
        QVERIFY(model.checkPassed());
        // Turning sync off after a find empties the field again.
        model.syncChanged(false);
        QVERIFY(model.tokenText().isEmpty());
        QVERIFY(!model.hasCheckResult());
        QVERIFY(model.lookupState().isEmpty());

        // Text the user typed is not overwritten by a lookup they did not ask for...
        model.setTokenText(QStringLiteral("ghp_typed"));
        // The field already holds typed text, so a lookup that is merely "opened" leaves it
        // untouched.
        QCoro::waitFor(model.lookup(QStringLiteral("opened")));
        QCOMPARE(model.tokenText(), QStringLiteral("ghp_typed"));
        // ...but is when they just switched sync on.
        model.syncChanged(true);
        QTRY_COMPARE(model.tokenText(), QStringLiteral("ghp_synced"));
        // Three lookups ran in all: entering paste, the "opened" lookup, and turning sync on.
        QCOMPARE(lookups, 3);
    }

    void unavailableLookupShowsItsCode()
    {
        OnboardingHooks hooks;
        hooks.lookupSyncedToken = []() -> QCoro::Task<SyncedTokenFound> {
            co_return SyncedTokenFound{QStringLiteral("unavailable"), {}, QStringLiteral("OSStatus -34018")};
        };
        // The model is built without a sync model or platform, so this path must cope with both
        // being null.
        OnboardingModel model(hooks, nullptr, nullptr);
        model.start(false);
        QCoro::waitFor(model.lookup(QStringLiteral("asked")));
        QCOMPARE(model.lookupState(), QStringLiteral("unavailable"));
        // The code is taken from the detail: "OSStatus -34018" gives "-34018".
        QCOMPARE(model.lookupCode(), QStringLiteral("-34018"));
    }

    void savingFailuresAndTheDemoToken_data()
    {
        // A thrown text is shown as it is, except the keyring's save failure. That is replaced by
        // a fixed sentence that names this platform's store, the keyring on Linux, even though the
        // thrown text says Keychain.
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the interface's refusal") << "That's not a GitHub token."
                                                 << "That's not a GitHub token.";
        QTest::newRow("the keyring's text") << "Could not save token to Keychain: locked"
                                            << "Couldn't save the token to the keyring.";
    }
    void savingFailuresAndTheDemoToken()
    {
        QFETCH(QString, thrown);
        QFETCH(QString, shown);
        Platform platform({OsFamily::Linux, false});
        bool selected = false;
        OnboardingHooks hooks;
        hooks.checkToken = passed;
        hooks.savePat = [thrown](QString) -> QCoro::Task<> {
            throw CommandError(thrown);
            co_return;
        };
        hooks.selectProject = [&](std::optional<Project>) { selected = true; };
        OnboardingModel model(hooks, nullptr, &platform);
        QSignalSpy done(&model, &OnboardingModel::done);
        model.start(false);
        model.setTokenText(QStringLiteral("ghp_x"));
        QCoro::waitFor(model.check());
        // Finishing after a failed save selects no board, emits no done, and clears the saving
        // state.
        QCoro::waitFor(model.finishWith(std::nullopt));
        QCOMPARE(model.saveError(), shown);
        QVERIFY(!model.saving());
        QVERIFY(!selected);
        QCOMPARE(done.count(), 0);
    }

    void boardChoiceHeadings_data()
    {
        // From these rows: a lone owner gets no headings unless there is a refusal. Owners compare
        // without case, so "Acme" and "acme" are one owner. An owner that returns after a
        // different owner is headed again.
        QTest::addColumn<QStringList>("owners"); // an empty owner is the viewer's own board
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("only the viewer's own: no headings")
            << QStringList{"", ""} << false << QStringList{"", ""};
        QTest::newRow("own first, then each organisation once")
            << QStringList{"", "", "acme", "acme", "globex"} << false
            << QStringList{"octo", "", "acme", "", "globex"};
        QTest::newRow("a refusing organisation is another owner")
            << QStringList{"octo", "octo"} << true << QStringList{"octo", ""};
        QTest::newRow("one owner spelt two ways is still one owner")
            << QStringList{"Acme", "acme"} << false << QStringList{"", ""};
        QTest::newRow("an owner coming back is headed again")
            << QStringList{"acme", "octo", "acme"} << false << QStringList{"acme", "octo", "acme"};
    }
    void boardChoiceHeadings()
    {
        QFETCH(QStringList, owners);
        QFETCH(bool, refused);
        QFETCH(QStringList, headings);
        BoardList list;
        list.viewerLogin = QStringLiteral("octo");
        for (const QString &owner : owners) {
            Board board;
            // Ids run P1, P2 and so on, in the order the owners are listed.
            board.project =
                project(QStringLiteral("P%1").arg(list.boards.size() + 1), QStringLiteral("Board"));
            board.owner = owner;
            list.boards.append(board);
        }
        if (refused)
            list.refused = {{QStringLiteral("globex"), QStringLiteral("SAML enforced"), QString()}};
        QStringList got;
        QStringList gotOwners;
        for (const BoardChoiceRow &row : boardChoiceRows(list)) {
            got << row.groupTitle;
            gotOwners << row.owner;
        }
        QCOMPARE(got, headings);
        // An empty owner is reported as the viewer's login, and any other owner is reported as
        // given.
        for (qsizetype i = 0; i < owners.size(); ++i)
            QCOMPARE(gotOwners.at(i), owners.at(i).isEmpty() ? list.viewerLogin : owners.at(i));
    }

    // The board step hands QML typed values, and the value a delegate passes back picks its board.
    void tokenScreenBoardsAreTypedValuesAndPickTheirBoard()
    {
        Project roadmap = project(QStringLiteral("P2"), QStringLiteral("Roadmap"));
        roadmap.url = QStringLiteral("https://github.com/orgs/acme/projects/2");
        // The url and the closed flag are set so that the board picked at the end must match the
        // whole project, not just its id.
        roadmap.closed = true;
        BoardList list;
        list.viewerLogin = QStringLiteral("octo");
        Board own;
        own.project = project(QStringLiteral("P1"), QStringLiteral("Own"));
        Board org;
        org.project = roadmap;
        org.owner = QStringLiteral("acme");
        org.repoFullName = QStringLiteral("acme/site");
        list.boards = {own, org};
        list.refused = {{QStringLiteral("globex"), QStringLiteral("SAML enforced"),
                         QStringLiteral("https://github.com/orgs/globex/sso")}};

        // An empty outer optional means selectProject was never called. An empty inner one means
        // it was called with no board, which is what skipping does.
        std::optional<std::optional<Project>> selected;
        OnboardingHooks hooks;
        hooks.checkToken = passed;
        hooks.fetchBoards = [list](QString) -> QCoro::Task<BoardList> { co_return list; };
        hooks.selectProject = [&](std::optional<Project> project) { selected = project; };
        OnboardingModel model(hooks, nullptr, nullptr);
        model.start(false);
        model.setTokenText(QStringLiteral("ghp_x"));
        QCoro::waitFor(model.check());
        // Going to the board step fetches the boards for the checked token. The test waits until
        // that fetch is over.
        model.goToStep(QStringLiteral("board"));
        QTRY_VERIFY(!model.boardsLoading());

        const QVariantList boardValues = model.boards();
        QCOMPARE(boardValues.size(), 2);
        for (const QVariant &value : boardValues)
            QCOMPARE(value.metaType(), QMetaType::fromType<BoardChoiceRow>());
        const BoardChoiceRow first = boardValues.at(0).value<BoardChoiceRow>();
        QCOMPARE(first.id, QStringLiteral("P1"));
        QCOMPARE(first.title, QStringLiteral("Own"));
        QCOMPARE(first.repoFullName, QString());
        QCOMPARE(first.groupTitle, QStringLiteral("octo"));
        const BoardChoiceRow second = boardValues.at(1).value<BoardChoiceRow>();
        QCOMPARE(second.repoFullName, QStringLiteral("acme/site"));
        QCOMPARE(second.groupTitle, QStringLiteral("acme"));
        // The typed values and boardRows hold the same two rows in the same order.
        QCOMPARE(model.boardRows(), (QList<BoardChoiceRow>{first, second}));

        const QVariantList refusedValues = model.refusedOwners();
        QCOMPARE(refusedValues.size(), 1);
        QCOMPARE(refusedValues.first().metaType(), QMetaType::fromType<RefusedOwnerRow>());
        QCOMPARE(refusedValues.first().value<RefusedOwnerRow>(),
                 (RefusedOwnerRow{QStringLiteral("globex"), QStringLiteral("SAML enforced"),
                                  QStringLiteral("https://github.com/orgs/globex/sso")}));

        QSignalSpy done(&model, &OnboardingModel::done);
        // The value the delegate passes back picks the acme board, and the model hands over its
        // full project.
        model.finish(boardValues.at(1));
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(selected && *selected);
        QCOMPARE(**selected, roadmap);

        // "Skip for now" hands over nothing and picks no board.
        selected.reset();
        // A null value stands for "Skip for now": done is still emitted, with no board.
        model.finish(QVariant::fromValue(nullptr));
        QTRY_COMPARE(done.count(), 2);
        QVERIFY(selected && !*selected);
    }

    void anOldCheckAnswerIsDropped()
    {
        Gate gate;
        OnboardingHooks hooks;
        hooks.checkToken = [&](QString token) -> QCoro::Task<TokenCheck> {
            co_await gate.wait();
            TokenCheck check;
            check.ok = true;
            check.login = token;
            co_return check;
        };
        OnboardingModel model(hooks, nullptr, nullptr);
        model.start(false);
        model.setTokenText(QStringLiteral("ghp_old"));
        // Changing the text while the old token is still being checked makes that check's answer
        // stale. Once it lands, checking stops and no result is kept.
        model.submitToken();
        QVERIFY(model.checking());
        model.setTokenText(QStringLiteral("ghp_new"));
        gate.open();
        QTRY_VERIFY(!model.checking());
        QVERIFY(!model.hasCheckResult());
    }

    void demoStartFailureReenablesTheButton()
    {
        OnboardingHooks hooks;
        hooks.enterDemo = []() -> QCoro::Task<> {
            throw std::runtime_error("disk full");
            co_return;
        };
        OnboardingModel model(hooks, nullptr, nullptr);
        model.start(false);
        // After the demo start throws, the starting flag is cleared, so the button can be pressed
        // again.
        QCoro::waitFor(model.startDemo());
        QVERIFY(!model.demoStarting());
    }

    // --- Sync switch and sign-out ---------------------------------------------------------

    void syncChanges_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<int>("answer"); // 1 true, 0 false, -1 throws, -2 throws without text
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<QString>("notice");
        // Enabling stays on even when placing the token reports false, and then a notice is shown
        // unless there is no token. A refused change keeps the earlier state, which is on here,
        // and an empty error text is replaced by a generic sentence.
        QTest::newRow("on, placed") << true << true << 1 << true << "";
        QTest::newRow("on, iCloud unavailable") << true << true << 0 << true << syncUnavailableNotice();
        QTest::newRow("on without a token") << true << false << 0 << true << "";
        QTest::newRow("refused with text") << false << true << -1 << true << "Could not change sync: denied";
        QTest::newRow("refused without text")
            << false << true << -2 << true << "Couldn't change the setting. Try again.";
    }
    void syncChanges()
    {
        QFETCH(bool, enable);
        QFETCH(bool, hasToken);
        QFETCH(int, answer);
        QFETCH(bool, enabledAfter);
        QFETCH(QString, notice);
        TokenSyncHooks hooks;
        hooks.getTokenSync = [enable]() -> QCoro::Task<QJsonValue> {
            // The loaded state is always the opposite of the one requested, so every row asks for
            // a real change.
            co_return QJsonObject{{"supported", true}, {"enabled", !enable}};
        };
        hooks.setTokenSync = [answer](bool) -> QCoro::Task<bool> {
            if (answer == -1)
                throw CommandError(QStringLiteral("Could not change sync: denied"));
            if (answer == -2)
                throw CommandError(QString());
            co_return answer == 1;
        };
        TokenSyncModel sync(hooks);
        QCoro::waitFor(sync.ensureLoaded());
        QCoro::waitFor(sync.change(enable, hasToken));
        QCOMPARE(sync.enabled(), enabledAfter);
        QCOMPARE(sync.notice(), notice);
        QVERIFY(!sync.busy());
    }

    void syncIsUnsupportedWhenTheCommandFailsAndRefusesWhileBusy()
    {
        TokenSyncHooks failing;
        // If reading the sync state fails, the state becomes known but unsupported and off, rather
        // than staying unknown.
        failing.getTokenSync = []() -> QCoro::Task<QJsonValue> {
            throw CommandError(QStringLiteral("no keyring"));
            co_return QJsonValue();
        };
        TokenSyncModel unsupported(failing);
        QCoro::waitFor(unsupported.ensureLoaded());
        QVERIFY(unsupported.known());
        QVERIFY(!unsupported.supported());
        QVERIFY(!unsupported.enabled());

        Gate gate;
        int calls = 0;
        TokenSyncHooks slow;
        slow.setTokenSync = [&](bool) -> QCoro::Task<bool> {
            ++calls;
            co_await gate.wait();
            co_return true;
        };
        TokenSyncModel sync(slow);
        // The first change is still waiting on the gate. A second change while busy returns false
        // without calling the hook, so there is only one call, and the first request, off, is what
        // holds.
        sync.requestChange(false, true);
        QVERIFY(sync.busy());
        QVERIFY(!QCoro::waitFor(sync.change(true, true)));
        gate.open();
        QTRY_VERIFY(!sync.busy());
        QCOMPARE(calls, 1);
        QVERIFY(!sync.enabled());
    }

    // --- Stats feeder ---------------------------------------------------------------------

    void statsAreWorkedOutOnlyWhileShownAndItsActionsReachTheBoard()
    {
        BoardGitHub github;
        // The transport is handed BoardGitHub, so board queries are answered by that class.
        GitHubTransport transport(nullptr, QUrl(QStringLiteral("http://127.0.0.1:9")), nullptr, &github);
        QueryCache cache(std::make_shared<ManualQueryClock>());
        BoardQueries queries(&transport, [] { return QString::fromLatin1(kDemoToken); });
        MemoryLocalStorage storage;
        SelectionState selection(&storage);
        selection.setSelectedProject(project(QStringLiteral("P1"), QStringLiteral("Roadmap")));
        OpenBoardQueries board(&cache, queries);
        StatsViewModel stats;
        StatsFeeder feeder(&board, &selection, &stats);
        QSignalSpy figures(&stats, &StatsViewModel::statsChanged);

        // The board view is shown: the stats ask for nothing and count nothing.
        selection.setShowAllRepos(true);
        QCoreApplication::processEvents();
        QVERIFY(!board.projectId());
        QCOMPARE(github.itemFetches, 0);
        QCOMPARE(figures.count(), 0);

        // Opening the stats fetches the three cards and works out one of them as done.
        selection.setActiveView(ActiveView::Stats);
        QTRY_COMPARE(stats.total(), 3);
        QCOMPARE(stats.doneCount(), 1);
        QCOMPARE(stats.boardTitle(), QStringLiteral("Roadmap"));
        QVERIFY(stats.showAllRepos());

        // "Refresh stats" refetches the cards; "Only" and "Show all" set the scope.
        github.cards = 4;
        // Refreshing refetches the items, which makes two item fetches in all and a new total of
        // four.
        stats.refresh();
        QTRY_COMPARE(stats.total(), 4);
        QCOMPARE(github.itemFetches, 2);
        // The scope buttons write to the selection, and the stats read the scope back from it.
        stats.requestShowAllRepos(false);
        QVERIFY(!selection.showAllRepos());
        QVERIFY(!stats.showAllRepos());

        // Back on the board: the queries are let go and changes wait for the stats to open again.
        selection.setActiveView(ActiveView::Board);
        QVERIFY(!board.projectId());
        figures.clear();
        selection.setShowAllRepos(true);
        QCOMPARE(figures.count(), 0);
        selection.setActiveView(ActiveView::Stats);
        QVERIFY(stats.showAllRepos());
        QCOMPARE(stats.total(), 4);
    }

    // With changes waiting to sync, asking to sign out opens a confirmation that counts them and
    // calls nothing yet. A failed sign-out keeps the dialog open with an error until it is
    // dismissed. The count switches to the singular for one change. With nothing waiting, signing
    // out happens at once without a dialog.
    void signOutFlows()
    {
        int queued = 3;
        QStringList calls;
        bool fail = true;
        SignOutHooks hooks;
        hooks.queuedChangeCount = [&] { return queued; };
        hooks.signOut = [&](bool everywhere) -> QCoro::Task<> {
            calls << (everywhere ? QStringLiteral("everywhere") : QStringLiteral("here"));
            if (fail)
                throw std::runtime_error("no");
            co_return;
        };
        SignOutModel model(hooks);
        model.requestSignOut();
        QVERIFY(model.confirmOpen());
        QVERIFY(calls.isEmpty());
        QCOMPARE(model.confirmDescription(),
                 QStringLiteral("3 changes haven't synced to GitHub yet. Signing out deletes them."));
        model.confirmSignOut();
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.error(), QStringLiteral("Couldn't sign out. Try again."));
        QVERIFY(model.confirmOpen());
        model.dismiss();
        QVERIFY(model.error().isEmpty());

        fail = false;
        queued = 1;
        model.requestSignOutEverywhere();
        QVERIFY(model.everywhereOpen());
        QVERIFY(model.everywhereDescription().endsWith(
            QLatin1String(" 1 change hasn't synced to GitHub yet. Signing out deletes it.")));
        model.confirmSignOutEverywhere();
        QTRY_VERIFY(!model.everywhereOpen());

        queued = 0;
        model.requestSignOut();
        QVERIFY(!model.confirmOpen());
        QTRY_COMPARE(calls, (QStringList{"here", "everywhere", "here"}));
        // With no changes waiting, the description has no sentence about unsynced changes.
        QCOMPARE(signOutEverywhereDescription(0),
                 QStringLiteral("This signs you out here and on your other Apple devices that get the token "
                                "through iCloud Keychain. Each one will need a token again."));
    }
};

// QTEST_MAIN starts an application with an event loop, which the coroutines, signal waits and QTRY
// checks in this file all rely on.
QTEST_MAIN(TestShellModels)
#include "test_shell_models.moc"
