#pragma once

#include <QString>
#include <optional>

class QUrl;

namespace quorvel {

// What a GitHub address names that the program can open: a board (an organisation's or a user's
// project, with the card its `?pane=issue&itemId=` names), or an issue or pull request, which is
// opened as a card of the board already open.
struct GitHubAddress {
    enum class Kind { Board, Issue };
    Kind kind = Kind::Board;
    QString owner; // the organisation or user, as written in the address
    bool ownerIsOrg = false;
    int number = 0; // the board's or the issue's number
    QString repo;   // issues only
    QString itemId; // boards only: the card to select, empty when none
    bool operator==(const GitHubAddress &) const = default;
};

// Reads https://github.com/orgs/<org>/projects/<n>, https://github.com/users/<user>/projects/<n>
// (with an optional /views/<v> and ?pane=issue&itemId=<id>) and
// https://github.com/<owner>/<repo>/issues/<n> or /pull/<n>. Anything else gives nothing.
[[nodiscard]] std::optional<GitHubAddress> parseGitHubAddress(const QUrl &url);
[[nodiscard]] std::optional<GitHubAddress> parseGitHubAddress(const QString &text);

// Whether a board's own address (GitHub's `url` of the project) is the board an address names.
[[nodiscard]] bool boardUrlMatches(const QString &boardUrl, const GitHubAddress &address);

// Whether a card's GitHub address is the issue or pull request an address names.
[[nodiscard]] bool cardUrlMatches(const QString &cardUrl, const GitHubAddress &address);

// The number GitHub writes in a card's `itemId=` for a project item, read from the item's node id
// ("PVTI_" followed by a packed list of numbers, the last one the item's); nothing for an id of
// another form.
[[nodiscard]] std::optional<qint64> projectItemNumber(const QString &nodeId);

// Whether the card with this node id is the one an address's `itemId` names (its number or its
// node id).
[[nodiscard]] bool itemMatches(const QString &nodeId, const GitHubAddress &address);

} // namespace quorvel
