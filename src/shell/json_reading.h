#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>

#include <optional>
#include <simdjson.h>
#include <string_view>

// The large documents the program reads at start ("query-cache.json" holds up to 25 MiB) are read
// with simdjson's on-demand reader, straight into records: a QJsonDocument of such a file, walked
// afterwards, costs several times more. simdjson checks what it is asked to read but skips the rest
// without looking inside, so every value the program does not use is read through (readThrough) or
// handed to Qt's reader: a document Qt would refuse is never taken for a good one. The readers give
// up on anything unusual (a repeated member, a value of another type), and their callers then let
// Qt's reader decide, so a document is never read differently from how Qt reads it.
namespace quorvel {

namespace ondemand = simdjson::ondemand;

// JSON text, and where the buffer it lies in ends: simdjson reads up to SIMDJSON_PADDING bytes past
// the end of a text.
struct JsonText {
    std::string_view text;
    const char *bufferEnd = nullptr;

    [[nodiscard]] bool padded() const;
    [[nodiscard]] simdjson::padded_string_view view() const;
    // A part of this text (a value's text, from a reader of it): it lies in the same buffer.
    [[nodiscard]] JsonText part(std::string_view piece) const { return {piece, bufferEnd}; }
};

// Parsers kept by a reader of many texts: their memory is taken once and used again, instead of
// fresh pages for every text.
struct JsonParsers {
    ondemand::parser main;
    ondemand::parser parts; // for a part read on its own while `main` is busy
};

// Where the buffer of `bytes` ends: its capacity, which the readers may read (never write).
[[nodiscard]] const char *bufferEnd(const QByteArray &bytes);

// Calls `read` with `text` as simdjson may read it: where it lies when its buffer goes on far
// enough past its end, else a padded copy that lives for the call.
template <typename Read> auto withPadding(QByteArrayView text, const char *end, Read read)
{
    const JsonText inPlace{std::string_view(text.data(), size_t(text.size())), end};
    if (inPlace.padded())
        return read(inPlace);
    const simdjson::padded_string copy(text.data(), size_t(text.size()));
    return read(JsonText{std::string_view(copy.data(), copy.size()),
                         copy.data() + copy.size() + simdjson::SIMDJSON_PADDING});
}

// Reads `value` to its end and checks all of it; false when it is not valid JSON or nests deeper
// than the readers go.
[[nodiscard]] bool readThrough(ondemand::value value);
// The text of `value`, which is consumed; false when it cannot be had.
[[nodiscard]] bool rawJson(ondemand::value &value, std::string_view &out);
// True when nothing follows the document's root value, which was read.
[[nodiscard]] bool atEnd(ondemand::document &document);

// Unescapes the text of a JSON string (what lies between its quotes, its UTF-8 already checked) to
// `out`, which may be the text's own place: what is written never passes what is read. The end of
// what was written, or nullptr for a text Qt's reader reads otherwise or refuses (a bad escape, a
// lone surrogate, a control character), which is then left to it.
[[nodiscard]] char *unescapeJsonText(std::string_view text, char *out);

// One value of UTF-8 JSON text, parsed by Qt: the small values the readers leave to it.
[[nodiscard]] std::optional<QJsonValue> parseJsonValue(QByteArrayView text);
[[nodiscard]] inline std::optional<QJsonValue> parseJsonValue(std::string_view text)
{
    return parseJsonValue(QByteArrayView(text.data(), qsizetype(text.size())));
}

} // namespace quorvel
