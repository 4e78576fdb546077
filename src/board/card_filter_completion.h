#pragma once

#include "model/board_types.h"

#include <QList>
#include <QString>
#include <QStringList>

// Completion for the board search: filter names, and the values the board's own cards use
// (labels, people, repositories, lanes), for the part of the query under the cursor.
namespace quorvel {

// The values a board's cards offer, each list distinct (without case) and sorted.
struct FilterVocabulary {
    QStringList labels;
    QStringList logins; // assignees and authors
    QStringList repos;
    QStringList lanes;
};
[[nodiscard]] FilterVocabulary filterVocabulary(const CardList &cards, const QStringList &laneNames);

struct FilterSuggestion {
    QString text;       // the part as it reads once taken: `label:"needs review"`
    QString query;      // the whole query with it taken
    qsizetype cursor{}; // where the cursor goes in `query`
    bool operator==(const FilterSuggestion &) const = default;
};

// What may complete the part of `text` that ends at `cursor`, best first, at most `limit`.
// Nothing for an empty part, and nothing that would only repeat what is typed.
[[nodiscard]] QList<FilterSuggestion> completeFilter(const QString &text, qsizetype cursor,
                                                     const FilterVocabulary &words, int limit = 8);

} // namespace quorvel
