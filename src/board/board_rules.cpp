/*
 * Turns GitHub's project answers into boards and cards, and derives what the board shows from
 * them. boardFromNode and appendOpenBoards build the board list, and chooseHomeRepo picks a
 * board's home repository. projectItemToCard reads one item into a card. The home-repository
 * filter, label filter, search matching, recent split and column building are each available as a
 * single step. buildBoardView runs them in one pass over pointers: home filter, labels, repository
 * count, lane counts, search, then the recent split of done lanes. Several helpers are written out
 * by hand because they run over every card on each keystroke.
 */
#include "board/board_rules.h"

#include "board/card_filter.h"

#include "board/board_json.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstring>

namespace quorvel {

using json::optInt;
using json::optString;

namespace {

// "owner/name" of a repository object { name, owner { login } }, or nullopt when either is missing.
std::optional<QString> repoFullName(const QJsonValue &repo)
{
    if (!repo.isObject())
        return std::nullopt;
    const auto name = optString(repo[QLatin1String("name")]);
    const auto owner = optString(repo[QLatin1String("owner")][QLatin1String("login")]);
    if (!name || !owner)
        return std::nullopt;
    return *owner + QLatin1Char('/') + *name;
}

QJsonArray nodesOf(const QJsonValue &connection)
{
    return connection[QLatin1String("nodes")].toArray();
}

} // namespace

// Repositories lacking a name or owner login are dropped from both lists before the home
// repository is chosen.
Board boardFromNode(const QJsonValue &node, const QString &owner, bool ownerIsOrganization)
{
    Board board;
    board.project = projectFromJson(node);
    for (const QJsonValue &repo : nodesOf(node[QLatin1String("repositories")])) {
        if (auto name = repoFullName(repo))
            board.linkedRepos.append(*name);
    }
    for (const QJsonValue &item : nodesOf(node[QLatin1String("items")])) {
        if (auto name = repoFullName(item[QLatin1String("content")][QLatin1String("repository")]))
            board.sampleItemRepos.append(*name);
    }
    board.repoFullName = chooseHomeRepo(board.linkedRepos, board.sampleItemRepos);
    board.owner = owner;
    board.ownerIsOrganization = ownerIsOrganization;
    return board;
}

BoardList buildBoardList(const QString &viewerLogin, const QJsonArray &projectNodes)
{
    BoardList list;
    list.viewerLogin = viewerLogin;
    appendOpenBoards(list, projectNodes, viewerLogin, false);
    return list;
}

void appendOpenBoards(BoardList &list, const QJsonArray &projectNodes, const QString &owner,
                      bool ownerIsOrganization)
{
    for (const QJsonValue &node : projectNodes) {
        // Non-objects and closed projects are left out.
        if (!node.isObject() || node[QLatin1String("closed")].toBool())
            continue;
        list.boards.append(boardFromNode(node, owner, ownerIsOrganization));
    }
}

// Example: linked [a/x, a/y] with samples [a/y, A/Y, a/z] counts a/y twice and a/z once, so a/y
// wins. Among linked repositories with equal counts, the earlier one is kept. Both lists empty
// gives nullopt.
std::optional<QString> chooseHomeRepo(const QList<QString> &linked, const QList<QString> &samples)
{
    // Distinct samples by lower-cased name, in order of first occurrence, with their counts.
    QHash<QString, int> counts;
    QList<QString> distinct;
    for (const QString &sample : samples) {
        const QString key = sample.toLower();
        auto it = counts.find(key);
        if (it == counts.end()) {
            counts.insert(key, 1);
            distinct.append(sample);
        } else {
            ++*it;
        }
    }
    const auto countOf = [&](const QString &repo) { return counts.value(repo.toLower(), 0); };

    std::optional<QString> bestLinked;
    int bestLinkedCount = 0;
    for (const QString &repo : linked) {
        const int n = countOf(repo);
        if (!bestLinked || n > bestLinkedCount) {
            bestLinked = repo;
            bestLinkedCount = n;
        }
    }
    // A linked repository wins only if some sample lies in it, or if there are no samples at all.
    // Example: linked [a/x] with samples [b/q] returns b/q, the most frequent sample in its
    // first-seen spelling.
    if (bestLinked && (bestLinkedCount > 0 || samples.isEmpty()))
        return bestLinked;

    std::optional<QString> bestSample;
    int bestSampleCount = 0;
    for (const QString &repo : distinct) {
        const int n = countOf(repo);
        if (!bestSample || n > bestSampleCount) {
            bestSample = repo;
            bestSampleCount = n;
        }
    }
    return bestSample;
}

// Drops the owner only when it equals the viewer's login, ignoring case: "Me/tool" for viewer "me"
// gives "tool". A name without a slash, or ending in one, is returned whole.
QString shortRepoName(const QString &fullName, const QString &viewerLogin)
{
    const qsizetype slash = fullName.indexOf(QLatin1Char('/'));
    if (slash < 0 || slash + 1 >= fullName.size())
        return fullName;
    if (QStringView(fullName).left(slash).compare(viewerLogin, Qt::CaseInsensitive) != 0)
        return fullName;
    return fullName.mid(slash + 1);
}

Card projectItemToCard(const QJsonValue &item, const QString &statusFieldId)
{
    Card card;
    // Only a single-select value of the given status field sets the lane, and the first such value
    // wins. With none, statusOptionId stays empty and the card belongs to "No status".
    for (const QJsonValue &value : nodesOf(item[QLatin1String("fieldValues")])) {
        if (value[QLatin1String("__typename")].toString() !=
            QLatin1String("ProjectV2ItemFieldSingleSelectValue"))
            continue;
        const auto fieldId = optString(value[QLatin1String("field")][QLatin1String("id")]);
        if (!fieldId || *fieldId != statusFieldId)
            continue;
        card.statusOptionId = optString(value[QLatin1String("optionId")]);
        card.statusName = optString(value[QLatin1String("name")]);
        break;
    }

    const QJsonValue content = item[QLatin1String("content")];
    card.itemId = item[QLatin1String("id")].toString();
    card.type = item[QLatin1String("type")].toString();
    // The item's own updatedAt is preferred, then the content's, else an empty string.
    card.updatedAt =
        optString(item[QLatin1String("updatedAt")]).value_or(content[QLatin1String("updatedAt")].toString());

    const QString typeName = content[QLatin1String("__typename")].toString();
    const bool isPullRequest = typeName == QLatin1String("PullRequest");
    if (isPullRequest || typeName == QLatin1String("Issue")) {
        card.title = optString(content[QLatin1String("title")])
                         .value_or(QCoreApplication::translate("BoardRules", "Untitled"));
        card.body = content[QLatin1String("body")].toString();
        card.url = content[QLatin1String("url")].toString();
        card.labels = labelListFromJson(nodesOf(content[QLatin1String("labels")]));
        for (const QJsonValue &user : nodesOf(content[QLatin1String("assignees")])) {
            if (user.isObject())
                card.assignees.append(userFromJson(user));
        }
        card.commentCount =
            optInt(content[QLatin1String("comments")][QLatin1String("totalCount")]).value_or(0);
        card.issueNumber = optInt(content[QLatin1String("number")]);
        card.author = content[QLatin1String("author")][QLatin1String("login")].toString();
        card.authorAvatar = content[QLatin1String("author")][QLatin1String("avatarUrl")].toString();
        card.createdAt = content[QLatin1String("createdAt")].toString();
        card.issueNodeId = optString(content[QLatin1String("id")]);
        // GetProjectItems asks for a pull request's state as `prState`: the two fragments would
        // otherwise ask for `state` with different types (IssueState, PullRequestState).
        QJsonValue state = content[QLatin1String("state")];
        if (isPullRequest && content[QLatin1String("prState")].isString())
            state = content[QLatin1String("prState")];
        const QString stateText = state.toString();
        // Any other state text leaves card.state untouched.
        if (stateText == QLatin1String("OPEN") || stateText == QLatin1String("CLOSED"))
            card.state = stateText;
        // Kept so that `is:merged` can tell a merged pull request from one closed unmerged.
        else if (isPullRequest && stateText == QLatin1String("MERGED"))
            card.state = stateText;
        // Stays nullopt when the repository object lacks a name or owner, and then belongsToHome
        // keeps the card.
        card.sourceRepoFullName = repoFullName(content[QLatin1String("repository")]);
    } else if (typeName == QLatin1String("DraftIssue")) {
        card.title = optString(content[QLatin1String("title")])
                         .value_or(QCoreApplication::translate("BoardRules", "Draft Issue"));
        card.body = content[QLatin1String("body")].toString();
        card.author = content[QLatin1String("creator")][QLatin1String("login")].toString();
        card.authorAvatar = content[QLatin1String("creator")][QLatin1String("avatarUrl")].toString();
        card.createdAt = content[QLatin1String("createdAt")].toString();
        card.issueNodeId = optString(content[QLatin1String("id")]);
    } else {
        // Any other content type gets only a fallback title.
        card.title = QCoreApplication::translate("BoardRules", "Untitled");
    }
    return card;
}

CardList projectItemsToCards(const QJsonArray &items, const QString &statusFieldId)
{
    CardList cards;
    cards.reserve(items.size());
    // Non-object items are skipped, so the result can be shorter than `items`.
    for (const QJsonValue &item : items) {
        if (item.isObject())
            cards.append(projectItemToCard(item, statusFieldId));
    }
    return cards;
}

namespace {

// Drafts and cards without a source repository always stay. This also guarantees that
// sourceRepoFullName is set wherever a card is hidden.
bool belongsToHome(const Card &card, const QString &home)
{
    return card.type == QLatin1String("DRAFT_ISSUE") || !card.sourceRepoFullName ||
           card.sourceRepoFullName->compare(home, Qt::CaseInsensitive) == 0;
}

QList<RepoCount> sortedCounts(const QHash<QString, int> &hidden)
{
    QList<RepoCount> out;
    for (auto it = hidden.cbegin(); it != hidden.cend(); ++it)
        out.append(RepoCount{it.key(), it.value()});
    // Most hidden cards first; equal counts are ordered by locale-aware name.
    std::sort(out.begin(), out.end(), [](const RepoCount &a, const RepoCount &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return QString::localeAwareCompare(a.repo, b.repo) < 0;
    });
    return out;
}

} // namespace

HomeRepoFilterResult filterByHomeRepo(const CardList &cards, const std::optional<QString> &home, bool showAll)
{
    HomeRepoFilterResult result;
    // No home, an empty home or showAll: every card is visible and nothing is counted as hidden.
    if (!home || home->isEmpty() || showAll) {
        result.visible = cards;
        return result;
    }
    QHash<QString, int> hidden;
    result.visible.reserve(cards.size());
    for (const Card &card : cards) {
        if (belongsToHome(card, *home)) {
            result.visible.append(card);
        } else {
            // Keyed by the exact spelling, so names differing only in case are counted separately.
            ++hidden[*card.sourceRepoFullName];
            ++result.hiddenCount;
        }
    }
    result.hiddenByRepo = sortedCounts(hidden);
    return result;
}

// Every active label must be on the card, matched by exact, case-sensitive name; an empty list
// passes every card.
bool passesLabelFilter(const Card &card, const QStringList &activeLabels)
{
    for (const QString &wanted : activeLabels) {
        const bool has = std::any_of(card.labels.cbegin(), card.labels.cend(),
                                     [&](const Label &label) { return label.name == wanted; });
        if (!has)
            return false;
    }
    return true;
}

CardList filterByLabels(const CardList &cards, const QStringList &activeLabels)
{
    if (activeLabels.isEmpty())
        return cards;
    CardList out;
    for (const Card &card : cards) {
        if (passesLabelFilter(card, activeLabels))
            out.append(card);
    }
    return out;
}

SearchTerms parseSearch(const QString &text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // Empty or all-space text gives no terms, and no terms match every card.
    return SearchTerms{text.toLower().split(whiteSpace, Qt::SkipEmptyParts)};
}

namespace {

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// Prefix match on the decimal number: "12" matches 12 and 123.
bool numberStartsWith(const std::optional<int> &number, QStringView prefix)
{
    if (!number)
        return false;
    return QString::number(*number).startsWith(prefix);
}

// One UTF-16 unit lower-cased, with a fast path for ASCII.
inline char16_t lowerUnit(char16_t c)
{
    // ASCII A–Z become a–z by adding 32; anything else goes to QChar::toLower.
    if (c < 128)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return QChar::toLower(c);
}

// Whether `haystack` contains `term` (already lower-case), ignoring the case of the haystack.
// Written out because the search runs over every card on each keystroke, and Qt's general
// case-insensitive search costs several times more for these short texts.
bool containsLowered(QStringView haystack, QStringView term)
{
    const qsizetype n = term.size();
    if (n == 0)
        return true;
    const char16_t *h = reinterpret_cast<const char16_t *>(haystack.data());
    const char16_t *t = reinterpret_cast<const char16_t *>(term.data());
    const char16_t first = t[0];
    const char16_t firstUpper = QChar::toUpper(first);
    // A haystack shorter than the term makes `last` negative, so the loop never runs. Units are
    // compared one by one, and only the haystack is lowered.
    for (qsizetype i = 0, last = haystack.size() - n; i <= last; ++i) {
        const char16_t c = h[i];
        // An ASCII unit that is neither form of the first term unit cannot match; non-ASCII units
        // fall through to the lowered comparison.
        if (c != first && c != firstUpper && c < 128)
            continue;
        if (c != first && lowerUnit(c) != first)
            continue;
        qsizetype j = 1;
        while (j < n && lowerUnit(h[i + j]) == t[j])
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

} // namespace

// A term starting with '#' matches only an issue-number prefix, and '#' alone matches nothing.
// Otherwise the term is looked for in the title, the repository name and the label names. A
// digit-only term such as "42" also matches issue 421.
bool matchesSearchTerm(const Card &card, const QString &term)
{
    if (term.startsWith(QLatin1Char('#'))) {
        const QStringView rest = QStringView(term).mid(1);
        return !rest.isEmpty() && numberStartsWith(card.issueNumber, rest);
    }
    if (containsLowered(card.title, term))
        return true;
    if (card.sourceRepoFullName && containsLowered(*card.sourceRepoFullName, term))
        return true;
    for (const Label &label : card.labels) {
        if (containsLowered(label.name, term))
            return true;
    }
    return allDigits(term) && numberStartsWith(card.issueNumber, term);
}

// Every term must match; with no terms every card matches.
bool matchesSearch(const Card &card, const SearchTerms &search)
{
    return std::all_of(search.terms.cbegin(), search.terms.cend(),
                       [&](const QString &term) { return matchesSearchTerm(card, term); });
}

void moveCardToLane(Card &card, const std::optional<QString> &optionId, const std::optional<QString> &optionName)
{
    card.statusOptionId = optionId;
    card.statusName = optionName;
}

bool matchesSearch(const Card &card, const QString &text)
{
    return matchesSearch(card, parseSearch(text));
}

// Repositories are counted once each, ignoring case.
int countRepos(const CardList &cards)
{
    QSet<QString> repos;
    for (const Card &card : cards) {
        if (card.sourceRepoFullName)
            repos.insert(card.sourceRepoFullName->toLower());
    }
    return int(repos.size());
}

// Substring checks, ignoring case, so any lane name containing one of these words counts as done.
bool isDoneColumn(const QString &name)
{
    return name.contains(QLatin1String("done"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("closed"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("complete"), Qt::CaseInsensitive);
}

namespace {

// Reads exactly `n` ASCII digits at `pos`; -1 when any is missing.
int digitsAt(QStringView s, qsizetype pos, int n)
{
    // The size check comes first so that no unit past the end is read.
    if (pos + n > s.size())
        return -1;
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
qint64 daysFromCivil(int y, int m, int d)
{
    // The year is shifted to start in March so that the leap day falls at its end. Example: (1970,
    // 3, 1) gives era 4, yoe 370, doy 0, doe 135139, and 584388 + 135139 − 719468 = 59.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// GitHub's own form, "YYYY-MM-DDTHH:MM:SS[.fff](Z|+HH:MM)", read without allocating: the done
// lanes parse every card's time on each keystroke.
std::optional<qint64> parseGitHubTime(QStringView s)
{
    // The month and day reads only succeed on at least ten characters, so s[4] and s[7] are read
    // only after that is known. Days up to 31 pass for any month.
    const int year = digitsAt(s, 0, 4), month = digitsAt(s, 5, 2), day = digitsAt(s, 8, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || s[4] != QLatin1Char('-') ||
        s[7] != QLatin1Char('-'))
        return std::nullopt;
    qint64 ms = daysFromCivil(year, month, day) * 86400000LL;
    if (s.size() == 10)
        return ms; // a date alone is midnight UTC
    if (s.size() < 19 || (s[10] != QLatin1Char('T') && s[10] != QLatin1Char('t')) ||
        s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':'))
        return std::nullopt;
    const int hour = digitsAt(s, 11, 2), minute = digitsAt(s, 14, 2), second = digitsAt(s, 17, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    ms += (hour * 3600LL + minute * 60LL + second) * 1000LL;
    qsizetype pos = 19;
    // Only the first three fraction digits count and the rest are skipped; fewer are padded, so
    // ".5" adds 500 ms and ".123456" adds 123.
    if (pos < s.size() && s[pos] == QLatin1Char('.')) {
        ++pos;
        int fraction = 0, digits = 0;
        while (pos < s.size() && s[pos] >= QLatin1Char('0') && s[pos] <= QLatin1Char('9')) {
            if (digits < 3) {
                fraction = fraction * 10 + (s[pos].unicode() - '0');
                ++digits;
            }
            ++pos;
        }
        if (digits == 0)
            return std::nullopt;
        while (digits < 3) {
            fraction *= 10;
            ++digits;
        }
        ms += fraction;
    }
    // 'Z' must be the very last character.
    if (pos == s.size() - 1 && (s[pos] == QLatin1Char('Z') || s[pos] == QLatin1Char('z')))
        return ms;
    // The offset is taken back out to reach UTC: "10:00:00+02:00" becomes 08:00 UTC.
    if (pos + 6 == s.size() && (s[pos] == QLatin1Char('+') || s[pos] == QLatin1Char('-')) &&
        s[pos + 3] == QLatin1Char(':')) {
        const int oh = digitsAt(s, pos + 1, 2), om = digitsAt(s, pos + 4, 2);
        if (oh < 0 || om < 0)
            return std::nullopt;
        const qint64 offset = (oh * 60LL + om) * 60000LL;
        return s[pos] == QLatin1Char('+') ? ms - offset : ms + offset;
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> parseIsoTime(const QString &text)
{
    if (auto fast = parseGitHubTime(text))
        return fast;
    // Other ISO forms (no zone means local time, as a browser reads them).
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Text neither reader accepts has no time.
    if (!dt.isValid())
        return std::nullopt;
    return dt.toMSecsSinceEpoch();
}

RecentSplit splitRecent(const CardList &cards, int days, qint64 nowMs)
{
    RecentSplit split;
    // Cards whose time cannot be read count as recent.
    const qint64 cutoff = nowMs - qint64(days) * 24 * 60 * 60 * 1000;
    for (const Card &card : cards) {
        const auto time = parseIsoTime(card.updatedAt);
        if (time && *time < cutoff)
            split.older.append(card);
        else
            split.recent.append(card);
    }
    return split;
}

// A status option that is not among the field's options is unusable, the same as having none.
bool hasUsableStatus(const Card &card, const ProjectField &statusField)
{
    if (!card.statusOptionId)
        return false;
    return std::any_of(statusField.options.cbegin(), statusField.options.cend(),
                       [&](const FieldOption &option) { return option.id == *card.statusOptionId; });
}

namespace {

Column noStatusColumn()
{
    // Its count is filled in by the caller.
    return Column{QString::fromLatin1(kNoStatusColumnId),
                  QCoreApplication::translate("BoardRules", "No status"), QStringLiteral("GRAY"), 0};
}

// Equal texts, byte for byte; cards restored from the cache share one copy of each option id and
// repository name, so the pointers are usually the same.
bool sameText(const QString &a, const QString &b)
{
    // The pointer shortcut skips the memcmp when both strings share storage. The comparison is
    // case-sensitive.
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

// Lane index of every option id, "No status" cards under -1. It is asked once per card on every
// keystroke and every lane a drag passes: most boards have a handful of options, and comparing
// a few short ids costs less than hashing one.
struct LaneIndex {
    static constexpr qsizetype kScanned = 8;
    QList<QString> options;
    QHash<QString, int> byOption; // only past kScanned options
    // QHash::insert replaces earlier entries, so past kScanned a repeated id also maps to its last
    // index, matching the backward scan.
    int of(const Card &card) const
    {
        if (!card.statusOptionId)
            return -1;
        const QString &id = *card.statusOptionId;
        if (!byOption.isEmpty())
            return byOption.value(id, -1);
        for (qsizetype i = options.size() - 1; i >= 0; --i) { // a repeated id: the last one's lane
            if (sameText(options[i], id))
                return int(i);
        }
        return -1;
    }
};

LaneIndex laneIndex(const ProjectField &statusField)
{
    LaneIndex index;
    index.options.reserve(statusField.options.size());
    for (const FieldOption &option : statusField.options)
        index.options.append(option.id);
    if (index.options.size() > LaneIndex::kScanned) {
        index.byOption.reserve(index.options.size());
        for (qsizetype i = 0; i < index.options.size(); ++i)
            index.byOption.insert(index.options[i], int(i));
    }
    return index;
}

} // namespace

QList<Column> buildColumns(const std::optional<ProjectField> &statusField, const CardList &filtered,
                           const Card *dragged)
{
    QList<Column> columns;
    // No field, or a field without options, gives no columns at all, not even "No status".
    if (!statusField || statusField->options.isEmpty())
        return columns;
    const LaneIndex index = laneIndex(*statusField);
    QList<int> counts(statusField->options.size(), 0);
    int noStatus = 0;
    for (const Card &card : filtered) {
        const int lane = index.of(card);
        if (lane < 0)
            ++noStatus;
        else
            ++counts[lane];
    }
    // "No status" comes first. It also appears, with a count of 0, when only the dragged card
    // lacks a lane.
    if (noStatus > 0 || (dragged && index.of(*dragged) < 0)) {
        Column column = noStatusColumn();
        column.count = noStatus;
        columns.append(column);
    }
    // Lanes follow the field's option order; counts cover only the cards passed in.
    for (int i = 0; i < statusField->options.size(); ++i) {
        const FieldOption &option = statusField->options[i];
        columns.append(Column{option.id, option.name, option.color, counts[i]});
    }
    return columns;
}

BoardView buildBoardView(const BoardViewInput &input)
{
    // Works on pointers into the input and copies only the cards that end up shown: this runs on
    // every keystroke of the search field.
    BoardView view;
    // The same conditions as filterByHomeRepo, so both agree on what is hidden.
    const bool byHome = input.homeRepo && !input.homeRepo->isEmpty() && !input.showAllRepos;
    std::vector<const Card *> filtered;
    filtered.reserve(size_t(input.cards.size()));
    QHash<QString, int> hidden;
    // The home filter runs before the labels, so hiddenCount counts only cards of other
    // repositories, whatever their labels.
    for (const Card &card : input.cards) {
        if (byHome && !belongsToHome(card, *input.homeRepo)) {
            ++hidden[*card.sourceRepoFullName];
            ++view.repoFilter.hiddenCount;
            continue;
        }
        if (passesLabelFilter(card, input.activeLabels))
            filtered.push_back(&card);
    }
    view.repoFilter.hiddenByRepo = sortedCounts(hidden);

    // Distinct repositories, compared without case; boards mix only a few.
    QList<QString> repos;
    // Counted after the label filter but before the search.
    for (const Card *card : filtered) {
        if (!card->sourceRepoFullName)
            continue;
        const QString &repo = *card->sourceRepoFullName;
        // Nearly every card names a repository already seen with the same spelling.
        if (std::any_of(repos.cbegin(), repos.cend(),
                        [&](const QString &seen) { return sameText(seen, repo); }))
            continue;
        if (std::none_of(repos.cbegin(), repos.cend(),
                         [&](const QString &seen) { return seen.compare(repo, Qt::CaseInsensitive) == 0; }))
            repos.append(repo);
    }
    view.repoCount = int(repos.size());

    if (!input.statusField || input.statusField->options.isEmpty())
        return view;
    const LaneIndex index = laneIndex(*input.statusField);
    const qsizetype options = input.statusField->options.size();
    // Lanes are found once per card here and reused when the cards are placed.
    std::vector<int> laneOf(filtered.size());
    QList<int> counts(options, 0);
    int noStatus = 0;
    for (size_t i = 0; i < filtered.size(); ++i) {
        laneOf[i] = index.of(*filtered[i]);
        if (laneOf[i] < 0)
            ++noStatus;
        else
            ++counts[laneOf[i]];
    }
    // The same rule as in buildColumns. While there are options, this lane exists whenever any
    // card has lane -1, so index 0 below is always valid.
    const bool hasNoStatusLane = noStatus > 0 || (input.dragged && index.of(*input.dragged) < 0);
    const int offset = hasNoStatusLane ? 1 : 0;
    view.lanes.reserve(options + offset);
    if (hasNoStatusLane) {
        Column column = noStatusColumn();
        column.count = noStatus;
        view.lanes.append(Lane{column, isDoneColumn(column.name), {}, {}});
    }
    for (qsizetype i = 0; i < options; ++i) {
        const FieldOption &option = input.statusField->options[i];
        const Column column{option.id, option.name, option.color, counts[i]};
        view.lanes.append(Lane{column, isDoneColumn(column.name), {}, {}});
    }

    // Lane counts above come before the search, so they ignore the search text.
    const CardFilter search = parseCardFilter(input.searchText, {input.viewerLogin, input.nowMs});
    // Without a search each lane shows what it counted: room for it at once, not grown card by card.
    if (search.isEmpty()) {
        for (Lane &lane : view.lanes) {
            if (lane.done)
                lane.olderCards.reserve(lane.column.count);
            lane.cards.reserve(lane.column.count);
        }
    }
    const qint64 cutoff = input.nowMs - qint64(kRecentDays) * 24 * 60 * 60 * 1000;
    for (size_t i = 0; i < filtered.size(); ++i) {
        const Card &card = *filtered[i];
        if (!search.isEmpty() && !matchesCardFilter(card, search))
            continue;
        // Lane -1 maps to the "No status" lane at 0, and option lanes shift by `offset`: with
        // offset 1, option 2 lands in lanes[3].
        Lane &lane = view.lanes[laneOf[i] < 0 ? 0 : laneOf[i] + offset];
        // A done lane without a search shows its recent cards; the older ones wait to be asked for.
        if (lane.done && search.isEmpty()) {
            const auto time = parseIsoTime(card.updatedAt);
            // Cards whose time cannot be read stay among the recent ones.
            if (time && *time < cutoff) {
                lane.olderCards.append(card);
                continue;
            }
        }
        lane.cards.append(card);
    }
    return view;
}

} // namespace quorvel
