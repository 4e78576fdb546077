/*
 * Reads a search query into a CardFilter and tests cards against it. splitQuery cuts the text into
 * parts at unquoted white space. parseCardFilter turns each part into a plain-word clause, or into
 * a qualifier clause through fieldNamed and readQualifier, whose dates go through readTimeRange
 * and readDay; parts it cannot read go to notUnderstood. matchesCardFilter then requires every
 * clause, flipped by its minus sign, to hold, and holds dispatches on the clause's field. Values
 * are lower-cased at parse time so matching compares without case, and the context's nowMs fixes
 * "@today" so one parsed filter gives the same answer for every card.
 */
#include "board/card_filter.h"

#include "board/board_rules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <limits>
#include <tuple>

namespace quorvel {

namespace {

using Field = FilterClause::Field;
using Is = FilterClause::Is;

// The open ends of a time range: readTimeRange starts from these, so a side given as "*", or not
// named by a one-sided operator, stays unbounded.
constexpr qint64 kNoLimitBefore = std::numeric_limits<qint64>::min();
constexpr qint64 kNoLimitAfter = std::numeric_limits<qint64>::max();

bool isSpace(QChar c)
{
    return c.isSpace();
}

// The part without the double quotes that group its words.
QString unquoted(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char('"'))
            out.append(c);
    return out.trimmed();
}

// The values of a filter separated by commas outside quotes; empty ones are dropped.
QStringList splitValues(QStringView text)
{
    QStringList out;
    bool quoted = false;
    qsizetype start = 0;
    // The loop runs one step past the end so the last value is flushed; a comma inside quotes does
    // not split, so `bug,"needs review, soon"` gives "bug" and "needs review, soon", while the
    // empty values of "a,,b" are dropped.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == QLatin1Char('"'))
            quoted = !quoted;
        if (i == text.size() || (text[i] == QLatin1Char(',') && !quoted)) {
            const QString value = unquoted(text.mid(start, i - start)).toLower();
            if (!value.isEmpty())
                out.append(value);
            start = i + 1;
        }
    }
    return out;
}

// Exact, case-sensitive lookup; parseCardFilter lower-cases the name first, so "Label:bug" is
// found. Text has no name here, so plain words never come through this path.
std::optional<Field> fieldNamed(const QString &name)
{
    static const QList<QPair<QString, Field>> names{
        {QStringLiteral("label"), Field::Label},     {QStringLiteral("assignee"), Field::Assignee},
        {QStringLiteral("author"), Field::Author},   {QStringLiteral("no"), Field::No},
        {QStringLiteral("is"), Field::Is},           {QStringLiteral("repo"), Field::Repo},
        {QStringLiteral("status"), Field::Status},   {QStringLiteral("updated"), Field::Updated},
        {QStringLiteral("created"), Field::Created},
    };
    for (const auto &[known, field] : names)
        if (known == name)
            return field;
    return std::nullopt;
}

// Values arrive lower-cased from splitValues, so "is:PR" still finds Is::PullRequest.
std::optional<Is> kindNamed(const QString &name)
{
    static const QList<QPair<QString, Is>> names{
        {QStringLiteral("issue"), Is::Issue},   {QStringLiteral("pr"), Is::PullRequest},
        {QStringLiteral("draft"), Is::Draft},   {QStringLiteral("open"), Is::Open},
        {QStringLiteral("closed"), Is::Closed}, {QStringLiteral("merged"), Is::Merged},
    };
    for (const auto &[known, kind] : names)
        if (known == name)
            return kind;
    return std::nullopt;
}

// Dates are days of the user's own calendar, as "@today" is.
qint64 dayStart(QDate day)
{
    // A QDateTime built from a date and a time without a zone is in local time, so this is local
    // midnight of that day.
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

// "2026-01-31", "@today", "@today-7d", "@today+2w".
std::optional<QDate> readDay(const QString &text, const FilterContext &context)
{
    if (text.startsWith(QLatin1String("@today"))) {
        // Today is taken from the context's nowMs, so every card of one filter is measured against
        // the same day.
        const QDate today = QDateTime::fromMSecsSinceEpoch(context.nowMs).date();
        const QString shift = text.mid(6);
        if (shift.isEmpty())
            return today;
        // Only a sign, one to four digits and "d" or "w" may follow: "@today-2w" gives 2 * 7 = 14
        // days back, while "@todayx" or "@today-3m" makes the day unreadable.
        static const QRegularExpression offset(QStringLiteral("^([+-])(\\d{1,4})([dw])$"));
        const QRegularExpressionMatch match = offset.match(shift);
        if (!match.hasMatch())
            return std::nullopt;
        int days = match.captured(2).toInt() * (match.captured(3) == QLatin1String("w") ? 7 : 1);
        if (match.captured(1) == QLatin1String("-"))
            days = -days;
        return today.addDays(days);
    }
    // The shape check limits input to yyyy-mm-dd before fromString, which still rejects days that
    // do not exist, such as "2026-02-30".
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!iso.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// `>D`, `>=D`, `<D`, `<=D`, `D` (that day) and `A..B` (both days included; `*` leaves a side open).
bool readTimeRange(const QString &text, const FilterContext &context, FilterClause &clause)
{
    const auto day = [&](const QString &t) { return readDay(t, context); };
    // Both ends start open; each form below closes only the sides it names.
    clause.fromMs = kNoLimitBefore;
    clause.toMs = kNoLimitAfter;
    // A range includes both days, so its upper end is the start of the day after:
    // "2026-01-01..2026-01-31" gives [Jan 1 00:00, Feb 1 00:00). An empty side, as in
    // "..2026-01-31", is not "*" and fails as an unreadable day.
    if (const qsizetype dots = text.indexOf(QLatin1String("..")); dots >= 0) {
        const QString from = text.left(dots);
        const QString to = text.mid(dots + 2);
        if (from != QLatin1String("*")) {
            const auto d = day(from);
            if (!d)
                return false;
            clause.fromMs = dayStart(*d);
        }
        if (to != QLatin1String("*")) {
            const auto d = day(to);
            if (!d)
                return false;
            clause.toMs = dayStart(d->addDays(1));
        }
        return true;
    }
    // ">=" and "<=" are tried before ">" and "<" so ">=D" is not read as ">" followed by the day
    // "=D".
    for (const auto &[op, after, inclusive] :
         {std::tuple{QLatin1String(">="), true, true}, std::tuple{QLatin1String("<="), false, true},
          std::tuple{QLatin1String(">"), true, false}, std::tuple{QLatin1String("<"), false, false}}) {
        if (!text.startsWith(op))
            continue;
        const auto d = day(text.mid(op.size()));
        if (!d)
            return false;
        // Bounds are day starts of the half-open range: ">D" begins at the day after D, ">=D" at
        // D, "<D" ends at D's start and "<=D" at the next day's start.
        if (after)
            clause.fromMs = dayStart(inclusive ? *d : d->addDays(1));
        else
            clause.toMs = dayStart(inclusive ? d->addDays(1) : *d);
        return true;
    }
    // A bare day stands for that whole day.
    const auto d = day(text);
    if (!d)
        return false;
    clause.fromMs = dayStart(*d);
    clause.toMs = dayStart(d->addDays(1));
    return true;
}

// One `name:values` part read into `clause`; false when it cannot be read.
bool readQualifier(Field field, QStringView rawValues, const FilterContext &context, FilterClause &clause)
{
    clause.field = field;
    // An empty list, as from "label:" or `label:""`, makes the whole part unreadable.
    clause.values = splitValues(rawValues);
    if (clause.values.isEmpty())
        return false;
    switch (field) {
    case Field::Assignee:
    case Field::Author:
        for (QString &value : clause.values) {
            if (value != QLatin1String("@me"))
                continue;
            // "@me" needs a known viewer; without one the part goes to notUnderstood instead of
            // matching nobody.
            if (context.viewerLogin.isEmpty())
                return false;
            value = context.viewerLogin.toLower();
        }
        return true;
    case Field::No:
        for (QString &value : clause.values) {
            // Plurals are accepted: "no:labels" is stored as "label" so lacks only sees singular
            // names; any other name fails the part.
            if (value == QLatin1String("labels") || value == QLatin1String("assignees"))
                value.chop(1);
            if (value != QLatin1String("label") && value != QLatin1String("assignee") &&
                value != QLatin1String("status"))
                return false;
        }
        return true;
    case Field::Is:
        for (const QString &value : std::as_const(clause.values)) {
            const std::optional<Is> kind = kindNamed(value);
            if (!kind)
                return false;
            clause.kinds.append(*kind);
        }
        // Is clauses are tested through kinds alone, so the names are dropped once converted; one
        // unknown name fails the whole part.
        clause.values.clear();
        return true;
    case Field::Updated:
    case Field::Created:
        // Exactly one value is allowed, so a comma in a date query makes the part unreadable.
        return clause.values.size() == 1 && readTimeRange(clause.values.constFirst(), context, clause);
    case Field::Text:
    case Field::Label:
    case Field::Repo:
    case Field::Status:
        return true;
    }
    return false;
}

bool sameText(const QString &a, const QString &lowered)
{
    // The clause side is already lower-case; the size check rejects early before the
    // case-insensitive compare.
    return a.size() == lowered.size() && a.compare(lowered, Qt::CaseInsensitive) == 0;
}

bool anyValue(const FilterClause &clause, const QString &text)
{
    return std::any_of(clause.values.cbegin(), clause.values.cend(),
                       [&](const QString &value) { return sameText(text, value); });
}

bool repoMatches(const std::optional<QString> &repo, const QString &value)
{
    // A card without a repository never matches, so "-repo:x" keeps such cards.
    if (!repo)
        return false;
    if (value.contains(QLatin1Char('/')))
        return sameText(*repo, value);
    // "name" alone stands for that repository of any owner.
    const qsizetype slash = repo->indexOf(QLatin1Char('/'));
    // When the card's repository has no slash, indexOf gives -1 and the whole name is compared.
    return sameText(repo->mid(slash + 1), value);
}

bool isKind(const Card &card, Is kind)
{
    switch (kind) {
    case Is::Issue:
        return card.type == QLatin1String("ISSUE");
    case Is::PullRequest:
        return card.type == QLatin1String("PULL_REQUEST");
    case Is::Draft:
        return card.type == QLatin1String("DRAFT_ISSUE");
    case Is::Open:
        return card.state == QLatin1String("OPEN");
    case Is::Closed:
        // A merged pull request is closed too, as GitHub counts it.
        return card.state == QLatin1String("CLOSED") || card.state == QLatin1String("MERGED");
    case Is::Merged:
        return card.state == QLatin1String("MERGED");
    }
    return false;
}

bool lacks(const Card &card, const QString &what)
{
    // After readQualifier only label, assignee and status reach here, so anything else is read as
    // status; an empty status name counts as none.
    if (what == QLatin1String("label"))
        return card.labels.isEmpty();
    if (what == QLatin1String("assignee"))
        return card.assignees.isEmpty();
    return !card.statusName || card.statusName->isEmpty();
}

bool inRange(const QString &time, const FilterClause &clause)
{
    // A time that cannot be read fails the clause, so a negated date clause keeps such cards.
    const std::optional<qint64> ms = parseIsoTime(time);
    return ms && *ms >= clause.fromMs && *ms < clause.toMs;
}

bool holds(const Card &card, const FilterClause &clause)
{
    switch (clause.field) {
    case Field::Text:
        // Text clauses carry exactly one value, set by parseCardFilter; a quoted phrase is passed
        // whole, spaces included.
        return matchesSearchTerm(card, clause.values.constFirst());
    case Field::Label:
        return std::any_of(card.labels.cbegin(), card.labels.cend(),
                           [&](const Label &label) { return anyValue(clause, label.name); });
    case Field::Assignee:
        return std::any_of(card.assignees.cbegin(), card.assignees.cend(),
                           [&](const User &user) { return anyValue(clause, user.login); });
    case Field::Author:
        return anyValue(clause, card.author);
    case Field::No:
        return std::any_of(clause.values.cbegin(), clause.values.cend(),
                           [&](const QString &what) { return lacks(card, what); });
    case Field::Is:
        return std::any_of(clause.kinds.cbegin(), clause.kinds.cend(),
                           [&](Is kind) { return isKind(card, kind); });
    case Field::Repo:
        return std::any_of(clause.values.cbegin(), clause.values.cend(),
                           [&](const QString &value) { return repoMatches(card.sourceRepoFullName, value); });
    case Field::Status:
        // A card without a status never holds for "status:", and so always passes "-status:".
        return card.statusName && anyValue(clause, *card.statusName);
    case Field::Updated:
        return inRange(card.updatedAt, clause);
    case Field::Created:
        return inRange(card.createdAt, clause);
    }
    return false;
}

} // namespace

QueryParts splitQuery(const QString &text)
{
    QueryParts out;
    bool quoted = false;
    // start is -1 between parts. At the end position the short-circuit in `breaks` keeps text[i]
    // from being read, and an unclosed quote keeps the rest of the text in one part.
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] == QLatin1Char('"'))
            quoted = !quoted;
        const bool breaks = end || (isSpace(text[i]) && !quoted);
        if (breaks && start >= 0) {
            out.parts.append(text.mid(start, i - start));
            out.starts.append(start);
            start = -1;
        } else if (!breaks && start < 0) {
            start = i;
        }
    }
    return out;
}

QStringList filterNames()
{
    // Each name carries its colon so completion can insert it as it stands.
    return {QStringLiteral("label:"),  QStringLiteral("assignee:"), QStringLiteral("author:"),
            QStringLiteral("status:"), QStringLiteral("repo:"),     QStringLiteral("is:"),
            QStringLiteral("no:"),     QStringLiteral("updated:"),  QStringLiteral("created:")};
}

CardFilter parseCardFilter(const QString &text, const FilterContext &context)
{
    CardFilter filter;
    static const QRegularExpression qualifierName(QStringLiteral("^[A-Za-z]+$"));
    for (const QString &part : splitQuery(text).parts) {
        FilterClause clause;
        QStringView body(part);
        // A lone "-" is not a negation and stays a plain word; otherwise the minus is taken off
        // before the rest is read.
        if (body.size() > 1 && body.startsWith(QLatin1Char('-'))) {
            clause.negated = true;
            body = body.mid(1);
        }
        const qsizetype colon = body.indexOf(QLatin1Char(':'));
        const qsizetype quote = body.indexOf(QLatin1Char('"'));
        const bool qualified = colon > 0 && (quote < 0 || quote > colon) &&
                               qualifierName.match(body.left(colon).toString()).hasMatch();
        if (!qualified) {
            const QString word = unquoted(body).toLower();
            // A part made only of quotes, such as `""`, is skipped without being reported.
            if (word.isEmpty())
                continue;
            clause.values = {word};
            filter.clauses.append(clause);
            continue;
        }
        const std::optional<Field> field = fieldNamed(body.left(colon).toString().toLower());
        if (!field || !readQualifier(*field, body.mid(colon + 1), context, clause)) {
            // The part is kept as typed, minus sign included, so it can be shown back to the user.
            filter.notUnderstood.append(part);
            continue;
        }
        filter.clauses.append(clause);
    }
    return filter;
}

bool matchesCardFilter(const Card &card, const CardFilter &filter)
{
    // A clause counts when its result differs from its negation flag; with no clauses all_of gives
    // true.
    return std::all_of(filter.clauses.cbegin(), filter.clauses.cend(),
                       [&](const FilterClause &clause) { return holds(card, clause) != clause.negated; });
}

} // namespace quorvel
