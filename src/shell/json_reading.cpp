/*
 * Helpers for simdjson's on-demand reader, for readers that must fail wherever Qt's reader would.
 * readThrough walks a value recursively so that every key, scalar and nested member is really
 * parsed instead of skipped. rawJson and atEnd give a value's text and check that nothing follows
 * the root. unescapeJsonText turns a string's escaped text into UTF-8, possibly over its own
 * bytes. parseJsonValue lets QJsonDocument read one value.
 */
#include "shell/json_reading.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>

namespace quorvel {

namespace {

// Deeper nesting than any document of ours; a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 512;

// Each object or array adds one to depth, and one opened at depth kMaxDepth fails, so at most 512
// containers nest, the root included. Any error that simdjson's get() reports is answered with
// false.
bool readThrough(ondemand::value &value, int depth)
{
    ondemand::json_type type;
    if (value.type().get(type))
        return false;
    switch (type) {
    case ondemand::json_type::object: {
        ondemand::object object;
        if (depth >= kMaxDepth || value.get_object().get(object))
            return false;
        for (auto field : object) {
            std::string_view key;
            ondemand::value member;
            // Keys are unescaped, not only skipped, so a bad escape in a key fails too.
            if (field.unescaped_key().get(key) || field.value().get(member) ||
                !readThrough(member, depth + 1))
                return false;
        }
        return true;
    }
    case ondemand::json_type::array: {
        ondemand::array array;
        if (depth >= kMaxDepth || value.get_array().get(array))
            return false;
        for (auto element : array) {
            ondemand::value item;
            if (element.get(item) || !readThrough(item, depth + 1))
                return false;
        }
        return true;
    }
    case ondemand::json_type::string: {
        std::string_view text;
        return !value.get_string().get(text);
    }
    case ondemand::json_type::number: {
        double number = 0;
        return !value.get_double().get(number);
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        return !value.get_bool().get(flag);
    }
    case ondemand::json_type::null: {
        bool null = false;
        // The type is judged by the first character, so the token itself must still read as null.
        return !value.is_null().get(null) && null;
    }
    }
    // Any other type answer fails.
    return false;
}

// (c | 0x20) folds 'A'..'F' to lower case. 0x100 lies above every digit's 0..15, so readHex4
// rejects it with one compare.
char32_t hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return char32_t(c - '0');
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return char32_t((c | 0x20) - 'a' + 10);
    return 0x100; // not a digit
}

// Four hex digits at `p`, which moves past them.
bool readHex4(const char *&p, const char *end, char32_t &code)
{
    if (end - p < 4)
        return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
        const char32_t digit = hexDigit(*p++);
        if (digit > 0xF)
            return false;
        // For example, "00e9" gives the digits 0, 0, 0xE and 0x9, so code is 0xE9.
        code = code << 4 | digit;
    }
    return true;
}

// Writes 1 to 4 bytes chosen by range: 0xE9 (below 0x800) becomes 0xC3 0xA9. A joined surrogate
// pair stays at most 0x10FFFF, within four bytes.
char *appendUtf8(char *out, char32_t code)
{
    if (code < 0x80) {
        *out++ = char(code);
    } else if (code < 0x800) {
        *out++ = char(0xC0 | code >> 6);
        *out++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | code >> 12);
        *out++ = char(0x80 | (code >> 6 & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    } else {
        *out++ = char(0xF0 | code >> 18);
        *out++ = char(0x80 | (code >> 12 & 0x3F));
        *out++ = char(0x80 | (code >> 6 & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    }
    return out;
}

} // namespace

// Plain runs move with memmove because out may overlap the bytes still being read. Every escape
// shrinks or keeps its length: two bytes become one, six become at most three, and twelve (a
// surrogate pair) become four. So out never passes p.
char *unescapeJsonText(std::string_view text, char *out)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p < end) {
        const char *run = p;
        // Bytes from 0x80 pass through as they are, since the caller has already checked the
        // UTF-8.
        while (p < end && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            ++p;
        if (out != run)
            std::memmove(out, run, size_t(p - run));
        out += p - run;
        if (p == end)
            break;
        if (*p != '\\' || end - p < 2)
            return nullptr; // a control character, or a text ending in a lone backslash
        const char escaped = p[1];
        p += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            *out++ = escaped;
            continue;
        case 'b':
            *out++ = '\b';
            continue;
        case 'f':
            *out++ = '\f';
            continue;
        case 'n':
            *out++ = '\n';
            continue;
        case 'r':
            *out++ = '\r';
            continue;
        case 't':
            *out++ = '\t';
            continue;
        case 'u':
            break;
        default:
            return nullptr;
        }
        char32_t code = 0;
        // A low surrogate on its own is refused, and Qt's reader then decides.
        if (!readHex4(p, end, code) || (code >= 0xDC00 && code <= 0xDFFF))
            return nullptr;
        if (code >= 0xD800 && code <= 0xDBFF) {
            char32_t low = 0;
            if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                return nullptr;
            p += 2;
            if (!readHex4(p, end, low) || low < 0xDC00 || low > 0xDFFF)
                return nullptr;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        out = appendUtf8(out, code);
    }
    // One past the last byte written; the caller truncates to it.
    return out;
}

// True only when the buffer runs at least SIMDJSON_PADDING bytes past the text. A null bufferEnd
// answers false, and callers check this before view().
bool JsonText::padded() const
{
    return bufferEnd && bufferEnd - text.data() >= qsizetype(text.size() + simdjson::SIMDJSON_PADDING);
}

simdjson::padded_string_view JsonText::view() const
{
    // The capacity given to simdjson is the whole buffer from the text's start, which is how far
    // it may read.
    return simdjson::padded_string_view(text.data(), text.size(), size_t(bufferEnd - text.data()));
}

const char *bufferEnd(const QByteArray &bytes)
{
    // The max keeps the end at or past the data even if the capacity reported is below the size.
    return bytes.constData() + std::max(bytes.capacity(), bytes.size());
}

bool readThrough(ondemand::value value)
{
    return readThrough(value, 0);
}

bool rawJson(ondemand::value &value, std::string_view &out)
{
    ondemand::json_type type;
    if (value.type().get(type))
        return false;
    // raw_json covers the brackets and consumes the value, so it cannot be read again.
    if (type == ondemand::json_type::object) {
        ondemand::object object;
        return !value.get_object().get(object) && !object.raw_json().get(out);
    }
    if (type == ondemand::json_type::array) {
        ondemand::array array;
        return !value.get_array().get(array) && !array.raw_json().get(out);
    }
    // A scalar's token runs on over the white space after it.
    out = value.raw_json_token();
    while (!out.empty() &&
           (out.back() == ' ' || out.back() == '\n' || out.back() == '\r' || out.back() == '\t'))
        out.remove_suffix(1);
    // A token that is empty after trimming has no text and answers false.
    return !out.empty();
}

bool atEnd(ondemand::document &document)
{
    // Past the root value there is no location left.
    const char *location = nullptr;
    // Any other answer, a location included, means text follows the root.
    return document.current_location().get(location) == simdjson::OUT_OF_BOUNDS;
}

std::optional<QJsonValue> parseJsonValue(QByteArrayView text)
{
    // QJsonDocument reads only objects and arrays at the top: the value goes into an array.
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    // 42 becomes [42], an array of one. The text 1,2 becomes [1,2], of size 2, and is refused, so
    // the text must hold exactly one value.
    wrapped.append('[').append(text).append(']');
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

} // namespace quorvel
