/*
 * Reads JSON straight from the bytes of UTF-8 text or the units of UTF-16 text, and adds helpers
 * that unescape, escape and parse single values. JsonCursor walks m_pos towards m_end, and each
 * read skips whitespace first. Once the cursor has failed, accept and next refuse to move, so a
 * caller can chain reads and check once at the end. A string with no escapes is copied in one run;
 * one with escapes goes through a buffered slow path. skipValue checks a value without building it
 * and bounds nesting with kMaxDepth.
 */
#include "shell/json_cursor.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cstring>

namespace quorvel {

namespace {

// Deeper nesting than any document of ours; a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 512;

inline bool isSpace(char16_t c)
{
    // Only the four whitespace characters JSON allows are skipped; a form feed or a non-breaking
    // space stays where it is.
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

inline bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

inline int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Widens through unsigned char, so a UTF-8 byte of 0x80 or more becomes a unit above 0x7F rather
// than a negative one, and never equals an ASCII character.
inline char16_t unit(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

inline char16_t unit(char16_t c)
{
    return c;
}

// Where the next '"', '\\' or control character lies: a string is mostly a long run of plain
// characters, and UTF-8 text is looked at eight bytes at a time.
inline const char *findSpecial(const char *p, const char *end)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    // Eight bytes are loaded into one word with memcpy, which needs no alignment; any block the
    // test flags is scanned again byte by byte below.
    while (end - p >= 8) {
        quint64 x = 0;
        std::memcpy(&x, p, 8);
        // XOR with the quote repeated in every byte zeroes each byte that is a quote; the same is
        // done for the backslash.
        const quint64 quote = x ^ (ones * '"');
        const quint64 slash = x ^ (ones * '\\');
        // A byte of zero in `quote` or `slash`, or a byte below 0x20 in `x`, sets its high bit.
        if ((((quote - ones) & ~quote) | ((slash - ones) & ~slash) | ((x - ones * 0x20) & ~x)) & highs)
            break;
        p += 8;
    }
    // Finishes one unit at a time, over the tail shorter than eight bytes or over the flagged
    // block, so p stops exactly on the special byte.
    while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
        ++p;
    return p;
}

inline const char16_t *findSpecial(const char16_t *p, const char16_t *end)
{
    while (p < end && *p != u'"' && *p != u'\\' && *p >= 0x20)
        ++p;
    return p;
}

// Unescaped text is gathered in the input's own encoding and turned into a QString once.
template <typename Unit> struct TextBuffer;

// Writes `c` as UTF-8 at `out`; answers the end of what it wrote.
char *encodeUtf8(char32_t c, char *out)
{
    // Example: U+00E9 is below 0x800 and becomes 0xC3 0xA9. Callers give four bytes of room,
    // enough for any code point up to 0x10FFFF.
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

template <> struct TextBuffer<char> {
    QByteArray units;
    void reserve(qsizetype n) { units.reserve(n); }
    void append(const char *begin, const char *end) { units.append(begin, end - begin); }
    // A single unit that arrives here is never a surrogate, because readEscapes sends pairs
    // through appendPair and rejects lone halves, so encoding it alone gives valid UTF-8.
    void append(char16_t c)
    {
        char encoded[4];
        units.append(encoded, encodeUtf8(c, encoded) - encoded);
    }
    void appendPair(char16_t high, char16_t low)
    {
        char encoded[4];
        units.append(encoded, encodeUtf8(QChar::surrogateToUcs4(high, low), encoded) - encoded);
    }
    void moveTo(QString &out) { out = QString::fromUtf8(units); }
};

template <> struct TextBuffer<char16_t> {
    QString units;
    void reserve(qsizetype n) { units.reserve(n); }
    void append(const char16_t *begin, const char16_t *end) { units.append(QStringView(begin, end - begin)); }
    void append(char16_t c) { units.append(QChar(c)); }
    void appendPair(char16_t high, char16_t low)
    {
        units.append(QChar(high));
        units.append(QChar(low));
    }
    // The gathered UTF-16 is moved into the result, not copied.
    void moveTo(QString &out) { out = std::move(units); }
};

void appendRun(QString &out, const char *begin, const char *end)
{
    // Member names and most values are ASCII: widened straight into `out`, which keeps its buffer
    // when a name is read into the same string again.
    const QLatin1StringView run(begin, end - begin);
    // A run with any byte of 0x80 or more is decoded as UTF-8 instead; taken as Latin-1, each such
    // byte would become a character of its own.
    if (QtPrivate::isAscii(run))
        out.append(run);
    else
        out.append(QString::fromUtf8(begin, end - begin));
}

void appendRun(QString &out, const char16_t *begin, const char16_t *end)
{
    out.append(QStringView(begin, end - begin));
}

// Text of a QString may hold a lone surrogate, which UTF-8 (and so Qt's reader) cannot carry.
bool surrogatesPaired(const char16_t *begin, const char16_t *end)
{
    for (const char16_t *p = begin; p < end; ++p) {
        if (*p < 0xD800 || *p > 0xDFFF)
            continue;
        if (*p > 0xDBFF || p + 1 >= end || p[1] < 0xDC00 || p[1] > 0xDFFF)
            return false;
        ++p;
    }
    return true;
}

bool surrogatesPaired(const char *, const char *)
{
    return true; // UTF-8 input is validated as a whole by its caller
}

} // namespace

template <typename Unit> void JsonCursor<Unit>::skipSpace()
{
    while (m_pos < m_end && isSpace(unit(*m_pos)))
        ++m_pos;
}

template <typename Unit> bool JsonCursor<Unit>::atEnd()
{
    skipSpace();
    return m_pos == m_end;
}

template <typename Unit> char16_t JsonCursor<Unit>::peek()
{
    skipSpace();
    return m_pos < m_end ? unit(*m_pos) : char16_t(0);
}

template <typename Unit> bool JsonCursor<Unit>::accept(char16_t c)
{
    // m_failed is checked after peek, so a failed cursor never advances, even when the next
    // character matches.
    if (peek() != c || m_failed)
        return false;
    ++m_pos;
    return true;
}

template <typename Unit> bool JsonCursor<Unit>::expect(char16_t c)
{
    return accept(c) || fail();
}

// Drives a loop over members or elements. It answers false at the closing bracket, which it
// consumes, or on error, and from the second item on it demands a comma first. Example: in "[1,2]"
// the first call sees 1 with no comma, the second consumes ",", and the third consumes "]" and
// ends the loop.
template <typename Unit> bool JsonCursor<Unit>::next(char16_t close, bool &first)
{
    if (m_failed)
        return false;
    if (accept(close))
        return false;
    if (!first && !expect(u','))
        return false;
    first = false;
    return true;
}

template <typename Unit> bool JsonCursor<Unit>::readString(QString &out)
{
    out.resize(0); // keeps the buffer of a reused key
    if (!expect(u'"'))
        return false;
    // start is the first unit after the opening quote; readEscapes copies from here.
    const Unit *start = m_pos;
    while ((m_pos = findSpecial(m_pos, m_end)) < m_end) {
        const char16_t c = unit(*m_pos);
        if (c == u'"') {
            if (!surrogatesPaired(start, m_pos))
                return fail();
            // With no escapes, the text between the quotes is appended as it stands.
            appendRun(out, start, m_pos);
            ++m_pos;
            return true;
        }
        if (c == u'\\')
            return readEscapes(out, start);
        if (c < 0x20)
            return fail();
        ++m_pos;
    }
    // Reaching m_end with no closing quote means the string is unterminated.
    return fail();
}

// The slow path of a string that holds escapes: runs between them are copied whole, into a
// buffer as long as the escaped text (never shorter than what it unescapes to).
template <typename Unit> bool JsonCursor<Unit>::readEscapes(QString &out, const Unit *from)
{
    // Finds the closing quote first, stepping two units over each backslash so that an escaped
    // quote does not end the string. A backslash as the last unit jumps past m_end, and the check
    // below treats that as unterminated too.
    const Unit *close = m_pos;
    while (close < m_end && unit(*close) != u'"')
        close += unit(*close) == u'\\' ? 2 : 1;
    if (close >= m_end)
        return fail();
    TextBuffer<Unit> buffer;
    buffer.reserve(close - from);
    const Unit *run = from;
    // m_pos starts at the first backslash. Plain units only advance it, and each escape first
    // flushes the run before it into the buffer.
    while (m_pos < close) {
        const char16_t c = unit(*m_pos);
        if (c < 0x20)
            return fail();
        if (c != u'\\') {
            ++m_pos;
            continue;
        }
        if (!surrogatesPaired(run, m_pos))
            return fail();
        buffer.append(run, m_pos);
        // m_pos[1] is always inside the input, because the scan above took two units per backslash
        // and stopped on a quote before m_end.
        const char16_t e = unit(m_pos[1]);
        m_pos += 2;
        switch (e) {
        case u'"':
            buffer.append(u'"');
            break;
        case u'\\':
            buffer.append(u'\\');
            break;
        case u'/':
            buffer.append(u'/');
            break;
        case u'b':
            buffer.append(u'\b');
            break;
        case u'f':
            buffer.append(u'\f');
            break;
        case u'n':
            buffer.append(u'\n');
            break;
        case u'r':
            buffer.append(u'\r');
            break;
        case u't':
            buffer.append(u'\t');
            break;
        case u'u': {
            const auto hex4 = [this, close](char16_t &value) {
                if (close - m_pos < 4)
                    return false;
                int v = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = hexValue(unit(m_pos[i]));
                    if (h < 0)
                        return false;
                    v = v * 16 + h;
                }
                m_pos += 4;
                value = char16_t(v);
                return true;
            };
            char16_t value = 0;
            if (!hex4(value))
                return fail();
            if (value >= 0xDC00 && value <= 0xDFFF)
                return fail(); // a low half with no high half before it
            if (value >= 0xD800 && value <= 0xDBFF) {
                char16_t low = 0;
                if (close - m_pos < 6 || unit(m_pos[0]) != u'\\' || unit(m_pos[1]) != u'u')
                    return fail();
                m_pos += 2;
                if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return fail();
                buffer.appendPair(value, low);
            } else {
                buffer.append(value);
            }
            break;
        }
        default:
            return fail();
        }
        // The next run of plain units starts after the escape.
        run = m_pos;
    }
    if (!surrogatesPaired(run, close))
        return fail();
    buffer.append(run, close);
    // Leaves the cursor just past the closing quote, as the fast path does.
    m_pos = close + 1;
    buffer.moveTo(out);
    return true;
}

template <typename Unit> bool JsonCursor<Unit>::skipString()
{
    if (!expect(u'"'))
        return false;
    const Unit *start = m_pos;
    while ((m_pos = findSpecial(m_pos, m_end)) < m_end) {
        const char16_t c = unit(*m_pos);
        if (c == u'"') {
            if (!surrogatesPaired(start, m_pos))
                return fail();
            ++m_pos;
            return true;
        }
        if (c < 0x20)
            return fail();
        if (c == u'\\') {
            // A backslash as the last unit has nothing to escape.
            if (m_end - m_pos < 2)
                return fail();
            const char16_t e = unit(m_pos[1]);
            // start - 1 is the opening quote, so readString checks the whole string again, hex
            // digits and surrogate pairs included.
            if (e == u'u') {
                // Validated the same way as when read.
                QString ignored;
                m_pos = start - 1;
                return readString(ignored);
            }
            if (e != u'"' && e != u'\\' && e != u'/' && e != u'b' && e != u'f' && e != u'n' && e != u'r' &&
                e != u't')
                return fail();
            m_pos += 2;
            continue;
        }
        ++m_pos;
    }
    return fail();
}

// Follows JSON's grammar: an optional minus, then a single 0 or digits with no leading zero, then
// an optional fraction and exponent, each needing at least one digit. Example: "-0.5e+3" passes,
// "01" reads only "0" and leaves "1" for the caller, and "1." and "+1" fail.
template <typename Unit> bool JsonCursor<Unit>::readNumber(double &out)
{
    skipSpace();
    const Unit *start = m_pos;
    if (m_pos < m_end && unit(*m_pos) == u'-')
        ++m_pos;
    if (m_pos >= m_end || !isDigit(unit(*m_pos)))
        return fail();
    if (unit(*m_pos) == u'0') {
        ++m_pos;
    } else {
        while (m_pos < m_end && isDigit(unit(*m_pos)))
            ++m_pos;
    }
    if (m_pos < m_end && unit(*m_pos) == u'.') {
        ++m_pos;
        if (m_pos >= m_end || !isDigit(unit(*m_pos)))
            return fail();
        while (m_pos < m_end && isDigit(unit(*m_pos)))
            ++m_pos;
    }
    if (m_pos < m_end && (unit(*m_pos) == u'e' || unit(*m_pos) == u'E')) {
        ++m_pos;
        if (m_pos < m_end && (unit(*m_pos) == u'+' || unit(*m_pos) == u'-'))
            ++m_pos;
        if (m_pos >= m_end || !isDigit(unit(*m_pos)))
            return fail();
        while (m_pos < m_end && isDigit(unit(*m_pos)))
            ++m_pos;
    }
    // Numbers are short and plain ASCII: from_chars needs no locale.
    char buffer[64];
    const qsizetype length = m_pos - start;
    // A number of 64 or more characters is refused rather than cut short.
    if (length >= qsizetype(sizeof buffer))
        return fail();
    for (qsizetype i = 0; i < length; ++i)
        buffer[i] = char(unit(start[i]));
    // An exponent out of range makes from_chars report result_out_of_range, so "1e999" fails.
    const auto result = std::from_chars(buffer, buffer + length, out);
    if (result.ec != std::errc() || result.ptr != buffer + length)
        return fail();
    return true;
}

// The cursor must be on the word's first character. Input that ends after "tru" fails, and so does
// "nul1". What follows the word is not looked at, so "trueX" reads "true" and leaves "X".
template <typename Unit> bool JsonCursor<Unit>::readLiteral(const char *word)
{
    for (const char *w = word; *w; ++w, ++m_pos) {
        if (m_pos >= m_end || unit(*m_pos) != char16_t(*w))
            return fail();
    }
    return true;
}

// When begin and end are given, they receive the span of the value's text, with leading whitespace
// already skipped by peek.
template <typename Unit> bool JsonCursor<Unit>::skipValue(const Unit **begin, const Unit **end)
{
    const char16_t c = peek();
    if (begin)
        *begin = m_pos;
    bool ok = false;
    if (c == u'"') {
        ok = skipString();
    } else if (c == u'{' || c == u'[') {
        // m_depth counts the brackets open through the recursion; with kMaxDepth at 512, the 513th
        // nested bracket fails before the cursor goes deeper.
        if (++m_depth > kMaxDepth)
            return fail();
        ++m_pos;
        const char16_t close = c == u'{' ? u'}' : u']';
        bool first = true;
        while (next(close, first)) {
            // In an object, each member name is checked as a string and must be followed by a
            // colon before its value.
            if (close == u'}' && (!skipString() || !expect(u':')))
                break;
            if (!skipValue())
                break;
        }
        --m_depth;
        ok = !m_failed;
    } else if (c == u't') {
        ok = readLiteral("true");
    } else if (c == u'f') {
        ok = readLiteral("false");
    } else if (c == u'n') {
        ok = readLiteral("null");
    } else {
        double ignored = 0;
        ok = readNumber(ignored);
    }
    if (end)
        *end = m_pos;
    return ok && !m_failed;
}

// The template's members are defined only here, so char and char16_t are the only unit types the
// cursor can be used with.
template class JsonCursor<char>;
template class JsonCursor<char16_t>;

qsizetype unescapeInPlace(char *open, const char *close)
{
    char *out = open;
    const char *in = open + 1;
    const auto hex4 = [](const char *p) {
        int v = 0;
        for (int i = 0; i < 4; ++i)
            v = v * 16 + hexValue(unit(p[i]));
        return char32_t(v);
    };
    while (in < close) {
        const auto *slash = static_cast<const char *>(std::memchr(in, '\\', close - in));
        const char *runEnd = slash ? slash : close;
        // memmove rather than memcpy, because out and in lie in the same buffer and overlap once
        // an escape has shrunk the text.
        std::memmove(out, in, runEnd - in);
        out += runEnd - in;
        in = runEnd;
        if (!slash)
            break;
        const char e = in[1];
        in += 2;
        switch (e) {
        case 'b':
            *out++ = '\b';
            break;
        case 'f':
            *out++ = '\f';
            break;
        case 'n':
            *out++ = '\n';
            break;
        case 'r':
            *out++ = '\r';
            break;
        case 't':
            *out++ = '\t';
            break;
        case 'u': {
            // The cursor has checked the digits and that surrogates come in pairs.
            char32_t c = hex4(in);
            in += 4;
            if (c >= 0xD800 && c <= 0xDBFF) {
                // For a pair, in now points at the low half's backslash; its digits start two
                // bytes further on, and the six bytes are consumed together.
                c = QChar::surrogateToUcs4(char16_t(c), char16_t(hex4(in + 2)));
                in += 6;
            }
            out = encodeUtf8(c, out);
            break;
        }
        default: // '"', '\\' and '/' stand for themselves
            *out++ = e;
        }
    }
    return out - open;
}

// Quotes utf8 as a JSON string, escaping the quote, the backslash and every byte below 0x20. Bytes
// of 0x80 or more pass through unchanged, so valid UTF-8 stays valid, and runs of plain bytes are
// appended whole.
void appendJsonString(QByteArray &out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    // Reserves room for the text, its two quotes and about one escape in every eight bytes; more
    // escapes only make the array grow.
    out.reserve(out.size() + utf8.size() + utf8.size() / 8 + 2);
    out.append('"');
    const char *run = utf8.data();
    const char *const end = utf8.data() + utf8.size();
    for (const char *p = run; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escaped, sizeof escaped);
        }
        }
    }
    out.append(run, end - run);
    out.append('"');
}

// Example: "42" becomes "[42]", a one-element array, and 42 is answered. "1,2" gives two elements
// and "" gives none, so both answer nothing, and "1 2" fails to parse.
std::optional<QJsonValue> parseJsonValue(QByteArrayView text)
{
    // QJsonDocument reads only objects and arrays at the top: the value goes into an array.
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

std::optional<QJsonValue> parseJsonValue(QStringView text)
{
    // The UTF-16 text is converted to UTF-8, whose temporary array lasts until the call returns,
    // and is read the same way.
    return parseJsonValue(QByteArrayView(text.toUtf8()));
}

} // namespace quorvel
