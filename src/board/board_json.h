#pragma once

#include "model/board_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// JSON form of the board records, as kept in "query-cache.json". Each fromJson accepts
// whatever toJson wrote and never fails: a member that is missing or of the wrong type reads
// as its default (empty text, zero, null), so a damaged file cannot crash the board.
namespace quorvel {

[[nodiscard]] QJsonObject toJson(const Label &label);
[[nodiscard]] QJsonObject toJson(const User &user);
[[nodiscard]] QJsonObject toJson(const Project &project);
[[nodiscard]] QJsonObject toJson(const Board &board);
[[nodiscard]] QJsonObject toJson(const RefusedOwner &owner);
[[nodiscard]] QJsonObject toJson(const BoardList &list);
[[nodiscard]] QJsonObject toJson(const FieldOption &option);
[[nodiscard]] QJsonObject toJson(const ProjectField &field);
[[nodiscard]] QJsonObject toJson(const ProjectColumns &columns);
[[nodiscard]] QJsonObject toJson(const Column &column);
[[nodiscard]] QJsonObject toJson(const Card &card);
[[nodiscard]] QJsonArray toJson(const CardList &cards);
[[nodiscard]] QJsonArray toJson(const QList<Label> &labels);

[[nodiscard]] Label labelFromJson(const QJsonValue &value);
[[nodiscard]] User userFromJson(const QJsonValue &value);
[[nodiscard]] Project projectFromJson(const QJsonValue &value);
[[nodiscard]] Board boardFromJson(const QJsonValue &value);
[[nodiscard]] RefusedOwner refusedOwnerFromJson(const QJsonValue &value);
[[nodiscard]] BoardList boardListFromJson(const QJsonValue &value);
[[nodiscard]] FieldOption fieldOptionFromJson(const QJsonValue &value);
[[nodiscard]] ProjectField projectFieldFromJson(const QJsonValue &value);
[[nodiscard]] ProjectColumns projectColumnsFromJson(const QJsonValue &value);
[[nodiscard]] Column columnFromJson(const QJsonValue &value);
[[nodiscard]] Card cardFromJson(const QJsonValue &value);
[[nodiscard]] CardList cardListFromJson(const QJsonValue &value);
[[nodiscard]] QList<Label> labelListFromJson(const QJsonValue &value);

// Tolerant readers of JSON values, shared by the mappers of GitHub's answers.
namespace json {
// The text, or nullopt when the value is not a string (missing, null, number...).
[[nodiscard]] std::optional<QString> optString(const QJsonValue &value);
// The whole number, or nullopt when the value is not a finite number.
[[nodiscard]] std::optional<int> optInt(const QJsonValue &value);
[[nodiscard]] QJsonValue fromOptional(const std::optional<QString> &value);
[[nodiscard]] QJsonValue fromOptional(const std::optional<int> &value);
} // namespace json

} // namespace quorvel
