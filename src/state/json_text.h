#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace quorvel {

// Store files and local storage hold texts; structured values travel as their JSON text.

// The compact JSON text of any JSON value, scalars included.
[[nodiscard]] QString jsonText(const QJsonValue &value);
// The value a JSON text stands for; nothing when the text is not exactly one JSON value.
[[nodiscard]] std::optional<QJsonValue> parseJsonText(const QString &text);

} // namespace quorvel
