#pragma once

#include "board/board_queries.h"
#include "board/board_repo.h"
#include "board/query_cache.h"

#include <QJsonObject>
#include <QObject>
#include <functional>
#include <optional>

// What the board and stats views hold to read a board, and the scheduling of deriveBoardRepo.
namespace quorvel {

// The open board's lanes and cards. The cards wait for the lanes (their loader needs the Status
// field's id), so a board without a Status field never loads its cards; cached cards show at once
// all the same. The cards refetch every 300000 ms while automatic refresh is allowed.
class OpenBoardQueries : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kItemsIntervalMs = 300000;

    OpenBoardQueries(QueryCache *cache, BoardQueries queries, QObject *parent = nullptr);

    // The selected project; nullopt uses nothing.
    void setProject(const std::optional<QString> &projectId);
    // Works the queries out again (after a change of token).
    void update();

    [[nodiscard]] const std::optional<QString> &projectId() const { return m_projectId; }
    [[nodiscard]] std::optional<ProjectColumns> columns() const { return m_columns.dataAs<ProjectColumns>(); }
    [[nodiscard]] std::optional<CardList> cards() const { return m_items.dataAs<CardList>(); }
    [[nodiscard]] QueryState columnsState() const { return m_columns.state(); }
    [[nodiscard]] QueryState itemsState() const { return m_items.state(); }
    // The lanes have loaded and the project has no Status field (or one without options).
    [[nodiscard]] bool hasNoStatusField() const;
    [[nodiscard]] QueryObserver *columnsObserver() { return &m_columns; }
    [[nodiscard]] QueryObserver *itemsObserver() { return &m_items; }

Q_SIGNALS:
    void changed();

private:
    BoardQueries m_queries;
    QueryObserver m_columns;
    QueryObserver m_items;
    std::optional<QString> m_projectId;
    bool m_updating = false;
};

// Keeps the selected board's repository (`selectedRepo`) in step with the board: runs the
// deriveBoardRepo decision whenever the board list, the user's repositories, the board's lanes or
// cards change, fetches the home repository alone when needed, and hands a changed decision to
// `setDerivedRepo`.
class BoardRepoDeriver : public QObject {
    Q_OBJECT
public:
    using CurrentRepo = std::function<std::optional<QJsonObject>()>;
    using SetDerivedRepo = std::function<void(const std::optional<QJsonObject> &repo)>;

    BoardRepoDeriver(QueryCache *cache, BoardQueries queries, CurrentRepo currentRepo,
                     SetDerivedRepo setDerivedRepo, QObject *parent = nullptr);

    void setSelectedProject(const std::optional<QString> &projectId);
    // Works the queries and the decision out again (after a change of token).
    void recompute();
    [[nodiscard]] const BoardRepoDecision &lastDecision() const { return m_decision; }

private:
    [[nodiscard]] BoardRepoInputs inputs() const;

    BoardQueries m_queries;
    CurrentRepo m_currentRepo;
    SetDerivedRepo m_setDerivedRepo;
    QueryObserver m_boards;
    QueryObserver m_repos;
    QueryObserver m_repo;
    QueryObserver m_columns; // read only: the board view loads them
    QueryObserver m_items;   // read only
    std::optional<QString> m_projectId;
    BoardRepoDecision m_decision;
    bool m_running = false;
    bool m_again = false;
};

} // namespace quorvel
