/*
 * Builds completion suggestions for the search field from the card filter's syntax.
 * filterVocabulary gathers the labels, logins, repositories and lane names once from the cards;
 * completeFilter finds the query part under the cursor with splitQuery and offers either filter
 * names or values for the named filter, prefix matches before substring matches. Each suggestion
 * carries the new part, the whole new query and where the cursor goes in it.
 */
#include "board/card_filter_completion.h"

#include "board/card_filter.h"

#include <QSet>
#include <algorithm>

namespace quorvel {

namespace {

// Duplicates are found without case and the first spelling seen is kept, so "Bug" then "bug"
// yields "Bug"; empty strings, such as a card's empty author, are dropped.
QStringList distinctSorted(const QStringList &values)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &value : values) {
        if (value.isEmpty())
            continue;
        const QString key = value.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(value);
    }
    std::sort(out.begin(), out.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

QString quotedIfNeeded(const QString &value)
{
    // Values with white space or commas are quoted so splitQuery and splitValues read them back as
    // one value: In progress becomes "In progress".
    const bool plain = std::none_of(value.cbegin(), value.cend(),
                                    [](QChar c) { return c.isSpace() || c == QLatin1Char(','); });
    return plain ? value : QLatin1Char('"') + value + QLatin1Char('"');
}

QStringList valuesFor(const QString &name, const FilterVocabulary &words)
{
    // The caller lower-cases `name`; an unknown filter name gives no values and so no suggestions.
    if (name == QLatin1String("label"))
        return words.labels;
    if (name == QLatin1String("assignee") || name == QLatin1String("author"))
        return QStringList{QStringLiteral("@me")} + words.logins;
    if (name == QLatin1String("repo"))
        return words.repos;
    if (name == QLatin1String("status"))
        return words.lanes;
    if (name == QLatin1String("is"))
        return {QStringLiteral("issue"), QStringLiteral("pr"),     QStringLiteral("draft"),
                QStringLiteral("open"),  QStringLiteral("closed"), QStringLiteral("merged")};
    if (name == QLatin1String("no"))
        return {QStringLiteral("assignee"), QStringLiteral("label"), QStringLiteral("status")};
    if (name == QLatin1String("updated") || name == QLatin1String("created"))
        return {QStringLiteral(">@today-7d"), QStringLiteral(">@today-30d"), QStringLiteral("<@today-30d"),
                QStringLiteral("@today")};
    return {};
}

// Candidates that start with `typed` first, then those that merely contain it.
QStringList ranked(const QStringList &candidates, const QString &typed)
{
    QStringList starts;
    QStringList contains;
    for (const QString &candidate : candidates) {
        // An empty `typed` is a prefix of every candidate, so all of them come back in their given
        // order.
        if (candidate.startsWith(typed, Qt::CaseInsensitive))
            starts.append(candidate);
        else if (!typed.isEmpty() && candidate.contains(typed, Qt::CaseInsensitive))
            contains.append(candidate);
    }
    return starts + contains;
}

} // namespace

FilterVocabulary filterVocabulary(const CardList &cards, const QStringList &laneNames)
{
    QStringList labels;
    QStringList logins;
    QStringList repos;
    for (const Card &card : cards) {
        for (const Label &label : card.labels)
            labels.append(label.name);
        for (const User &user : card.assignees)
            logins.append(user.login);
        // Authors join the assignee logins, since assignee: and author: both draw on this one
        // list.
        logins.append(card.author);
        if (card.sourceRepoFullName)
            repos.append(*card.sourceRepoFullName);
    }
    return {distinctSorted(labels), distinctSorted(logins), distinctSorted(repos), distinctSorted(laneNames)};
}

QList<FilterSuggestion> completeFilter(const QString &text, qsizetype cursor, const FilterVocabulary &words,
                                       int limit)
{
    const QueryParts split = splitQuery(text);
    qsizetype index = -1;
    for (qsizetype i = 0; i < split.parts.size(); ++i) {
        const qsizetype start = split.starts[i];
        // The cursor must be past the part's first character and no further than its end; at a
        // part's very start or in white space between parts nothing is offered.
        if (cursor > start && cursor <= start + split.parts[i].size())
            index = i;
    }
    if (index < 0)
        return {};
    const qsizetype start = split.starts[index];
    const qsizetype end = start + split.parts[index].size();
    // Only the text before the cursor is matched, but the whole part up to `end` is replaced.
    QString typed = text.mid(start, cursor - start);
    QString sign;
    // The minus of a negated part is set aside and put back on every suggestion.
    if (typed.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        typed.remove(0, 1);
    }

    QStringList texts;
    const qsizetype colon = typed.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        if (typed.isEmpty())
            return {};
        // ranked also returns names that merely contain `typed`; this check keeps only those that
        // start with it.
        for (const QString &name : ranked(filterNames(), typed))
            if (name.startsWith(typed, Qt::CaseInsensitive))
                texts.append(sign + name);
    } else {
        const QString name = typed.left(colon).toLower();
        const QString values = typed.mid(colon + 1);
        const qsizetype comma = values.lastIndexOf(QLatin1Char(','));
        // For "label:bug,fe", before is "bug," and current is "fe", so "feature" is offered as
        // "label:bug,feature"; the filter name keeps its typed case.
        const QString before = values.left(comma + 1); // the values already chosen, commas kept
        QString current = values.mid(comma + 1);
        current.remove(QLatin1Char('"'));
        for (const QString &value : ranked(valuesFor(name, words), current))
            texts.append(sign + typed.left(colon + 1) + before + quotedIfNeeded(value));
    }

    QList<FilterSuggestion> out;
    const QString typedPart = text.mid(start, cursor - start);
    for (const QString &part : std::as_const(texts)) {
        // The limit caps the suggestions; a limit of zero or less returns none.
        if (out.size() >= limit)
            break;
        // A suggestion equal to the typed part, with the cursor at the part's end, would change
        // nothing and is skipped.
        if (part.compare(typedPart, Qt::CaseInsensitive) == 0 && cursor == end)
            continue;
        // A filter name waits for its value; a value ends the part.
        const bool ends = !part.endsWith(QLatin1Char(':'));
        QString rest = text.mid(end);
        QString query = text.left(start) + part;
        qsizetype at = query.size();
        // After a value a space follows and the cursor lands after it: "lab" becomes "label:" with
        // the cursor at 6, while "label:bu" becomes "label:bug " with the cursor at 10. A space
        // already leading the rest is reused, not doubled.
        if (ends) {
            if (!rest.startsWith(QLatin1Char(' ')))
                rest.prepend(QLatin1Char(' '));
            at += 1;
        }
        query += rest;
        out.append({part, query, at});
    }
    return out;
}

} // namespace quorvel
