#pragma once

#include "model/board_types.h"
#include "shell/json_reading.h"

#include <QByteArrayView>
#include <optional>

// Cards read straight from the JSON text of "query-cache.json" with simdjson, without building a
// JSON tree first: a board of 2000 cards is most of a restore. The result is always what
// cardListFromJson gives for the same text; for anything unusual (a member of an unexpected type, a
// repeated member) the reader gives up and the caller uses cardListFromJson.
namespace quorvel {

// `text` is valid UTF-8 with simdjson's padding after it in its buffer.
[[nodiscard]] std::optional<CardList> readCardList(const JsonText &text, JsonParsers &parsers);
// The same for any UTF-8 text (copied once when its buffer has no room after it).
[[nodiscard]] std::optional<CardList> readCardList(QByteArrayView jsonText);

} // namespace quorvel
