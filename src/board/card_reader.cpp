/*
 * Reads a JSON array of card objects straight into a CardList with simdjson's on-demand API, and
 * gives up (nullopt) at the first value of an unexpected type, repeated known member, or document
 * that goes on past the array. readCardList walks the array with the main parser, and readCard
 * sends each member by its index either to a plain reader or through one Repeated shared by the
 * whole board. Repeated keys already-read values by their raw JSON text, so equal labels, people
 * and texts are read once and then copied. A label or assignee list is first taken as raw text by
 * the main parser, and its elements are parsed only when that text is new, with the second parser.
 */
#include "board/card_reader.h"

#include "shell/json_reading.h"

#include <array>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace quorvel {

namespace {

// Which members an object has had so far, to give up on a repeated one (Qt keeps the last).
class Seen {
public:
    // One bit per member index, so index must stay below 32; readCard's 18 names fit.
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

// Fails on anything but a JSON string, including null, which makes the whole read give up.
bool readText(ondemand::value &value, QString &out)
{
    std::string_view text;
    if (value.get_string().get(text))
        return false;
    out = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return true;
}

// Returns whether the type could be read, and sets `null`. For a null type it also needs is_null
// to succeed and confirm it. Example: `null` returns true with null set; `"x"` returns true with
// null clear.
bool isNull(ondemand::value &value, bool &null)
{
    ondemand::json_type type;
    if (value.type().get(type))
        return false;
    null = type == ondemand::json_type::null;
    return !null || (!value.is_null().get(null) && null);
}

// A null leaves `out` as it was and still succeeds; any other non-string fails.
bool readOptionalText(ondemand::value &value, std::optional<QString> &out)
{
    bool null = false;
    if (!isNull(value, null))
        return false;
    if (null)
        return true;
    QString text;
    if (!readText(value, text))
        return false;
    out = std::move(text);
    return true;
}

// A number as optInt reads it: whole range of int, else none.
bool readOptionalInt(ondemand::value &value, std::optional<int> &out)
{
    bool null = false;
    if (!isNull(value, null))
        return false;
    if (null)
        return true;
    // A fraction is truncated toward zero by the cast (2.5 gives 2). An out-of-range or non-finite
    // number still succeeds, with an empty result: 3e9 gives none.
    double d = 0;
    if (value.get_double().get(d))
        return false;
    if (std::isfinite(d) && d >= -2147483648.0 && d <= 2147483647.0)
        out = static_cast<int>(d);
    else
        out.reset();
    return true;
}

// An object member by member: `member(index, value)` reads the member named names[index]; any
// other is read through. A repeated known member makes the read give up.
template <std::size_t N, typename Member>
bool readObject(ondemand::object &object, const std::array<std::string_view, N> &names, Member member)
{
    // Linear search of `names` per key, fine for at most 18 names.
    Seen seen;
    for (auto field : object) {
        std::string_view key;
        ondemand::value value;
        if (field.unescaped_key().get(key) || field.value().get(value))
            return false;
        int index = -1;
        for (std::size_t i = 0; i < N && index < 0; ++i) {
            if (key == names[i])
                index = int(i);
        }
        // Unknown keys are skipped. A known key fails if it is seen a second time or its reader
        // fails.
        if (index < 0 ? !readThrough(value) : !seen.first(index) || !member(index, value))
            return false;
    }
    return true;
}

template <typename T, typename Read> bool readList(ondemand::array &array, QList<T> &out, Read read)
{
    // Each element must be an object. A default element is added before reading, so on failure the
    // list ends with a partly filled one; the caller drops the list anyway.
    for (auto element : array) {
        ondemand::object object;
        if (element.get_object().get(object) || !read(object, out.emplaceBack()))
            return false;
    }
    return true;
}

bool readLabel(ondemand::object &object, Label &label)
{
    static constexpr std::array<std::string_view, 3> names{"id", "name", "color"};
    // Same order as `names`, since the index picks the field.
    QString *const fields[] = {&label.id, &label.name, &label.color};
    return readObject(object, names,
                      [&](int index, ondemand::value &value) { return readText(value, *fields[index]); });
}

bool readUser(ondemand::object &object, User &user)
{
    static constexpr std::array<std::string_view, 2> names{"login", "avatarUrl"};
    QString *const fields[] = {&user.login, &user.avatarUrl};
    return readObject(object, names,
                      [&](int index, ondemand::value &value) { return readText(value, *fields[index]); });
}

// Values that repeat across a board's cards (labels, people, status, type, repository) are read
// once per board and then shared: a restore makes far fewer allocations, and an open board holds
// one copy of each. Keyed by the value's JSON text, which lives as long as the read.
class Repeated {
public:
    Repeated(const JsonText &board, ondemand::parser &parts) : m_board(board), m_parts(parts) {}

    // A text or null, read from the value where it stands.
    template <typename T, typename Read> bool read(ondemand::value &value, T &out, Read read)
    {
        // The raw token can carry the whitespace after the value, so it is trimmed: `"Done" ,` and
        // `"Done",` then share one key.
        std::string_view token = value.raw_json_token();
        while (!token.empty() &&
               (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t'))
            token.remove_suffix(1);
        // One map per value type, so a text is shared across every field of that type (type,
        // author and avatar all use the QString map). Only reads that succeeded are stored.
        auto &seen = values<T>();
        if (const auto it = seen.find(token); it != seen.end()) {
            out = it->second;
            return true;
        }
        if (!read(value, out))
            return false;
        seen.emplace(token, out);
        return true;
    }

    // A list of objects: its text is found first, and read on its own only when it is new.
    template <typename T, typename Read> bool readList(ondemand::value &value, QList<T> &out, Read read)
    {
        ondemand::array array;
        std::string_view text;
        // raw_json steps the main parser past the whole array and gives its text, which is also
        // the key.
        if (value.get_array().get(array) || array.raw_json().get(text))
            return false;
        auto &seen = values<QList<T>>();
        if (const auto it = seen.find(text); it != seen.end()) {
            out = it->second;
            return true;
        }
        ondemand::document document;
        ondemand::array again;
        // The list is parsed again from the part of the board text it spans, with the second
        // parser, so the main parser's place in the board is not disturbed.
        if (m_parts.iterate(m_board.part(text).view()).get(document) || document.get_array().get(again) ||
            !quorvel::readList(again, out, read) || !atEnd(document))
            return false;
        seen.emplace(text, out);
        return true;
    }

private:
    template <typename T> std::unordered_map<std::string_view, T> &values()
    {
        // Any T other than the three named falls to the user-list map.
        if constexpr (std::is_same_v<T, QString>)
            return m_texts;
        else if constexpr (std::is_same_v<T, std::optional<QString>>)
            return m_optionalTexts;
        else if constexpr (std::is_same_v<T, QList<Label>>)
            return m_labels;
        else
            return m_users;
    }
    // The keys are views into this text, so it must outlive the maps.
    JsonText m_board;
    ondemand::parser &m_parts; // the lists read on their own
    std::unordered_map<std::string_view, QString> m_texts;
    std::unordered_map<std::string_view, std::optional<QString>> m_optionalTexts;
    std::unordered_map<std::string_view, QList<Label>> m_labels;
    std::unordered_map<std::string_view, QList<User>> m_users;
};

bool readCard(ondemand::object &object, Card &card, Repeated &repeated)
{
    static constexpr std::array<std::string_view, 18> names{
        "itemId",       "issueNumber",  "title",          "body",        "url",   "labels",
        "assignees",    "commentCount", "statusOptionId", "statusName",  "type",  "author",
        "authorAvatar", "createdAt",    "updatedAt",      "issueNodeId", "state", "sourceRepoFullName"};
    // Case numbers follow the order of `names`; the default case is index 17.
    return readObject(object, names, [&](int index, ondemand::value &value) {
        switch (index) {
        case 0:
            return readText(value, card.itemId);
        case 1:
            return readOptionalInt(value, card.issueNumber);
        case 2:
            return readText(value, card.title);
        case 3:
            return readText(value, card.body);
        case 4:
            return readText(value, card.url);
        case 5:
            return repeated.readList(value, card.labels, readLabel);
        case 6:
            return repeated.readList(value, card.assignees, readUser);
        case 7: {
            std::optional<int> count;
            // A null or out-of-range count becomes 0, and the read still succeeds.
            const bool ok = readOptionalInt(value, count);
            card.commentCount = count.value_or(0);
            return ok;
        }
        case 8:
            return repeated.read(value, card.statusOptionId, readOptionalText);
        case 9:
            return repeated.read(value, card.statusName, readOptionalText);
        case 10:
            return repeated.read(value, card.type, readText);
        case 11:
            return repeated.read(value, card.author, readText);
        case 12:
            return repeated.read(value, card.authorAvatar, readText);
        case 13:
            return readText(value, card.createdAt);
        case 14:
            return readText(value, card.updatedAt);
        case 15:
            // Read directly, not through Repeated.
            return readOptionalText(value, card.issueNodeId);
        case 16:
            return repeated.read(value, card.state, readOptionalText);
        default:
            return repeated.read(value, card.sourceRepoFullName, readOptionalText);
        }
    });
}

} // namespace

std::optional<CardList> readCardList(const JsonText &text, JsonParsers &parsers)
{
    ondemand::document document;
    ondemand::array array;
    // Unpadded text is refused at once, since simdjson needs the padding.
    if (!text.padded() || parsers.main.iterate(text.view()).get(document) || document.get_array().get(array))
        return std::nullopt;
    CardList cards;
    // The main parser reads the board, and parsers.parts reads the lists, so the two must be
    // distinct parsers.
    Repeated repeated(text, parsers.parts);
    const auto read = [&repeated](ondemand::object &object, Card &card) {
        return readCard(object, card, repeated);
    };
    if (!readList(array, cards, read) || !atEnd(document))
        return std::nullopt;
    return cards;
}

std::optional<CardList> readCardList(QByteArrayView jsonText)
{
    // Fresh parsers each call; for many reads, the overload taking JsonParsers reuses them.
    JsonParsers parsers;
    return withPadding(jsonText, nullptr,
                       [&parsers](const JsonText &text) { return readCardList(text, parsers); });
}

} // namespace quorvel
