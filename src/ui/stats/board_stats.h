#pragma once

#include "board/board_rules.h"
#include "model/board_types.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// The figures of a board's stats view, worked out from the cards as GitHub has them.
namespace quorvel {

// A part of a donut chart: a Status option or a priority with its number of cards.
struct StatsSlice {
    QString name;
    int count = 0;
    QColor color;
    bool operator==(const StatsSlice &) const = default;
};

// A label name with how often it is used and the colour of its first use.
struct LabelUse {
    QString name;
    QString color; // six hex digits, as GitHub gives them
    int count = 0;
    bool operator==(const LabelUse &) const = default;
};

enum class Priority { Critical, High, Medium, Low, Unset };

struct PriorityCounts {
    int critical = 0;
    int high = 0;
    int medium = 0;
    int low = 0;
    int unset = 0;
    bool operator==(const PriorityCounts &) const = default;
};

struct BoardStats {
    HomeRepoFilterResult repoFilter; // the counted cards are its `visible` ones
    int total = 0;
    int openIssues = 0;
    std::optional<FieldOption> doneOption;
    int doneCount = 0;
    int donePercent = 0;
    QList<StatsSlice> statusSlices;
    PriorityCounts priorities;
    QList<StatsSlice> prioritySlices;
    QList<LabelUse> topLabels;
    int issues = 0;
    int pullRequests = 0;
    int drafts = 0;
    CardList criticalCards;
    CardList blockedCards;
};

inline constexpr int kTopLabelCount = 10;
inline constexpr auto kNoStatusSliceColor = "#6b7280";

// The priority a card's labels give it: the first label that names one decides.
[[nodiscard]] Priority cardPriority(const Card &card);

// The first option, in the field's order, whose name speaks of finished work.
[[nodiscard]] std::optional<FieldOption> findDoneOption(const ProjectField &statusField);

// `part` of `total` in whole percent, halves rounded up; 0 of nothing is 0.
[[nodiscard]] int wholePercent(int part, int total);

// Whether any label marks the card as critical or urgent, or as blocked.
[[nodiscard]] bool isCriticalCard(const Card &card);
[[nodiscard]] bool isBlockedCard(const Card &card);

// Every figure of the stats view. Nothing is worked out while the cards or the Status field are
// missing. Only the cards the home repository filter keeps are counted.
[[nodiscard]] std::optional<BoardStats> boardStats(const std::optional<CardList> &cards,
                                                   const std::optional<ProjectField> &statusField,
                                                   const std::optional<QString> &homeRepo, bool showAllRepos);

} // namespace quorvel
