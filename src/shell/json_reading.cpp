#include "shell/json_reading.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace quorvel {

namespace {

// Deeper nesting than any document of ours; a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 512;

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
        return !value.is_null().get(null) && null;
    }
    }
    return false;
}

} // namespace

bool JsonText::padded() const
{
    return bufferEnd && bufferEnd - text.data() >= qsizetype(text.size() + simdjson::SIMDJSON_PADDING);
}

simdjson::padded_string_view JsonText::view() const
{
    return simdjson::padded_string_view(text.data(), text.size(), size_t(bufferEnd - text.data()));
}

const char *bufferEnd(const QByteArray &bytes)
{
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
    return !out.empty();
}

bool atEnd(ondemand::document &document)
{
    // Past the root value there is no location left.
    const char *location = nullptr;
    return document.current_location().get(location) == simdjson::OUT_OF_BOUNDS;
}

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

} // namespace quorvel
