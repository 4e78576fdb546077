#include "board/card_reader.h"

#include "shell/json_cursor.h"

#include <array>
#include <cmath>

namespace quorvel {

namespace {

using Cursor = Utf16Cursor;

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
        T item;
        if (!read(cursor, item))
            return false;
        out.append(std::move(item));
    }
    return !cursor.failed();
}

bool readCard(Cursor &cursor, Card &card)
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
            return readList(cursor, card.labels, readLabel);
        case 6:
            return readList(cursor, card.assignees, readUser);
        case 7: {
            std::optional<int> count;
            const bool ok = readOptionalInt(cursor, count);
            card.commentCount = count.value_or(0);
            return ok;
        }
        case 8:
            return readOptionalText(cursor, card.statusOptionId);
        case 9:
            return readOptionalText(cursor, card.statusName);
        case 10:
            return readText(cursor, card.type);
        case 11:
            return readText(cursor, card.author);
        case 12:
            return readText(cursor, card.authorAvatar);
        case 13:
            return readText(cursor, card.createdAt);
        case 14:
            return readText(cursor, card.updatedAt);
        case 15:
            return readOptionalText(cursor, card.issueNodeId);
        case 16:
            return readOptionalText(cursor, card.state);
        default:
            return readOptionalText(cursor, card.sourceRepoFullName);
        }
    });
}

} // namespace

std::optional<CardList> readCardList(QStringView jsonText)
{
    Cursor cursor(jsonText.utf16(), jsonText.utf16() + jsonText.size());
    CardList cards;
    if (!readList(cursor, cards, readCard) || !cursor.atEnd())
        return std::nullopt;
    return cards;
}

} // namespace quorvel
