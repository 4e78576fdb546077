#pragma once

#include "board/query_cache.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <optional>

// The eight query keys of the board data, their loaders over GitHub and their "runs only when"
// conditions, ready for a QueryObserver: observer.setQuery(query.key, query.loader, query.enabled).
namespace quorvel {

class GitHubTransport;
struct ProjectFieldsAnswer;

namespace query_keys {
[[nodiscard]] QueryKey boards();
[[nodiscard]] QueryKey repos();
// The home repository fetched alone; the full name is lower-cased in the key.
[[nodiscard]] QueryKey repo(const QString &fullName);
[[nodiscard]] QueryKey projectColumns(const QString &projectId);
[[nodiscard]] QueryKey projectItems(const QString &projectId);
[[nodiscard]] QueryKey repoLabels(const QString &owner, const QString &name);
[[nodiscard]] QueryKey labels(const QString &owner, const QString &name);
// A null number is kept in the key (the query is then disabled).
[[nodiscard]] QueryKey issueComments(const QString &fullName, std::optional<int> number);
} // namespace query_keys

// The lanes of a project as GitHub's fields answer gives them.
[[nodiscard]] ProjectColumns projectColumnsFromAnswer(const ProjectFieldsAnswer &answer);

// The lanes of a project as GitHub has them now.
QCoro::Task<ProjectColumns> fetchColumnsOfProject(GitHubTransport *transport, QString projectId, QString token);

// Every item of a project as cards, in GitHub's order; the status comes from `statusFieldId`.
QCoro::Task<CardList> fetchCardsOfProject(GitHubTransport *transport, QString projectId, QString token,
                                          QString statusFieldId);

struct QuerySpec {
    QueryKey key;
    QueryLoader loader;
    bool enabled = false;
};

// Query specs over one transport; the token is read when a loader runs, so a loader never sends
// a token that is no longer current.
class BoardQueries {
public:
    BoardQueries(GitHubTransport *transport, std::function<QString()> token);
    // The boards a token opened by their address, kept in the board list beside GitHub's.
    void setRememberedBoards(std::function<QList<Board>(QString token)> remembered)
    {
        m_remembered = std::move(remembered);
    }

    [[nodiscard]] QuerySpec boards() const;
    [[nodiscard]] QuerySpec repos() const;
    // `fetchAlone`: the home repository when the user's repositories are loaded without it
    // (BoardRepoDecision::fetchAlone); disabled otherwise.
    [[nodiscard]] QuerySpec repo(const std::optional<QString> &fetchAlone) const;
    [[nodiscard]] QuerySpec projectColumns(const std::optional<QString> &projectId) const;
    // Waits for the lanes: enabled only once `columns` has loaded with a Status field.
    [[nodiscard]] QuerySpec projectItems(const std::optional<QString> &projectId,
                                         const std::optional<ProjectColumns> &columns) const;
    [[nodiscard]] QuerySpec repoLabels(const QString &owner, const QString &name) const;
    [[nodiscard]] QuerySpec labels(const QString &owner, const QString &name) const;
    [[nodiscard]] QuerySpec issueComments(const QString &fullName, std::optional<int> number) const;

private:
    [[nodiscard]] bool hasToken() const;

    GitHubTransport *m_transport;
    std::function<QString()> m_token;
    std::function<QList<Board>(QString token)> m_remembered;
};

} // namespace quorvel
