/*
 * Converts the board records to and from JSON, one toJson overload and one reader per record, with
 * the helpers in the anonymous namespace doing the array work. stringList and listOf read arrays
 * and keep only elements of the expected JSON type, while toArray and arrayOf write them, arrayOf
 * choosing the toJson overload by element type. Optional members are written as JSON null through
 * fromOptional and read back through optString and optInt, so an absent value survives a round
 * trip as nullopt rather than as empty text or zero. The readers index with QJsonValue's
 * operator[], which gives undefined on a non-object, so each member then falls back to its
 * default.
 */
#include "board/board_json.h"

#include <cmath>

namespace quorvel {

namespace json {

std::optional<QString> optString(const QJsonValue &value)
{
    // isString is false for null and undefined as well, so a member that fromOptional wrote as
    // null reads back as nullopt, not as empty text.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<int> optInt(const QJsonValue &value)
{
    // JSON numbers are all doubles, so any number passes this test, including fractional ones.
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The bounds are int's range, checked before the cast because converting a non-finite or
    // out-of-range double to int is undefined behaviour: 3e9 gives nullopt, -2147483648.0 gives
    // the smallest int, and 2147483647.5 is over the bound and gives nullopt.
    if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0)
        return std::nullopt;
    // The cast truncates toward zero: 3.9 reads as 3 and -3.9 as -3.
    return static_cast<int>(d);
}

QJsonValue fromOptional(const std::optional<QString> &value)
{
    // Null is written rather than leaving the key out, so every record's object carries all its
    // members and optString reads nullopt back.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue fromOptional(const std::optional<int> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace json

using json::fromOptional;
using json::optInt;
using json::optString;

namespace {

// Non-string elements are dropped rather than read as empty text, so ["a", 1, null] reads as just
// "a"; a value that is not an array reads as an empty list, because toArray gives an empty array
// for it.
QStringList stringList(const QJsonValue &value)
{
    QStringList out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &v : array) {
        if (v.isString())
            out.append(v.toString());
    }
    return out;
}

QJsonArray toArray(const QList<QString> &list)
{
    QJsonArray out;
    for (const QString &s : list)
        out.append(s);
    return out;
}

// Only object elements are read, so a stray number or string in a stored array is skipped rather
// than turned into a record of defaults; the result can therefore be shorter than the array.
template <typename T, typename F> QList<T> listOf(const QJsonValue &value, F &&fromJson)
{
    QList<T> out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &v : array) {
        if (v.isObject())
            out.append(fromJson(v));
    }
    return out;
}

// The toJson call depends on T and is resolved when the template is used, by argument-dependent
// lookup on the record type, so it works for every record with a toJson overload in this
// namespace.
template <typename T> QJsonArray arrayOf(const QList<T> &list)
{
    QJsonArray out;
    for (const T &item : list)
        out.append(toJson(item));
    return out;
}

} // namespace

QJsonObject toJson(const Label &label)
{
    return {{QStringLiteral("id"), label.id},
            {QStringLiteral("name"), label.name},
            {QStringLiteral("color"), label.color}};
}

QJsonObject toJson(const User &user)
{
    return {{QStringLiteral("login"), user.login}, {QStringLiteral("avatarUrl"), user.avatarUrl}};
}

QJsonObject toJson(const Project &project)
{
    return {{QStringLiteral("id"), project.id},
            {QStringLiteral("title"), project.title},
            {QStringLiteral("number"), project.number},
            {QStringLiteral("url"), project.url},
            {QStringLiteral("closed"), project.closed}};
}

QJsonObject toJson(const Board &board)
{
    return {{QStringLiteral("project"), toJson(board.project)},
            {QStringLiteral("linkedRepos"), toArray(board.linkedRepos)},
            {QStringLiteral("sampleItemRepos"), toArray(board.sampleItemRepos)},
            {QStringLiteral("repoFullName"), fromOptional(board.repoFullName)},
            {QStringLiteral("owner"), board.owner},
            {QStringLiteral("ownerIsOrganization"), board.ownerIsOrganization}};
}

QJsonObject toJson(const RefusedOwner &owner)
{
    return {{QStringLiteral("login"), owner.login},
            {QStringLiteral("reason"), owner.reason},
            {QStringLiteral("fixUrl"), owner.fixUrl}};
}

QJsonObject toJson(const BoardList &list)
{
    return {{QStringLiteral("viewerLogin"), list.viewerLogin},
            {QStringLiteral("boards"), arrayOf(list.boards)},
            {QStringLiteral("refused"), arrayOf(list.refused)}};
}

QJsonObject toJson(const FieldOption &option)
{
    return {{QStringLiteral("id"), option.id},
            {QStringLiteral("name"), option.name},
            {QStringLiteral("color"), option.color}};
}

QJsonObject toJson(const ProjectField &field)
{
    QJsonObject out{{QStringLiteral("id"), field.id},
                    {QStringLiteral("name"), field.name},
                    {QStringLiteral("dataType"), field.dataType}};
    // Only single-select fields carry options on GitHub; keep the other fields as they came.
    if (!field.options.isEmpty() || field.dataType == QLatin1String("SINGLE_SELECT"))
        out.insert(QStringLiteral("options"), arrayOf(field.options));
    return out;
}

QJsonObject toJson(const ProjectColumns &columns)
{
    // A missing Status field is written as null; projectColumnsFromJson reads it back only when it
    // is an object, so null restores nullopt.
    return {{QStringLiteral("fields"), arrayOf(columns.fields)},
            {QStringLiteral("statusField"),
             columns.statusField ? QJsonValue(toJson(*columns.statusField)) : QJsonValue(QJsonValue::Null)}};
}

QJsonObject toJson(const Column &column)
{
    return {{QStringLiteral("id"), column.id},
            {QStringLiteral("name"), column.name},
            {QStringLiteral("color"), column.color},
            {QStringLiteral("count"), column.count}};
}

QJsonObject toJson(const Card &card)
{
    // Eight members are optional and go out as null when empty, so the reader can tell "no issue
    // number" or "no status" apart from 0 or empty text.
    return {{QStringLiteral("itemId"), card.itemId},
            {QStringLiteral("issueNumber"), fromOptional(card.issueNumber)},
            {QStringLiteral("title"), card.title},
            {QStringLiteral("body"), card.body},
            {QStringLiteral("url"), card.url},
            {QStringLiteral("labels"), arrayOf(card.labels)},
            {QStringLiteral("assignees"), arrayOf(card.assignees)},
            {QStringLiteral("commentCount"), card.commentCount},
            {QStringLiteral("statusOptionId"), fromOptional(card.statusOptionId)},
            {QStringLiteral("statusName"), fromOptional(card.statusName)},
            {QStringLiteral("type"), card.type},
            {QStringLiteral("author"), card.author},
            {QStringLiteral("authorAvatar"), card.authorAvatar},
            {QStringLiteral("createdAt"), card.createdAt},
            {QStringLiteral("updatedAt"), card.updatedAt},
            {QStringLiteral("issueNodeId"), fromOptional(card.issueNodeId)},
            {QStringLiteral("state"), fromOptional(card.state)},
            {QStringLiteral("sourceRepoFullName"), fromOptional(card.sourceRepoFullName)}};
}

QJsonArray toJson(const CardList &cards)
{
    return arrayOf(cards);
}

QJsonArray toJson(const QList<Label> &labels)
{
    return arrayOf(labels);
}

Label labelFromJson(const QJsonValue &value)
{
    // toString gives empty text for a missing or non-string member, so a damaged label reads as
    // one with empty id, name and colour.
    return Label{value[QLatin1String("id")].toString(), value[QLatin1String("name")].toString(),
                 value[QLatin1String("color")].toString()};
}

User userFromJson(const QJsonValue &value)
{
    return User{value[QLatin1String("login")].toString(), value[QLatin1String("avatarUrl")].toString()};
}

Project projectFromJson(const QJsonValue &value)
{
    Project p;
    p.id = value[QLatin1String("id")].toString();
    p.title = value[QLatin1String("title")].toString();
    // A missing, non-numeric or out-of-range number reads as 0.
    p.number = optInt(value[QLatin1String("number")]).value_or(0);
    p.url = value[QLatin1String("url")].toString();
    // toBool gives false for a missing member, so a project whose flag was lost reads as open.
    p.closed = value[QLatin1String("closed")].toBool();
    return p;
}

Board boardFromJson(const QJsonValue &value)
{
    Board b;
    // A missing project object reads as a Project with an empty id, which the remembered-board
    // code treats as no board.
    b.project = projectFromJson(value[QLatin1String("project")]);
    b.linkedRepos = stringList(value[QLatin1String("linkedRepos")]);
    b.sampleItemRepos = stringList(value[QLatin1String("sampleItemRepos")]);
    // Unlike owner, repoFullName stays optional, so null reads as nullopt and is kept apart from
    // empty text.
    b.repoFullName = optString(value[QLatin1String("repoFullName")]);
    b.owner = value[QLatin1String("owner")].toString();
    b.ownerIsOrganization = value[QLatin1String("ownerIsOrganization")].toBool();
    return b;
}

RefusedOwner refusedOwnerFromJson(const QJsonValue &value)
{
    return RefusedOwner{value[QLatin1String("login")].toString(), value[QLatin1String("reason")].toString(),
                        value[QLatin1String("fixUrl")].toString()};
}

BoardList boardListFromJson(const QJsonValue &value)
{
    BoardList list;
    list.viewerLogin = value[QLatin1String("viewerLogin")].toString();
    list.boards = listOf<Board>(value[QLatin1String("boards")], boardFromJson);
    list.refused = listOf<RefusedOwner>(value[QLatin1String("refused")], refusedOwnerFromJson);
    return list;
}

FieldOption fieldOptionFromJson(const QJsonValue &value)
{
    return FieldOption{value[QLatin1String("id")].toString(), value[QLatin1String("name")].toString(),
                       value[QLatin1String("color")].toString()};
}

ProjectField projectFieldFromJson(const QJsonValue &value)
{
    ProjectField f;
    f.id = value[QLatin1String("id")].toString();
    f.name = value[QLatin1String("name")].toString();
    f.dataType = value[QLatin1String("dataType")].toString();
    f.options = listOf<FieldOption>(value[QLatin1String("options")], fieldOptionFromJson);
    return f;
}

ProjectColumns projectColumnsFromJson(const QJsonValue &value)
{
    ProjectColumns c;
    c.fields = listOf<ProjectField>(value[QLatin1String("fields")], projectFieldFromJson);
    const QJsonValue status = value[QLatin1String("statusField")];
    // Only an object becomes the Status field; null, as toJson writes it for none, leaves
    // statusField empty.
    if (status.isObject())
        c.statusField = projectFieldFromJson(status);
    return c;
}

Column columnFromJson(const QJsonValue &value)
{
    return Column{value[QLatin1String("id")].toString(), value[QLatin1String("name")].toString(),
                  value[QLatin1String("color")].toString(),
                  optInt(value[QLatin1String("count")]).value_or(0)};
}

Card cardFromJson(const QJsonValue &value)
{
    Card c;
    c.itemId = value[QLatin1String("itemId")].toString();
    // issueNumber stays optional (a card need not have one), while commentCount below defaults to
    // 0.
    c.issueNumber = optInt(value[QLatin1String("issueNumber")]);
    c.title = value[QLatin1String("title")].toString();
    c.body = value[QLatin1String("body")].toString();
    c.url = value[QLatin1String("url")].toString();
    c.labels = listOf<Label>(value[QLatin1String("labels")], labelFromJson);
    c.assignees = listOf<User>(value[QLatin1String("assignees")], userFromJson);
    c.commentCount = optInt(value[QLatin1String("commentCount")]).value_or(0);
    c.statusOptionId = optString(value[QLatin1String("statusOptionId")]);
    c.statusName = optString(value[QLatin1String("statusName")]);
    c.type = value[QLatin1String("type")].toString();
    c.author = value[QLatin1String("author")].toString();
    c.authorAvatar = value[QLatin1String("authorAvatar")].toString();
    c.createdAt = value[QLatin1String("createdAt")].toString();
    c.updatedAt = value[QLatin1String("updatedAt")].toString();
    c.issueNodeId = optString(value[QLatin1String("issueNodeId")]);
    c.state = optString(value[QLatin1String("state")]);
    c.sourceRepoFullName = optString(value[QLatin1String("sourceRepoFullName")]);
    return c;
}

// Reads the array itself, matching toJson(const CardList &), which writes a bare array rather than
// an object.
CardList cardListFromJson(const QJsonValue &value)
{
    return listOf<Card>(value, cardFromJson);
}

QList<Label> labelListFromJson(const QJsonValue &value)
{
    return listOf<Label>(value, labelFromJson);
}

} // namespace quorvel
