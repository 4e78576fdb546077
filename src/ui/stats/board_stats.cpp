/*
 * Works out the stats view's figures from a board's cards. boardStats first filters the cards by
 * home repository. In one pass over the kept cards it counts item types, open issues, done cards,
 * priorities, and critical and blocked cards. From the same cards it then derives the status and
 * priority chart slices, the top labels and the done percent. Priority, criticality and blocking
 * come only from label names, matched case-insensitively by substring or whole word. Done status
 * comes from the first Status option whose name matches.
 */
#include "board_stats.h"

#include "ui/common/visual_rules.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace quorvel {
namespace {

// True as soon as any needle occurs anywhere in the name, ignoring case; an empty list gives
// false.
bool nameContainsAny(const QString &name, std::initializer_list<QLatin1String> needles)
{
    for (const QLatin1String needle : needles) {
        if (name.contains(needle, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// "high" must stand as a word so that "highlight" says nothing about priority.
const QRegularExpression &wordPattern(Priority priority)
{
    // Function-local statics, so each pattern is compiled once on first use and then reused for
    // every label.
    static const QRegularExpression high(QStringLiteral("\\bhigh\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression medium(QStringLiteral("\\bmedium\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression low(QStringLiteral("\\blow\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    switch (priority) {
    case Priority::High:
        return high;
    case Priority::Medium:
        return medium;
    // Also covers Critical and Unset, which labelPriority never asks for.
    default:
        return low;
    }
}

// Checks run from Critical down to Low and the first hit wins, so "p1 critical" gives Critical.
// "prio: medium" fails the Critical and High tests and matches the medium word, giving Medium.
std::optional<Priority> labelPriority(const QString &name)
{
    if (nameContainsAny(name, {QLatin1String("critical"), QLatin1String("p0"), QLatin1String("urgent"),
                               QLatin1String("blocker")})) {
        return Priority::Critical;
    }
    if (wordPattern(Priority::High).match(name).hasMatch() || nameContainsAny(name, {QLatin1String("p1")})) {
        return Priority::High;
    }
    if (wordPattern(Priority::Medium).match(name).hasMatch() ||
        nameContainsAny(name, {QLatin1String("p2")})) {
        return Priority::Medium;
    }
    if (wordPattern(Priority::Low).match(name).hasMatch() ||
        nameContainsAny(name, {QLatin1String("p3"), QLatin1String("minor")})) {
        return Priority::Low;
    }
    return std::nullopt;
}

QList<StatsSlice> statusSlices(const CardList &cards, const ProjectField &statusField)
{
    QHash<QString, int> perOption;
    int withoutStatus = 0;
    for (const Card &card : cards) {
        if (card.statusOptionId) {
            ++perOption[*card.statusOptionId];
        } else {
            ++withoutStatus;
        }
    }
    QList<StatsSlice> slices;
    for (const FieldOption &option : statusField.options) {
        // QHash::value yields 0 for an option no card uses.
        const int count = perOption.value(option.id);
        if (count > 0) {
            slices.append({option.name, count, optionColor(option.color)});
        }
    }
    if (withoutStatus > 0) {
        slices.append({QCoreApplication::translate("BoardStats", "No status"), withoutStatus,
                       QColor(QLatin1String(kNoStatusSliceColor))});
    }
    return slices;
}

// Fixed order from Critical to Unset with empty groups dropped. Each counted card adds to exactly
// one group, so the counts sum to the number of counted cards.
QList<StatsSlice> prioritySlices(const PriorityCounts &counts)
{
    const QList<StatsSlice> all = {
        {QCoreApplication::translate("BoardStats", "Critical"), counts.critical, QColor(0xef4444)},
        {QCoreApplication::translate("BoardStats", "High"), counts.high, QColor(0xf97316)},
        {QCoreApplication::translate("BoardStats", "Medium"), counts.medium, QColor(0xeab308)},
        {QCoreApplication::translate("BoardStats", "Low"), counts.low, QColor(0x3b82f6)},
        {QCoreApplication::translate("BoardStats", "Unset"), counts.unset, QColor(0x9ca3af)},
    };
    QList<StatsSlice> slices;
    for (const StatsSlice &slice : all) {
        if (slice.count > 0) {
            slices.append(slice);
        }
    }
    return slices;
}

// The hash maps a label name to its index in uses, so repeated names only bump a count and keep
// the first use's colour. Cards labelled [a, b] and [b] give b 2, then a 1.
QList<LabelUse> topLabels(const CardList &cards)
{
    QList<LabelUse> uses; // in order of first use
    QHash<QString, qsizetype> indexByName;
    for (const Card &card : cards) {
        for (const Label &label : card.labels) {
            const auto it = indexByName.constFind(label.name);
            if (it != indexByName.constEnd()) {
                ++uses[*it].count;
            } else {
                indexByName.insert(label.name, uses.size());
                uses.append({label.name, label.color, 1});
            }
        }
    }
    // Stable, so labels used equally often keep the order in which they first appear.
    std::stable_sort(uses.begin(), uses.end(),
                     [](const LabelUse &a, const LabelUse &b) { return a.count > b.count; });
    // At most kTopLabelCount labels are kept; the cut falls after the sort, so the most used
    // survive.
    if (uses.size() > kTopLabelCount) {
        uses.resize(kTopLabelCount);
    }
    return uses;
}

// Each Priority value has its own counter, so every card is counted exactly once.
void countPriority(PriorityCounts &counts, Priority priority)
{
    switch (priority) {
    case Priority::Critical:
        ++counts.critical;
        break;
    case Priority::High:
        ++counts.high;
        break;
    case Priority::Medium:
        ++counts.medium;
        break;
    case Priority::Low:
        ++counts.low;
        break;
    case Priority::Unset:
        ++counts.unset;
        break;
    }
}

} // namespace

// Label order decides, not severity: labels ["low", "critical"] give Low, because the first label
// that names a priority returns.
Priority cardPriority(const Card &card)
{
    for (const Label &label : card.labels) {
        if (const auto priority = labelPriority(label.name)) {
            return *priority;
        }
    }
    return Priority::Unset;
}

// Options are tried in the field's order and the first matching name is returned; with no match,
// no done count is taken.
std::optional<FieldOption> findDoneOption(const ProjectField &statusField)
{
    for (const FieldOption &option : statusField.options) {
        if (nameContainsAny(option.name, {QLatin1String("done"), QLatin1String("complete"),
                                          QLatin1String("closed"), QLatin1String("finish")})) {
            return option;
        }
    }
    return std::nullopt;
}

// Returns 0 when total is zero or negative, which avoids dividing by zero. For 1 of 3: (200 + 3) /
// 6 = 33. For 1 of 8: (200 + 8) / 16 = 13, so 12.5 rounds up.
int wholePercent(int part, int total)
{
    if (total <= 0) {
        return 0;
    }
    // floor(part / total * 100 + 0.5) in whole numbers, free of floating-point ties.
    return int((qint64(part) * 200 + total) / (qint64(total) * 2));
}

// Looks at every label, unlike cardPriority. A card labelled ["high", "urgent"] has priority High
// yet still counts as critical.
bool isCriticalCard(const Card &card)
{
    return std::any_of(card.labels.cbegin(), card.labels.cend(), [](const Label &label) {
        return nameContainsAny(label.name, {QLatin1String("critical"), QLatin1String("urgent"),
                                            QLatin1String("p0"), QLatin1String("blocker")});
    });
}

bool isBlockedCard(const Card &card)
{
    return std::any_of(card.labels.cbegin(), card.labels.cend(), [](const Label &label) {
        return label.name.contains(QLatin1String("blocked"), Qt::CaseInsensitive);
    });
}

// Either input missing gives nullopt, which the view model shows as its empty state.
std::optional<BoardStats> boardStats(const std::optional<CardList> &cards,
                                     const std::optional<ProjectField> &statusField,
                                     const std::optional<QString> &homeRepo, bool showAllRepos)
{
    if (!cards || !statusField) {
        return std::nullopt;
    }
    BoardStats stats;
    stats.repoFilter = filterByHomeRepo(*cards, homeRepo, showAllRepos);
    // A reference into stats itself; it stays valid because stats is not moved until the return.
    const CardList &counted = stats.repoFilter.visible;

    stats.total = int(counted.size());
    stats.doneOption = findDoneOption(*statusField);
    for (const Card &card : counted) {
        if (card.type == QLatin1String("ISSUE")) {
            ++stats.issues;
            if (card.state == QLatin1String("OPEN")) {
                ++stats.openIssues;
            }
        } else if (card.type == QLatin1String("PULL_REQUEST")) {
            ++stats.pullRequests;
        } else if (card.type == QLatin1String("DRAFT_ISSUE")) {
            ++stats.drafts;
        }
        // Comparing an optional to a value is false when the optional is empty, so cards without a
        // status are never counted as done.
        if (stats.doneOption && card.statusOptionId == stats.doneOption->id) {
            ++stats.doneCount;
        }
        countPriority(stats.priorities, cardPriority(card));
        if (isCriticalCard(card)) {
            stats.criticalCards.append(card);
        }
        if (isBlockedCard(card)) {
            stats.blockedCards.append(card);
        }
    }
    // The percent is of the cards the repository filter kept, not of every card on the board.
    stats.donePercent = wholePercent(stats.doneCount, stats.total);
    stats.statusSlices = statusSlices(counted, *statusField);
    stats.prioritySlices = prioritySlices(stats.priorities);
    stats.topLabels = topLabels(counted);
    return stats;
}

} // namespace quorvel
