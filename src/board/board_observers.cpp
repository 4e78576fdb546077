/*
 * Connects query observers on the shared cache to the open board and to the board's repository.
 * OpenBoardQueries feeds the loaded lanes into the cards' query, so each change of the lanes
 * reruns update before the change is reported. BoardRepoDeriver watches five observers and reruns
 * deriveBoardRepo on any of their changes; it registers the lanes and cards keys without loaders,
 * leaving their loading to OpenBoardQueries. loadableOf turns one observer's state into the
 * Loadable that the decision reads.
 */
#include "board/board_observers.h"

#include "board/query_kinds.h"

namespace quorvel {

namespace {

template <typename T> Loadable<T> loadableOf(const QueryObserver &observer)
{
    const QueryState st = observer.state();
    Loadable<T> out;
    // Data of another type than T is treated as no data.
    if (st.hasData() && st.data.canConvert<T>())
        out.data = st.data.value<T>();
    // Loading means a key is set, nothing is cached yet and a fetch runs; a refetch over cached
    // data does not count, and an observer with no key never loads.
    out.loading = !observer.hasKey() ? false : (!st.hasData() && st.isFetching());
    out.failed = st.status == QueryStatus::Error;
    return out;
}

} // namespace

OpenBoardQueries::OpenBoardQueries(QueryCache *cache, BoardQueries queries, QObject *parent)
    : QObject(parent), m_queries(std::move(queries)), m_columns(cache), m_items(cache)
{
    m_items.setRefetchInterval(kItemsIntervalMs);
    // The lanes must rerun update because the cards' loader and enabled flag depend on the Status
    // field id they carry.
    connect(&m_columns, &QueryObserver::changed, this, [this] {
        update();
        Q_EMIT changed();
    });
    // A change of the cards needs no update, since nothing else is derived from them.
    connect(&m_items, &QueryObserver::changed, this, &OpenBoardQueries::changed);
}

void OpenBoardQueries::setProject(const std::optional<QString> &projectId)
{
    if (projectId == m_projectId)
        return;
    m_projectId = projectId;
    update();
    Q_EMIT changed();
}

void OpenBoardQueries::update()
{
    // If setQuery reports a change at once, the lanes handler calls update again while it is still
    // running; this flag makes that inner call return.
    if (m_updating)
        return;
    m_updating = true;
    if (!m_projectId) {
        m_columns.reset();
        m_items.reset();
    } else {
        // The lanes are set first so the cards' spec below reads the lanes' current data and its
        // Status field id.
        const QuerySpec columns = m_queries.projectColumns(m_projectId);
        m_columns.setQuery(columns.key, columns.loader, columns.enabled);
        const QuerySpec items = m_queries.projectItems(m_projectId, m_columns.dataAs<ProjectColumns>());
        m_items.setQuery(items.key, items.loader, items.enabled);
    }
    m_updating = false;
}

bool OpenBoardQueries::hasNoStatusField() const
{
    const auto loaded = columns();
    // False while the lanes have not loaded.
    return loaded && (!loaded->statusField || loaded->statusField->options.isEmpty());
}

BoardRepoDeriver::BoardRepoDeriver(QueryCache *cache, BoardQueries queries, CurrentRepo currentRepo,
                                   SetDerivedRepo setDerivedRepo, QObject *parent)
    : QObject(parent), m_queries(std::move(queries)), m_currentRepo(std::move(currentRepo)),
      m_setDerivedRepo(std::move(setDerivedRepo)), m_boards(cache), m_repos(cache), m_repo(cache),
      m_columns(cache), m_items(cache)
{
    for (QueryObserver *observer : {&m_boards, &m_repos, &m_repo, &m_columns, &m_items})
        connect(observer, &QueryObserver::changed, this, &BoardRepoDeriver::recompute);
}

void BoardRepoDeriver::setSelectedProject(const std::optional<QString> &projectId)
{
    m_projectId = projectId;
    recompute();
}

BoardRepoInputs BoardRepoDeriver::inputs() const
{
    BoardRepoInputs in;
    in.selectedProjectId = m_projectId;
    in.boardList = loadableOf<BoardList>(m_boards);
    in.userRepos = loadableOf<QJsonArray>(m_repos);
    // Without a project the lanes and cards are left at their defaults, so the decision does not
    // read a previous board's data.
    if (m_projectId) {
        in.columns = loadableOf<ProjectColumns>(m_columns);
        in.cards = loadableOf<CardList>(m_items);
    }
    if (m_repo.hasKey())
        in.singleRepo = loadableOf<QJsonObject>(m_repo);
    return in;
}

void BoardRepoDeriver::recompute()
{
    // Observers report while they are being set up; one pass at a time, repeated when asked.
    if (m_running) {
        // A change during a pass only marks that another pass is due, so the outer loop repeats
        // with fresh inputs.
        m_again = true;
        return;
    }
    m_running = true;
    do {
        m_again = false;
        const QuerySpec boards = m_queries.boards();
        m_boards.setQuery(boards.key, boards.loader, boards.enabled);
        const QuerySpec repos = m_queries.repos();
        m_repos.setQuery(repos.key, repos.loader, repos.enabled);
        if (m_projectId) {
            const QuerySpec columns = m_queries.projectColumns(m_projectId);
            // Key only, with no loader and disabled, so this observer reads what the cache holds
            // without starting a fetch.
            m_columns.setQuery(columns.key, {}, false);
            const QuerySpec items = m_queries.projectItems(m_projectId, std::nullopt);
            m_items.setQuery(items.key, {}, false);
        } else {
            m_columns.reset();
            m_items.reset();
        }
        // When the decision asks for the home repository alone, its query is set and the decision
        // is made again so it sees that repository's state.
        m_decision = deriveBoardRepo(inputs());
        if (m_decision.fetchAlone) {
            const QuerySpec repo = m_queries.repo(m_decision.fetchAlone);
            m_repo.setQuery(repo.key, repo.loader, repo.enabled);
            m_decision = deriveBoardRepo(inputs());
        } else {
            m_repo.reset();
        }
    } while (m_again);
    m_running = false;

    // The setter is called only when the decision differs from the repository already selected,
    // and only after the loop ends.
    if (m_setDerivedRepo &&
        repoDecisionChangesSelection(m_decision, m_currentRepo ? m_currentRepo() : std::nullopt))
        m_setDerivedRepo(m_decision.repo);
}

} // namespace quorvel
