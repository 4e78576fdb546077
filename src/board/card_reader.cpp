#include "board/card_reader.h"

#include "shell/json_cursor.h"

#include <array>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace quorvel {

namespace {

using Cursor = Utf8Cursor;

// Which members an object has had so far, to give up on a repeated one (Qt keeps the last).
class Seen {
public:
    bool first(int index)
    {
        const quint32 bit = 1u << index;
        if (m_bits & bit)
            return false;
        m_bits |= bit;
        return true;
    }

private:
    quint32 m_bits = 0;
};

template <std::size_t N> int memberIndex(const QString &key, const std::array<QLatin1String, N> &names)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (key == names[i])
            return int(i);
    }
    return -1;
}

bool readText(Cursor &cursor, QString &out)
{
    return cursor.peek() == u'"' ? cursor.readString(out) : cursor.fail();
}

bool readOptionalText(Cursor &cursor, std::optional<QString> &out)
{
    if (cursor.peek() == u'n')
        return cursor.skipValue();
    QString text;
    if (!readText(cursor, text))
        return false;
    out = std::move(text);
    return true;
}

// A number as optInt reads it: whole range of int, else none.
bool readOptionalInt(Cursor &cursor, std::optional<int> &out)
{
    const char16_t c = cursor.peek();
    if (c == u'n')
        return cursor.skipValue();
    if (c != u'-' && (c < u'0' || c > u'9'))
        return cursor.fail();
    double d = 0;
    if (!cursor.readNumber(d))
        return false;
    if (std::isfinite(d) && d >= -2147483648.0 && d <= 2147483647.0)
        out = static_cast<int>(d);
    else
        out.reset();
    return true;
}

// An object member by member: `member(index)` reads the member named names[index]; others are
// skipped. A repeated known member makes the read give up.
template <std::size_t N, typename Member>
bool readObject(Cursor &cursor, const std::array<QLatin1String, N> &names, Member member)
{
    if (!cursor.expect(u'{'))
        return false;
    Seen seen;
    QString key;
    bool first = true;
    while (cursor.next(u'}', first)) {
        if (!cursor.readString(key) || !cursor.expect(u':'))
            return false;
        const int index = memberIndex(key, names);
        if (index >= 0 && !seen.first(index))
            return cursor.fail();
        if (!(index >= 0 ? member(index) : cursor.skipValue()))
            return false;
    }
    return !cursor.failed();
}

bool readLabel(Cursor &cursor, Label &label)
{
    static const std::array names{QLatin1String("id"), QLatin1String("name"), QLatin1String("color")};
    QString *const fields[] = {&label.id, &label.name, &label.color};
    return readObject(cursor, names, [&](int index) { return readText(cursor, *fields[index]); });
}

bool readUser(Cursor &cursor, User &user)
{
    static const std::array names{QLatin1String("login"), QLatin1String("avatarUrl")};
    QString *const fields[] = {&user.login, &user.avatarUrl};
    return readObject(cursor, names, [&](int index) { return readText(cursor, *fields[index]); });
}

template <typename T, typename Read> bool readList(Cursor &cursor, QList<T> &out, Read read)
{
    if (!cursor.expect(u'['))
        return false;
    bool first = true;
    while (cursor.next(u']', first)) {
        if (!read(cursor, out.emplaceBack()))
            return false;
    }
    return !cursor.failed();
}

// Values that repeat across a board's cards (labels, people, status, type, repository) are read
// once per board and then shared: a restore makes far fewer allocations, and an open board holds
// one copy of each. Keyed by the value's JSON text, which lives as long as the read.
class Repeated {
public:
    template <typename T, typename Read> bool read(Cursor &cursor, T &out, Read read)
    {
        const char *begin = nullptr;
        const char *end = nullptr;
        if (!cursor.skipValue(&begin, &end))
            return false;
        auto &seen = values<T>();
        const std::string_view text(begin, end - begin);
        if (const auto it = seen.find(text); it != seen.end()) {
            out = it->second;
            return true;
        }
        Cursor value(begin, end);
        if (!read(value, out) || !value.atEnd())
            return cursor.fail();
        seen.emplace(text, out);
        return true;
    }

private:
    template <typename T> std::unordered_map<std::string_view, T> &values()
    {
        if constexpr (std::is_same_v<T, QString>)
            return m_texts;
        else if constexpr (std::is_same_v<T, std::optional<QString>>)
            return m_optionalTexts;
        else if constexpr (std::is_same_v<T, QList<Label>>)
            return m_labels;
        else
            return m_users;
    }
    std::unordered_map<std::string_view, QString> m_texts;
    std::unordered_map<std::string_view, std::optional<QString>> m_optionalTexts;
    std::unordered_map<std::string_view, QList<Label>> m_labels;
    std::unordered_map<std::string_view, QList<User>> m_users;
};

bool readLabels(Cursor &cursor, QList<Label> &labels)
{
    return readList(cursor, labels, readLabel);
}

bool readUsers(Cursor &cursor, QList<User> &users)
{
    return readList(cursor, users, readUser);
}

bool readCard(Cursor &cursor, Card &card, Repeated &repeated)
{
    static const std::array names{
        QLatin1String("itemId"),       QLatin1String("issueNumber"),  QLatin1String("title"),
        QLatin1String("body"),         QLatin1String("url"),          QLatin1String("labels"),
        QLatin1String("assignees"),    QLatin1String("commentCount"), QLatin1String("statusOptionId"),
        QLatin1String("statusName"),   QLatin1String("type"),         QLatin1String("author"),
        QLatin1String("authorAvatar"), QLatin1String("createdAt"),    QLatin1String("updatedAt"),
        QLatin1String("issueNodeId"),  QLatin1String("state"),        QLatin1String("sourceRepoFullName")};
    return readObject(cursor, names, [&](int index) {
        switch (index) {
        case 0:
            return readText(cursor, card.itemId);
        case 1:
            return readOptionalInt(cursor, card.issueNumber);
        case 2:
            return readText(cursor, card.title);
        case 3:
            return readText(cursor, card.body);
        case 4:
            return readText(cursor, card.url);
        case 5:
            return repeated.read(cursor, card.labels, readLabels);
        case 6:
            return repeated.read(cursor, card.assignees, readUsers);
        case 7: {
            std::optional<int> count;
            const bool ok = readOptionalInt(cursor, count);
            card.commentCount = count.value_or(0);
            return ok;
        }
        case 8:
            return repeated.read(cursor, card.statusOptionId, readOptionalText);
        case 9:
            return repeated.read(cursor, card.statusName, readOptionalText);
        case 10:
            return repeated.read(cursor, card.type, readText);
        case 11:
            return repeated.read(cursor, card.author, readText);
        case 12:
            return repeated.read(cursor, card.authorAvatar, readText);
        case 13:
            return readText(cursor, card.createdAt);
        case 14:
            return readText(cursor, card.updatedAt);
        case 15:
            return readOptionalText(cursor, card.issueNodeId);
        case 16:
            return repeated.read(cursor, card.state, readOptionalText);
        default:
            return repeated.read(cursor, card.sourceRepoFullName, readOptionalText);
        }
    });
}

} // namespace

std::optional<CardList> readCardList(QByteArrayView jsonText)
{
    Cursor cursor(jsonText.data(), jsonText.data() + jsonText.size());
    CardList cards;
    Repeated repeated;
    const auto read = [&repeated](Cursor &c, Card &card) { return readCard(c, card, repeated); };
    if (!readList(cursor, cards, read) || !cursor.atEnd())
        return std::nullopt;
    return cards;
}

} // namespace quorvel
