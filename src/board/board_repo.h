#pragma once

#include "model/board_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

// Which repository record belongs to the selected board (`selectedRepo`): the pure decision.
// BoardRepoDeriver (board_repo_deriver.h) feeds it from the query cache and applies it.
namespace quorvel {

// A query's data as the decision sees it.
template <typename T> struct Loadable {
    std::optional<T> data; // the data, once loaded (a failed refetch keeps the old data)
    bool loading = false;  // no data yet and a fetch is on its way
    bool failed = false;   // the last fetch failed
};

struct BoardRepoInputs {
    std::optional<QString> selectedProjectId;
    Loadable<BoardList> boardList;
    Loadable<ProjectColumns> columns; // the selected board's lanes
    Loadable<CardList> cards;         // the selected board's cards
    Loadable<QJsonArray> userRepos;   // "repos": the user's repositories (REST records)
    Loadable<QJsonObject> singleRepo; // "repo" of the home repository, when it had to be fetched alone
};

struct BoardRepoDecision {
    bool decided = false;              // false: leave the selection as it is
    std::optional<QJsonObject> repo;   // the decided record; nullopt is "no repository"
    std::optional<QString> fetchAlone; // the home repository must be fetched alone ("repo" query)
    bool operator==(const BoardRepoDecision &) const = default;
};

// The home repository's full name, or nullopt inside when there is none; an outer nullopt is
// "no decision yet".
[[nodiscard]] std::optional<std::optional<QString>> boardHomeRepo(const BoardRepoInputs &inputs);

// The whole decision: the home repository looked up among the user's repositories, or fetched
// alone when the list is loaded without it.
[[nodiscard]] BoardRepoDecision deriveBoardRepo(const BoardRepoInputs &inputs);

// True when `decision` must be handed to setDerivedRepo: decided, and its `id` differs from the
// current record's (a missing record counts as no id).
[[nodiscard]] bool repoDecisionChangesSelection(const BoardRepoDecision &decision,
                                                const std::optional<QJsonObject> &current);

} // namespace quorvel
