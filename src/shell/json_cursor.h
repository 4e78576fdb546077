#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>

// A forward-only reader over JSON text, for the few large documents the program reads at start
// ("query-cache.json" holds up to 25 MiB). Building a QJsonDocument of such a file, then walking it,
// costs several times more than reading the values straight into records. The reader is strict:
// anything it does not understand makes it fail, and callers then fall back to QJsonDocument, so
// a document is never read differently from how Qt would read it.
namespace quorvel {

// `Unit` is char (UTF-8 bytes) or char16_t (the text of a QString).
template <typename Unit> class JsonCursor {
public:
    JsonCursor(const Unit *begin, const Unit *end) : m_pos(begin), m_end(end) {}

    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] const Unit *position() const { return m_pos; }
    [[nodiscard]] bool atEnd();

    // The next value's first character, after white space ('"', '{', '[', 't', 'f', 'n', a digit
    // or '-'), or 0 at the end.
    [[nodiscard]] char16_t peek();
    // Consumes `c` (after white space); false, without failing, when something else comes.
    bool accept(char16_t c);
    // Consumes `c` or fails.
    bool expect(char16_t c);

    // Inside an object or array: true while another member follows, consuming the comma;
    // consumes the closing bracket and answers false at its end. `first` is the caller's flag.
    bool next(char16_t close, bool &first);

    bool readString(QString &out);
    bool readNumber(double &out);
    // Skips any value; `begin`/`end` (when given) receive where it lies.
    bool skipValue(const Unit **begin = nullptr, const Unit **end = nullptr);

    // Fails for good; every later call fails too.
    bool fail()
    {
        m_failed = true;
        m_pos = m_end;
        return false;
    }

private:
    void skipSpace();
    bool skipString();
    bool readLiteral(const char *word);
    bool readEscapes(QString &out, const Unit *from);

    const Unit *m_pos;
    const Unit *m_end;
    bool m_failed = false;
    int m_depth = 0;
};

using Utf8Cursor = JsonCursor<char>;
using Utf16Cursor = JsonCursor<char16_t>;

// Unescapes where it lies a string the cursor has read or skipped without failing: `open` is its
// opening quote and `close` its closing one. The UTF-8 is written from `open` on (it is never
// longer than the escaped text); answers its length.
qsizetype unescapeInPlace(char *open, const char *close);

// Appends `utf8` (valid UTF-8) as a JSON string, quotes included, escaped as Qt's writer does.
void appendJsonString(QByteArray &out, QByteArrayView utf8);

// One value of UTF-8 JSON text, parsed by Qt (used for the small values the fast readers leave).
[[nodiscard]] std::optional<QJsonValue> parseJsonValue(QByteArrayView text);
[[nodiscard]] std::optional<QJsonValue> parseJsonValue(QStringView text);

} // namespace quorvel
