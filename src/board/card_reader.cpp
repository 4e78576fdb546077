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

bool readLabel(Cursor &cursor, Label &label)
{
    static const std::array names{QLatin1String("id"), QLatin1String("name"), QLatin1String("color")};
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
        bool ok = true;
        switch (index) {
        case 0:
            ok = readText(cursor, label.id);
            break;
        case 1:
            ok = readText(cursor, label.name);
            break;
        case 2:
            ok = readText(cursor, label.color);
            break;
        default:
            ok = cursor.skipValue();
        }
        if (!ok)
            return false;
    }
    return !cursor.failed();
}

bool readUser(Cursor &cursor, User &user)
{
    static const std::array names{QLatin1String("login"), QLatin1String("avatarUrl")};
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
        bool ok = true;
        switch (index) {
        case 0:
            ok = readText(cursor, user.login);
            break;
        case 1:
            ok = readText(cursor, user.avatarUrl);
            break;
        default:
            ok = cursor.skipValue();
        }
        if (!ok)
            return false;
    }
    return !cursor.failed();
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
        bool ok = true;
        switch (index) {
        case 0:
            ok = readText(cursor, card.itemId);
            break;
        case 1:
            ok = readOptionalInt(cursor, card.issueNumber);
            break;
        case 2:
            ok = readText(cursor, card.title);
            break;
        case 3:
            ok = readText(cursor, card.body);
            break;
        case 4:
            ok = readText(cursor, card.url);
            break;
        case 5:
            ok = readList(cursor, card.labels, readLabel);
            break;
        case 6:
            ok = readList(cursor, card.assignees, readUser);
            break;
        case 7: {
            std::optional<int> count;
            ok = readOptionalInt(cursor, count);
            card.commentCount = count.value_or(0);
            break;
        }
        case 8:
            ok = readOptionalText(cursor, card.statusOptionId);
            break;
        case 9:
            ok = readOptionalText(cursor, card.statusName);
            break;
        case 10:
            ok = readText(cursor, card.type);
            break;
        case 11:
            ok = readText(cursor, card.author);
            break;
        case 12:
            ok = readText(cursor, card.authorAvatar);
            break;
        case 13:
            ok = readText(cursor, card.createdAt);
            break;
        case 14:
            ok = readText(cursor, card.updatedAt);
            break;
        case 15:
            ok = readOptionalText(cursor, card.issueNodeId);
            break;
        case 16:
            ok = readOptionalText(cursor, card.state);
            break;
        case 17:
            ok = readOptionalText(cursor, card.sourceRepoFullName);
            break;
        default:
            ok = cursor.skipValue();
        }
        if (!ok)
            return false;
    }
    return !cursor.failed();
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
