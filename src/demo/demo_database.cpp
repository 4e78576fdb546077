/*
 * Saves the demo database as compact JSON text, reads it back, and finds records in it. Each
 * record type has a pair of converters to and from JSON. demoDatabaseToJson and
 * demoDatabaseFromText run them over each list through the generic arrayOf and readList loops.
 * Reading is lenient: missing or mistyped fields fall back to empty or default values, and only
 * the parse, version and items checks reject a text. The lookups scan the vectors in order and
 * return pointers into them, which callers use to edit records in place.
 */
#include "demo/demo_database.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace quorvel {

namespace {

// Repository names compare ignoring letter case, so "Cafe/Site" and "cafe/site" name the same
// repository; the full-name lookups below rely on this.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An absent text is written as JSON null rather than left out, so the key is always present in the
// stored object.
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Anything that is not a JSON string reads back as none, including null, a missing key or a
// number; this mirrors optionalText.
std::optional<QString> readOptionalText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

QJsonArray textList(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// A value that is not an array gives an empty list; entries that are not strings become empty
// strings rather than being skipped, so the list keeps its length.
QStringList readTextList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &entry : value.toArray())
        out.append(entry.toString());
    return out;
}

// Converts each record in vector order, which keeps the order of cards, labels and options across
// a save and load.
template <typename T, typename Convert> QJsonArray arrayOf(const std::vector<T> &list, Convert convert)
{
    QJsonArray out;
    for (const T &entry : list)
        out.append(convert(entry));
    return out;
}

// Non-object entries become empty objects and so records with default fields; none is dropped, so
// positions match the stored array.
template <typename T, typename Convert> std::vector<T> readList(const QJsonValue &value, Convert convert)
{
    std::vector<T> out;
    for (const QJsonValue &entry : value.toArray())
        out.push_back(convert(entry.toObject()));
    return out;
}

QJsonObject optionToJson(const DemoOption &o)
{
    return {
        {QStringLiteral("id"), o.id}, {QStringLiteral("name"), o.name}, {QStringLiteral("color"), o.color}};
}

DemoOption optionFromJson(const QJsonObject &o)
{
    return {o.value(QLatin1String("id")).toString(), o.value(QLatin1String("name")).toString(),
            o.value(QLatin1String("color")).toString()};
}

QJsonObject projectToJson(const DemoProject &p)
{
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("title"), p.title},
            {QStringLiteral("number"), p.number},
            {QStringLiteral("repos"), textList(p.repos)},
            {QStringLiteral("statusFieldId"), p.statusFieldId},
            {QStringLiteral("options"), arrayOf(p.options, optionToJson)}};
}

DemoProject projectFromJson(const QJsonObject &o)
{
    DemoProject p;
    p.id = o.value(QLatin1String("id")).toString();
    p.title = o.value(QLatin1String("title")).toString();
    p.number = o.value(QLatin1String("number")).toInt();
    p.repos = readTextList(o.value(QLatin1String("repos")));
    p.statusFieldId = o.value(QLatin1String("statusFieldId")).toString();
    p.options = readList<DemoOption>(o.value(QLatin1String("options")), optionFromJson);
    return p;
}

QJsonObject labelToJson(const DemoLabel &l)
{
    return {{QStringLiteral("id"), l.id},
            {QStringLiteral("name"), l.name},
            {QStringLiteral("color"), l.color},
            {QStringLiteral("description"), optionalText(l.description)}};
}

DemoLabel labelFromJson(const QJsonObject &o)
{
    return {o.value(QLatin1String("id")).toString(), o.value(QLatin1String("name")).toString(),
            o.value(QLatin1String("color")).toString(),
            readOptionalText(o.value(QLatin1String("description")))};
}

QJsonObject repoToJson(const DemoRepo &r)
{
    return {{QStringLiteral("id"), r.id},
            {QStringLiteral("nodeId"), r.nodeId},
            {QStringLiteral("owner"), r.owner},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("description"), r.description},
            {QStringLiteral("labels"), arrayOf(r.labels, labelToJson)},
            {QStringLiteral("nextNumber"), r.nextNumber}};
}

DemoRepo repoFromJson(const QJsonObject &o)
{
    DemoRepo r;
    // Read as a 64-bit integer; a missing or non-integral value gives 0.
    r.id = o.value(QLatin1String("id")).toInteger();
    r.nodeId = o.value(QLatin1String("nodeId")).toString();
    r.owner = o.value(QLatin1String("owner")).toString();
    r.name = o.value(QLatin1String("name")).toString();
    r.description = o.value(QLatin1String("description")).toString();
    r.labels = readList<DemoLabel>(o.value(QLatin1String("labels")), labelFromJson);
    // Falls back to 1 when missing, so a loaded repository numbers converted drafts from 1, as a
    // fresh DemoRepo does.
    r.nextNumber = o.value(QLatin1String("nextNumber")).toInt(1);
    return r;
}

QJsonObject contentToJson(const DemoContent &c)
{
    return {{QStringLiteral("id"), c.id},
            {QStringLiteral("kind"), c.kind},
            {QStringLiteral("repo"), optionalText(c.repo)},
            {QStringLiteral("number"), c.number ? QJsonValue(*c.number) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("title"), c.title},
            {QStringLiteral("body"), c.body},
            {QStringLiteral("state"), optionalText(c.state)},
            {QStringLiteral("author"), c.author},
            {QStringLiteral("labelIds"), textList(c.labelIds)},
            {QStringLiteral("assignees"), textList(c.assignees)},
            {QStringLiteral("createdAt"), c.createdAt},
            {QStringLiteral("updatedAt"), c.updatedAt}};
}

DemoContent contentFromJson(const QJsonObject &o)
{
    DemoContent c;
    c.id = o.value(QLatin1String("id")).toString();
    c.kind = o.value(QLatin1String("kind")).toString();
    c.repo = readOptionalText(o.value(QLatin1String("repo")));
    // Only a JSON number sets the number; the null written for drafts leaves it none.
    if (o.value(QLatin1String("number")).isDouble())
        c.number = o.value(QLatin1String("number")).toInt();
    c.title = o.value(QLatin1String("title")).toString();
    c.body = o.value(QLatin1String("body")).toString();
    c.state = readOptionalText(o.value(QLatin1String("state")));
    c.author = o.value(QLatin1String("author")).toString();
    c.labelIds = readTextList(o.value(QLatin1String("labelIds")));
    c.assignees = readTextList(o.value(QLatin1String("assignees")));
    c.createdAt = o.value(QLatin1String("createdAt")).toString();
    c.updatedAt = o.value(QLatin1String("updatedAt")).toString();
    return c;
}

QJsonObject itemToJson(const DemoItem &i)
{
    return {{QStringLiteral("id"), i.id},
            {QStringLiteral("projectId"), i.projectId},
            {QStringLiteral("contentId"), i.contentId},
            {QStringLiteral("statusOptionId"), optionalText(i.statusOptionId)},
            {QStringLiteral("updatedAt"), i.updatedAt}};
}

DemoItem itemFromJson(const QJsonObject &o)
{
    return {o.value(QLatin1String("id")).toString(), o.value(QLatin1String("projectId")).toString(),
            o.value(QLatin1String("contentId")).toString(),
            readOptionalText(o.value(QLatin1String("statusOptionId"))),
            o.value(QLatin1String("updatedAt")).toString()};
}

QJsonObject commentToJson(const DemoComment &c)
{
    return {{QStringLiteral("id"), c.id},
            {QStringLiteral("contentId"), c.contentId},
            {QStringLiteral("body"), c.body},
            {QStringLiteral("author"), c.author},
            {QStringLiteral("createdAt"), c.createdAt},
            {QStringLiteral("updatedAt"), c.updatedAt}};
}

DemoComment commentFromJson(const QJsonObject &o)
{
    return {o.value(QLatin1String("id")).toInteger(),       o.value(QLatin1String("contentId")).toString(),
            o.value(QLatin1String("body")).toString(),      o.value(QLatin1String("author")).toString(),
            o.value(QLatin1String("createdAt")).toString(), o.value(QLatin1String("updatedAt")).toString()};
}

// Returns a pointer to the element inside the vector so callers can edit it in place; the pointer
// is no longer usable once that vector grows or loses elements.
template <typename T, typename Match> T *findIn(std::vector<T> &list, Match match)
{
    for (T &entry : list) {
        if (match(entry))
            return &entry;
    }
    return nullptr;
}

} // namespace

DemoProject *DemoDatabase::project(const QString &id)
{
    return findIn(projects, [&](const DemoProject &p) { return p.id == id; });
}

DemoRepo *DemoDatabase::repoByFullName(const QString &fullName)
{
    return findIn(repos, [&](const DemoRepo &r) { return sameName(r.fullName(), fullName); });
}

DemoRepo *DemoDatabase::repoByNodeId(const QString &nodeId)
{
    return findIn(repos, [&](const DemoRepo &r) { return r.nodeId == nodeId; });
}

DemoContent *DemoDatabase::content(const QString &id)
{
    return findIn(contents, [&](const DemoContent &c) { return c.id == id; });
}

DemoContent *DemoDatabase::contentByNumber(const QString &repoFullName, int number)
{
    return findIn(contents, [&](const DemoContent &c) {
        // Drafts are skipped; otherwise the repository must match ignoring case and the number
        // must match, e.g. ("cafe/app", 3) finds issue or pull request 3 of that repository. The
        // first match in contents wins.
        return c.kind != QLatin1String("DraftIssue") && c.repo && sameName(*c.repo, repoFullName) &&
               c.number == number;
    });
}

DemoItem *DemoDatabase::item(const QString &id)
{
    return findIn(items, [&](const DemoItem &i) { return i.id == id; });
}

DemoComment *DemoDatabase::comment(qint64 id)
{
    return findIn(comments, [&](const DemoComment &c) { return c.id == id; });
}

int DemoDatabase::commentCount(const QString &contentId) const
{
    // Counts by a full scan of the comments, so the cost grows with the number of comments in the
    // whole demo.
    int count = 0;
    for (const DemoComment &c : comments)
        count += c.contentId == contentId ? 1 : 0;
    return count;
}

QString demoTimeText(qint64 msSinceEpoch)
{
    // Reading the ms as UTC keeps the text the same whatever the machine's time zone.
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

QJsonObject demoDatabaseToJson(const DemoDatabase &db)
{
    // v is written from the record, so it equals kDemoDatabaseVersion unless the caller changed
    // it.
    return {{QStringLiteral("v"), db.v},
            {QStringLiteral("viewer"), db.viewer},
            {QStringLiteral("projects"), arrayOf(db.projects, projectToJson)},
            {QStringLiteral("repos"), arrayOf(db.repos, repoToJson)},
            {QStringLiteral("contents"), arrayOf(db.contents, contentToJson)},
            {QStringLiteral("items"), arrayOf(db.items, itemToJson)},
            {QStringLiteral("comments"), arrayOf(db.comments, commentToJson)},
            {QStringLiteral("nextId"), db.nextId}};
}

QString demoDatabaseToText(const DemoDatabase &db)
{
    // Compact output has no indentation, keeping the stored text short.
    return QString::fromUtf8(QJsonDocument(demoDatabaseToJson(db)).toJson(QJsonDocument::Compact));
}

std::optional<DemoDatabase> demoDatabaseFromText(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Text that fails to parse, or whose top level is not an object, gives none, e.g. an empty
    // string or a JSON array.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue version = o.value(QLatin1String("v"));
    // The version must be a JSON number equal to 1: the string "1" is refused and 1.0 is accepted.
    // Any other version gives none, so older or newer layouts are never read in part.
    if (!version.isDouble() || version.toDouble() != kDemoDatabaseVersion)
        return std::nullopt;
    // items is the only list that must be present; the other lists read as empty when missing.
    if (!o.value(QLatin1String("items")).isArray())
        return std::nullopt;

    // db.v keeps its default, which equals the version just checked.
    DemoDatabase db;
    db.viewer = o.value(QLatin1String("viewer")).toString();
    db.projects = readList<DemoProject>(o.value(QLatin1String("projects")), projectFromJson);
    db.repos = readList<DemoRepo>(o.value(QLatin1String("repos")), repoFromJson);
    db.contents = readList<DemoContent>(o.value(QLatin1String("contents")), contentFromJson);
    db.items = readList<DemoItem>(o.value(QLatin1String("items")), itemFromJson);
    db.comments = readList<DemoComment>(o.value(QLatin1String("comments")), commentFromJson);
    // Falls back to 5000 when missing or not a whole number, the same start a fresh DemoDatabase
    // has.
    db.nextId = o.value(QLatin1String("nextId")).toInteger(5000);
    return db;
}

} // namespace quorvel
