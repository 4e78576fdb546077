#pragma once

#include "model/board_types.h"

#include <QList>
#include <QString>
#include <QStringList>

// The board search read as GitHub's project filter language: `label:bug`, `-assignee:@me`,
// `status:"In progress"`, `updated:>@today-7d` and plain words, so a query copied from GitHub
// filters the same cards here, offline too. Pure functions over plain values: parse once per
// keystroke, match many cards.
namespace quorvel {

// What a query is read against: who "@me" is and which day "@today" is.
struct FilterContext {
    QString viewerLogin;
    qint64 nowMs = 0;
};

struct FilterClause {
    enum class Field { Text, Label, Assignee, Author, No, Is, Repo, Status, Updated, Created };
    enum class Is { Issue, PullRequest, Draft, Open, Closed, Merged };
    Field field = Field::Text;
    bool negated = false;
    // Lower-cased; the clause holds when any of them does. Text: the one word or phrase; No: the
    // field names ("assignee", "label", ...); Is: unused (see `kinds`).
    QStringList values;
    QList<Is> kinds;
    // Updated and Created: the half-open range [fromMs, toMs) of times that pass.
    qint64 fromMs = 0;
    qint64 toMs = 0;
    bool operator==(const FilterClause &) const = default;
};

struct CardFilter {
    QList<FilterClause> clauses; // all of them must hold
    QStringList notUnderstood;   // the parts of the query that were left out, as typed
    [[nodiscard]] bool isEmpty() const { return clauses.isEmpty() && notUnderstood.isEmpty(); }
};

// Reads a query. Parts that cannot be read (an unknown filter, a bad date, "@me" without a known
// viewer) are listed in `notUnderstood` and take no part in the filtering.
[[nodiscard]] CardFilter parseCardFilter(const QString &text, const FilterContext &context);

// Whether the card passes every clause; an empty filter passes everything.
[[nodiscard]] bool matchesCardFilter(const Card &card, const CardFilter &filter);

// The query split into parts at white space outside double quotes, quotes kept; each part's start
// in `text` is in `starts`. Completion uses it to find the part under the cursor.
struct QueryParts {
    QStringList parts;
    QList<qsizetype> starts;
};
[[nodiscard]] QueryParts splitQuery(const QString &text);

// The filter names a query may use, in the order completion offers them.
[[nodiscard]] QStringList filterNames();

} // namespace quorvel
