#pragma once

#include "model/board_types.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>
#include <optional>

// The pure rules of the board: GitHub's answers mapped to records, and the filters that decide
// which cards each lane shows. No event loop, no I/O; malformed answers are mapped or skipped,
// never trusted.
namespace quorvel {

// The board list from the project nodes of every page and the viewer's login of the last page.
// Null and closed projects are left out.
[[nodiscard]] BoardList buildBoardList(const QString &viewerLogin, const QJsonArray &projectNodes);
// Appends the open boards among `projectNodes`, all belonging to `owner`.
void appendOpenBoards(BoardList &list, const QJsonArray &projectNodes, const QString &owner,
                      bool ownerIsOrganization);
// One project node of the board list's documents as a board of `owner`.
[[nodiscard]] Board boardFromNode(const QJsonValue &node, const QString &owner, bool ownerIsOrganization);

// The repository a board belongs to: a linked one that its items use, else the one its items
// use most, else the first linked one. Null without linked repositories and without samples.
[[nodiscard]] std::optional<QString> chooseHomeRepo(const QList<QString> &linked,
                                                    const QList<QString> &samples);

// "name" for the viewer's own repositories, the full "owner/name" for the others.
[[nodiscard]] QString shortRepoName(const QString &fullName, const QString &viewerLogin);

// One item node of GetProjectItems as a card; the status comes from the field `statusFieldId`.
[[nodiscard]] Card projectItemToCard(const QJsonValue &item, const QString &statusFieldId);
// Every item of a project, in GitHub's order. Entries that are not objects are skipped.
[[nodiscard]] CardList projectItemsToCards(const QJsonArray &items, const QString &statusFieldId);

struct RepoCount {
    QString repo;
    int count = 0;
    bool operator==(const RepoCount &) const = default;
};

struct HomeRepoFilterResult {
    CardList visible;
    int hiddenCount = 0;
    QList<RepoCount> hiddenByRepo; // most hidden cards first, then by name
};

// The rule behind "show all repositories": with a home repository and show-all off, only cards
// of the home repository, drafts and cards without a repository stay visible.
[[nodiscard]] HomeRepoFilterResult filterByHomeRepo(const CardList &cards, const std::optional<QString> &home,
                                                    bool showAll);

// A card passes the label filter when it carries every active label (exact, case-sensitive names).
[[nodiscard]] bool passesLabelFilter(const Card &card, const QStringList &activeLabels);
[[nodiscard]] CardList filterByLabels(const CardList &cards, const QStringList &activeLabels);

// The search text split into lower-cased terms; parse once per keystroke, match many cards.
struct SearchTerms {
    QStringList terms;
    [[nodiscard]] bool isEmpty() const { return terms.isEmpty(); }
};
[[nodiscard]] SearchTerms parseSearch(const QString &text);
[[nodiscard]] bool matchesSearch(const Card &card, const SearchTerms &search);
[[nodiscard]] bool matchesSearch(const Card &card, const QString &text);

// The one place a card changes lanes: a drag's preview, an edit shown before GitHub has it, a
// queued move laid over the board and a replayed move all go through here.
void moveCardToLane(Card &card, const std::optional<QString> &optionId, const std::optional<QString> &optionName);
// One lower-cased word of the search: "#12" (number prefix), else part of the title, the
// repository or a label name, or a number's prefix.
[[nodiscard]] bool matchesSearchTerm(const Card &card, const QString &term);

// Distinct repositories of the cards, compared without case; cards without one are not counted.
[[nodiscard]] int countRepos(const CardList &cards);

// A lane whose name speaks of done, closed or complete work.
[[nodiscard]] bool isDoneColumn(const QString &name);

struct RecentSplit {
    CardList recent;
    CardList older;
};
inline constexpr int kRecentDays = 14;
// Cards changed within `days` before `nowMs` (and cards without a readable time) are recent.
[[nodiscard]] RecentSplit splitRecent(const CardList &cards, int days, qint64 nowMs);

// Milliseconds since the epoch of an ISO 8601 time ("2024-05-01T10:00:00Z"), or nullopt.
[[nodiscard]] std::optional<qint64> parseIsoTime(const QString &text);

// Whether the card sits in one of the Status field's lanes (else it goes to "No status").
[[nodiscard]] bool hasUsableStatus(const Card &card, const ProjectField &statusField);

// The lanes in display order: "No status" first when a filtered card (or the dragged one) needs
// it, then one per option. No Status field, or one without options, gives no lanes.
[[nodiscard]] QList<Column> buildColumns(const std::optional<ProjectField> &statusField,
                                         const CardList &filtered, const Card *dragged = nullptr);

// Everything the board view needs to draw a board, worked out from the cached cards.
struct BoardViewInput {
    CardList cards; // the cached cards with pending changes laid over them
    std::optional<ProjectField> statusField;
    std::optional<QString> homeRepo;
    bool showAllRepos = false;
    QStringList activeLabels;
    QString searchText;  // plain words and GitHub's filter syntax (board/card_filter.h)
    QString viewerLogin; // who "@me" is in the search
    const Card *dragged = nullptr;
    qint64 nowMs = 0;
};

struct Lane {
    Column column;
    bool done = false;
    CardList cards;      // what the lane shows
    CardList olderCards; // done lanes without a search: cards older than 14 days, shown on request
};

struct BoardView {
    QList<Lane> lanes;
    HomeRepoFilterResult repoFilter; // `visible` is left empty; counts of the hidden cards only
    int repoCount = 0;               // distinct repositories among the filtered cards
};

// The card pipeline run on every keystroke of the search field: home repository filter, label
// filter, lanes, search, and the recent split of done lanes.
[[nodiscard]] BoardView buildBoardView(const BoardViewInput &input);

} // namespace quorvel
