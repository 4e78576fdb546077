/*
 * Tests the board selection at three layers. Free functions in the selection namespace change a
 * plain Selection value and convert it to and from a versioned JSON text. SelectionState wraps one
 * Selection, writes that text to local storage after every operation, and emits Qt signals.
 * SelectionFileCopy mirrors the stored text into "ui-state.json" through a StoreFile, after a
 * timer countdown, and can restore from that file when local storage has lost it. Only the board,
 * repository, show-all flag and collapsed columns are stored; labels, view and pat live only in
 * memory. ManualTimer lets the tests decide exactly when the countdown fires.
 */
#include "shell/key_value_store.h"
#include "state/local_storage.h"
#include "state/selection.h"
#include "state/selection_file_copy.h"
#include "state/selection_state.h"
#include "state/store_file.h"
#include "state/timer.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

namespace {

// Number and URL are fixed; only id and title vary between the projects the tests build.
Project project(const QString &id, const QString &title = QStringLiteral("Roadmap"))
{
    return Project{id, title, 3, QStringLiteral("https://github.com/orgs/acme/projects/3"), false};
}

// The short name is everything after the first slash, so "acme/api" gives "api" and owner "acme".
QJsonObject repo(const QString &fullName)
{
    return QJsonObject{{"id", 7},
                       {"node_id", "R_7"},
                       {"name", fullName.section('/', 1)},
                       {"full_name", fullName},
                       {"owner", QJsonObject{{"login", fullName.section('/', 0, 0)}}}};
}

// Returns the "state" object of a stored envelope; text that is missing or malformed gives an
// empty object.
QJsonObject storedState(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("state")).toObject();
}

// Local storage and the file copy both keep the stored text under this one key.
const QString kKey = QStringLiteral("app:selection");

} // namespace

class TestSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chooseBoard()
    {
        Selection s;
        selection::setSelectedProject(s, project("P1"));
        selection::setDerivedRepo(s, repo("acme/api"));
        selection::toggleLabel(s, "bug");

        // The same board with a fresher title keeps repository and labels.
        selection::setSelectedProject(s, project("P1", "Roadmap 2"));
        QCOMPARE(s.selectedProject->title, QStringLiteral("Roadmap 2"));
        QVERIFY(s.selectedRepo.has_value());
        QCOMPARE(s.activeLabels, QStringList{"bug"});

        // Another board clears both.
        selection::setSelectedProject(s, project("P2"));
        QVERIFY(!s.selectedRepo.has_value());
        QVERIFY(s.activeLabels.isEmpty());
        // With no repository the stored form holds an explicit null rather than omitting the
        // member.
        QCOMPARE(storedState(selection::storedText(s)).value("selectedRepo"), QJsonValue(QJsonValue::Null));

        // Two nulls are the same board: labels stay.
        selection::setSelectedProject(s, std::nullopt);
        selection::toggleLabel(s, "docs");
        selection::setSelectedProject(s, std::nullopt);
        QCOMPARE(s.activeLabels, QStringList{"docs"});
    }

    // Repositories are compared by full name without regard to case; labels survive only when the
    // repository stays the same or stays absent.
    void derivedRepo_data()
    {
        QTest::addColumn<QString>("before"); // empty: none
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("labelsKept");
        QTest::newRow("same") << "acme/api"
                              << "acme/api" << true;
        QTest::newRow("case only") << "acme/api"
                                   << "Acme/API" << true;
        QTest::newRow("other") << "acme/api"
                               << "acme/web" << false;
        QTest::newRow("none to one") << ""
                                     << "acme/api" << false;
        QTest::newRow("one to none") << "acme/api"
                                     << "" << false;
        QTest::newRow("none to none") << ""
                                      << "" << true;
    }
    void derivedRepo()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, labelsKept);
        Selection s;
        s.selectedRepo = before.isEmpty() ? std::nullopt : std::optional(repo(before));
        s.activeLabels = {"bug"};
        const auto next = after.isEmpty() ? std::nullopt : std::optional(repo(after));
        selection::setDerivedRepo(s, next);
        QCOMPARE(s.selectedRepo, next); // the record is always the new one
        QCOMPARE(s.activeLabels.isEmpty(), !labelsKept);
    }

    // toggleLabel removes a present label and otherwise appends one: a, then a b, then b, then b
    // c.
    void labelsAndLanes()
    {
        Selection s;
        selection::toggleLabel(s, "a");
        selection::toggleLabel(s, "b");
        selection::toggleLabel(s, "a");
        selection::toggleLabel(s, "c");
        QCOMPARE(s.activeLabels, (QStringList{"b", "c"}));

        // The list passed in is the one currently in effect; the lane is removed from it and, when
        // collapsing, appended at the end. So {"opt-2","done"} with opt-2 collapsed becomes
        // {"done","opt-2"}.
        selection::setColumnCollapsed(s, "P1", "opt-2", true, {"opt-2", "done"});
        QCOMPARE(s.collapsedColumns.value("P1"), (QStringList{"done", "opt-2"}));
        selection::setColumnCollapsed(s, "P1", "done", false, s.collapsedColumns.value("P1"));
        QCOMPARE(s.collapsedColumns.value("P1"), QStringList{"opt-2"});

        s.selectedProject = project("P1");
        s.activeView = ActiveView::Stats;
        // Reset clears the three optional members and the labels, sets the view back to Board and
        // show-all to false, and keeps only the collapsed columns.
        selection::resetSelection(s);
        QCOMPARE(s, (Selection{std::nullopt,
                               std::nullopt,
                               std::nullopt,
                               {},
                               ActiveView::Board,
                               false,
                               {{"P1", {"opt-2"}}}}));
    }

    // The initial showAllRepos is true, so each row shows whether the stored text overrides it.
    // Only the "full" row does. Version 1 discards the whole text, a missing version is accepted,
    // a repository without a board is dropped, and a project without an id is ignored.
    void restore_data()
    {
        QTest::addColumn<QString>("text"); // a null QString: nothing stored
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<bool>("hasRepo");
        QTest::addColumn<bool>("showAllRepos");

        const QString repoJson =
            QString::fromUtf8(QJsonDocument(repo("acme/api")).toJson(QJsonDocument::Compact));
        const QString project = R"({"id":"P1","title":"T","number":1,"url":"u","closed":false})";
        QTest::newRow("nothing stored") << QString() << "" << false << true;
        QTest::newRow("full") << QString(R"({"state":{"selectedProject":%1,"selectedRepo":%2,)"
                                         R"("showAllRepos":false,"collapsedColumns":{}},"version":0})")
                                     .arg(project, repoJson)
                              << "P1" << true << false;
        QTest::newRow("repo without board")
            << QString(R"({"state":{"selectedProject":null,"selectedRepo":%1},)"
                       R"("version":0})")
                   .arg(repoJson)
            << "" << false << true;
        QTest::newRow("obsolete member")
            << QString(R"({"state":{"selectedProject":%1,"lastProjectByRepo":{"a/b":"P9"}},"version":0})")
                   .arg(project)
            << "P1" << false << true;
        QTest::newRow("other version")
            << QString(R"({"state":{"selectedProject":%1,"showAllRepos":false},"version":1})").arg(project)
            << "" << false << true;
        QTest::newRow("no version") << QString(R"({"state":{"selectedProject":%1}})").arg(project) << "P1"
                                    << false << true;
        QTest::newRow("malformed project")
            << QString(R"({"state":{"selectedProject":{"title":"x"}},"version":0})") << "" << false << true;
    }
    void restore()
    {
        QFETCH(QString, text);
        QFETCH(QString, projectId);
        QFETCH(bool, hasRepo);
        QFETCH(bool, showAllRepos);
        Selection initial;
        initial.showAllRepos = true; // as if the legacy key said so
        // A null QString means nothing was stored, which is kept apart from stored text.
        const Selection s = selection::restored(initial, text.isNull() ? std::nullopt : std::optional(text));
        QCOMPARE(s.selectedProject ? s.selectedProject->id : QString(), projectId);
        QCOMPARE(s.selectedRepo.has_value(), hasRepo);
        QCOMPARE(s.showAllRepos, showAllRepos);
        QVERIFY(!selection::storedText(s).contains("lastProjectByRepo"));
    }

    void unparsableTextKeepsState()
    {
        Selection current;
        current.selectedProject = project("P1");
        current.selectedRepo = repo("acme/api");
        // Text that cannot be parsed leaves the current state as it was instead of resetting it.
        QCOMPARE(selection::restored(current, QStringLiteral("{oops")), current);
    }

    // Members that are never stored, including pat, are ignored when they appear in stored text,
    // so the result equals a default Selection.
    void restoreNeverTakesFieldsThatAreNotKept()
    {
        const QString text =
            R"({"state":{"pat":"ghp_not_from_a_file","activeView":"stats","activeLabels":["x"]},)"
            R"("version":0})";
        const Selection s = selection::restored(Selection{}, text);
        QCOMPARE(s, Selection{});
    }

    void storedFormIsExactlyTheKeptFields()
    {
        Selection s;
        s.pat = "ghp_secret_token_value";
        s.selectedProject = project("P1");
        s.selectedRepo = repo("acme/api");
        s.activeLabels = {"bug"};
        s.activeView = ActiveView::Stats;
        s.collapsedColumns.insert("P1", {"done"});
        const QString text = selection::storedText(s);
        const QJsonObject envelope = QJsonDocument::fromJson(text.toUtf8()).object();
        // QJsonObject lists keys in sorted order, so comparing with sorted lists checks the exact
        // sets of keys.
        QCOMPARE(envelope.keys(), (QStringList{"state", "version"}));
        QCOMPARE(envelope.value("version"), QJsonValue(0));
        QCOMPARE(envelope.value("state").toObject().keys(),
                 (QStringList{"collapsedColumns", "selectedProject", "selectedRepo", "showAllRepos"}));
        QVERIFY(!text.contains("ghp_secret_token_value"));
        // Restoring what was stored gives back the kept fields.
        const Selection back = selection::restored(Selection{}, text);
        QCOMPARE(back.selectedProject, s.selectedProject);
        QCOMPARE(back.selectedRepo, s.selectedRepo);
        QCOMPARE(back.collapsedColumns, s.collapsedColumns);
    }

    // The legacy show-all key counts only as the exact text "true"; anything else, absence or
    // failing storage gives false.
    void legacyShowAllRepos_data()
    {
        QTest::addColumn<QString>("value"); // null: absent
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << "true" << false << true;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("TRUE") << "TRUE" << false << false;
        QTest::newRow("yes") << "yes" << false << false;
        QTest::newRow("absent") << QString() << false << false;
        QTest::newRow("storage off") << "true" << true << false;
    }
    void legacyShowAllRepos()
    {
        QFETCH(QString, value);
        QFETCH(bool, failing);
        QFETCH(bool, expected);
        MemoryLocalStorage storage;
        if (!value.isNull())
            storage.set("ui:board:show-all-repos", value);
        storage.setFailing(failing);
        // The legacy key is read when the state is constructed.
        SelectionState state(&storage);
        QCOMPARE(state.showAllRepos(), expected);
    }

    void everyOperationWritesAndNotifies()
    {
        MemoryLocalStorage storage;
        SelectionState state(&storage);
        // Constructing from empty storage writes nothing back.
        QVERIFY(!storage.values().contains(kKey)); // restoring writes nothing back
        QSignalSpy changed(&state, &SelectionState::changed);
        QSignalSpy projectChanged(&state, &SelectionState::selectedProjectChanged);
        QSignalSpy labelsChanged(&state, &SelectionState::activeLabelsChanged);
        int listened = 0;
        QObject context;
        QObject::connect(&state, &SelectionState::changed, &context, [&] { ++listened; });

        // A map with id, title and number is enough to select a project; the other members are
        // absent.
        state.setSelectedProject(QVariant(QVariantMap{{"id", "P1"}, {"title", "Roadmap"}, {"number", 2}}));
        QCOMPARE(state.selectedProjectId(), QStringLiteral("P1"));
        QCOMPARE(storedState(storage.values().value(kKey)).value("selectedProject").toObject().value("id"),
                 QJsonValue("P1"));
        state.toggleLabel("bug");
        state.setActiveView(ActiveView::Stats);
        // An out-of-range view is refused and the view stays Stats, but the call still counts as
        // an operation that writes and notifies.
        state.setActiveView(ActiveView(7)); // refused, but still an operation
        QCOMPARE(state.activeView(), ActiveView::Stats);
        // The key is removed by hand, and the next operation, though it changes nothing, writes
        // the whole text again.
        storage.remove(kKey);
        state.clearLabels();
        state.clearLabels(); // changes nothing, still written and notified
        QVERIFY(storage.values().contains(kKey));
        state.setPat(QStringLiteral("ghp_abcdefghijkl"));
        QVERIFY(!storage.values().value(kKey).contains("ghp_abcdefghijkl"));
        state.setDerivedRepo(QVariant(repo("acme/api").toVariantMap()));
        QCOMPARE(state.selectedRepoVariant().toMap().value("full_name").toString(),
                 QStringLiteral("acme/api"));
        state.setShowAllRepos(true);
        state.setColumnCollapsed("P1", "done", true, {});
        state.resetSelection();
        QVERIFY(state.selectedProjectVariant().isNull());

        // Eleven operations, each emitting changed once. The specific signals count only real
        // changes: the project changes on select and on reset, and the labels change on the toggle
        // and on the first clear. The second clear, the repository change and the reset find them
        // already empty.
        QCOMPARE(changed.count(), 11);
        QCOMPARE(listened, 11);
        QCOMPARE(projectChanged.count(), 2);
        QCOMPARE(labelsChanged.count(), 2);
        // The pat survives reset in memory while never reaching storage.
        QCOMPARE(state.state().pat, std::optional<QString>("ghp_abcdefghijkl"));
        context.deleteLater();
    }

    void failingStorageIsIgnored()
    {
        MemoryLocalStorage storage;
        storage.setFailing(true);
        SelectionState state(&storage);
        state.setSelectedProject(project("P1"));
        state.toggleLabel("bug");
        QCOMPARE(state.selectedProjectId(), QStringLiteral("P1"));
        // With storage failing, the defaults are just the done lanes; legacy lane keys cannot be
        // read.
        QCOMPARE(state.collapsedLanes("P1", {"a", "done"}, {"done"}), QStringList{"done"});
        // A null storage is accepted; the state then lives in memory only.
        SelectionState none(nullptr);
        none.setShowAllRepos(true);
        QVERIFY(none.showAllRepos());
    }

    void restartKeepsBoardButNotViewOrLabels()
    {
        MemoryLocalStorage storage;
        {
            SelectionState state(&storage);
            state.setSelectedProject(project("P1"));
            state.setDerivedRepo(repo("acme/api"));
            state.toggleLabel("bug");
            state.setActiveView(ActiveView::Stats);
            state.setPat(QStringLiteral("ghp_abcdefghijkl"));
        }
        // A second state on the same storage restores the board and repository, while the view,
        // labels and pat start fresh.
        SelectionState state(&storage);
        QCOMPARE(state.selectedProjectId(), QStringLiteral("P1"));
        QVERIFY(state.state().selectedRepo.has_value());
        QCOMPARE(state.activeView(), ActiveView::Board);
        QVERIFY(state.activeLabels().isEmpty());
        QVERIFY(!state.hasPat());
    }

    // Before any toggle, a board's collapsed lanes are the done lanes plus lanes whose legacy key
    // holds exactly "true", in lane order; "yes" does not count.
    void collapsedLanesInEffect()
    {
        MemoryLocalStorage storage;
        storage.set("ui:column:__no_status__:collapsed", "true");
        storage.set("ui:column:opt-1:collapsed", "yes");
        SelectionState state(&storage);
        const QStringList lanes{"__no_status__", "opt-1", "opt-2", "opt-done"};
        const QStringList done{"opt-done"};
        QCOMPARE(state.collapsedLanes("P1", lanes, done), (QStringList{"__no_status__", "opt-done"}));

        // The first toggle on a board stores the defaults on screen with it.
        state.setColumnCollapsed("P1", "opt-2", true, state.collapsedLanes("P1", lanes, done));
        QCOMPARE(state.state().collapsedColumns.value("P1"),
                 (QStringList{"__no_status__", "opt-done", "opt-2"}));
        // From then on the stored list wins, even over the done lanes.
        state.setColumnCollapsed("P1", "opt-done", false, state.collapsedLanes("P1", lanes, done));
        QCOMPARE(state.collapsedLanes("P1", lanes, done), (QStringList{"__no_status__", "opt-2"}));
        // Another board still starts from its defaults.
        QCOMPARE(state.collapsedLanes("P2", {"x", "y"}, {"y"}), QStringList{"y"});
    }

    // The copy in "ui-state.json".

    void tenChangesWriteTheFileOnce()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        MemoryLocalStorage storage;
        SelectionState state(&storage);
        auto timer = std::make_unique<ManualTimer>();
        ManualTimer *clock = timer.get();
        SelectionFileCopy copy(&state, &storage, StoreFile::open(facility, "ui-state.json"),
                               std::move(timer));

        // Changes before start() do not arm the countdown.
        state.toggleLabel("before start"); // the copy is not running yet
        QVERIFY(!clock->isActive());
        copy.start();
        // A second start() adds nothing: the count below stays at ten, one per change.
        copy.start(); // once per run
        for (int i = 0; i < 10; ++i)
            state.setSelectedProject(project(QStringLiteral("P%1").arg(i)));
        QCOMPARE(clock->starts(), 10); // every change restarts the countdown
        QCOMPARE(clock->delay(), std::chrono::milliseconds(1000));
        // Nothing is written until the countdown fires.
        QVERIFY(!QFile::exists(dir.filePath("ui-state.json")));

        // fire() returns true only when the countdown is active.
        QVERIFY(clock->fire());
        QCoro::waitFor(copy.whenWritten());
        // whenWritten() covers the copy's write; waitForWrites() also waits for the facility to
        // reach the disk.
        facility.waitForWrites();
        QFile file(dir.filePath("ui-state.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds a JSON object whose kKey member is the very text kept in local storage.
        const QString copied = QJsonDocument::fromJson(file.readAll()).object().value(kKey).toString();
        QCOMPARE(copied, storage.values().value(kKey));
        QCOMPARE(storedState(copied).value("selectedProject").toObject().value("id"), QJsonValue("P9"));
        // The write does not re-arm the countdown.
        QVERIFY(!clock->fire()); // one write only
    }

    void lostLocalStorageComesBackFromTheFile()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        MemoryLocalStorage storage;
        {
            SelectionState state(&storage);
            auto timer = std::make_unique<ManualTimer>();
            ManualTimer *clock = timer.get();
            SelectionFileCopy copy(&state, &storage, StoreFile::open(facility, "ui-state.json"),
                                   std::move(timer));
            copy.start();
            state.setSelectedProject(project("P1"));
            state.setDerivedRepo(repo("acme/api"));
            QVERIFY(clock->fire());
            QCoro::waitFor(copy.whenWritten());
        }
        // Simulates local storage lost between runs while the file remains.
        storage.clear();

        SelectionState state(&storage);
        QVERIFY(state.selectedProjectVariant().isNull());
        SelectionFileCopy copy(&state, &storage, StoreFile::open(facility, "ui-state.json"),
                               std::make_unique<ManualTimer>());
        QSignalSpy changed(&state, &SelectionState::selectedProjectChanged);
        // With nothing in local storage, the file's text is applied, selectedProjectChanged fires
        // once, and the text is put back into storage.
        QCoro::waitFor(copy.restoreFromFile());
        QCOMPARE(state.selectedProjectId(), QStringLiteral("P1"));
        QVERIFY(state.state().selectedRepo.has_value());
        QCOMPARE(changed.count(), 1);
        QVERIFY(storage.values().contains(kKey)); // put back into local storage
    }

    // The file says FROM_FILE and storage says FROM_STORAGE; when storage already holds a value,
    // restoreFromFile leaves it in place.
    void localStorageWinsOverTheFile()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        StoreFile file = StoreFile::open(facility, "ui-state.json");
        Selection other;
        other.selectedProject = project("FROM_FILE");
        QCoro::waitFor(file.writeText(kKey, selection::storedText(other)));

        MemoryLocalStorage storage;
        Selection mine;
        mine.selectedProject = project("FROM_STORAGE");
        storage.set(kKey, selection::storedText(mine));
        SelectionState state(&storage);
        SelectionFileCopy copy(&state, &storage, file, std::make_unique<ManualTimer>());
        QCoro::waitFor(copy.restoreFromFile());
        QCOMPARE(state.selectedProjectId(), QStringLiteral("FROM_STORAGE"));
    }

    // With storage failing on every call, the copy still restores from the file and later writes
    // the state's text to it.
    void fileCopyWorksWithoutLocalStorage()
    {
        QTemporaryDir dir;
        KeyValueStoreFacility facility(dir.path());
        StoreFile file = StoreFile::open(facility, "ui-state.json");
        Selection saved;
        saved.selectedProject = project("P1");
        QCoro::waitFor(file.writeText(kKey, selection::storedText(saved)));

        MemoryLocalStorage storage;
        storage.setFailing(true);
        SelectionState state(&storage);
        auto timer = std::make_unique<ManualTimer>();
        ManualTimer *clock = timer.get();
        SelectionFileCopy copy(&state, &storage, file, std::move(timer));
        QCoro::waitFor(copy.restoreFromFile());
        QCOMPARE(state.selectedProjectId(), QStringLiteral("P1"));

        copy.start();
        state.setSelectedProject(project("P2"));
        QVERIFY(clock->fire());
        QCoro::waitFor(copy.whenWritten());
        const auto copied = QCoro::waitFor(file.readText(kKey));
        QVERIFY(copied.has_value());
        QCOMPARE(storedState(*copied).value("selectedProject").toObject().value("id"), QJsonValue("P2"));
    }

    // Starting again while running restarts the single countdown, so it fires exactly once and is
    // inactive afterwards.
    void realTimerRunsOut()
    {
        QtTimer timer;
        int fired = 0;
        timer.onTimeout = [&] { ++fired; };
        timer.start(std::chrono::milliseconds(5));
        timer.start(std::chrono::milliseconds(5));
        QVERIFY(timer.isActive());
        QTRY_COMPARE(fired, 1);
        QVERIFY(!timer.isActive());
    }
};

QTEST_GUILESS_MAIN(TestSelection)
#include "test_selection.moc"
