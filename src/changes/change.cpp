/*
 * Turns Change values into the queue file's JSON objects and back, and gives the enums their
 * stored names. Writing puts in the common fields plus only those of the Change's kind. Reading
 * fills every field from whatever members are present, with defaults for missing or unrecognised
 * ones. A Change whose kind is not recognised keeps its whole stored object, and writing it starts
 * from that object, so its unknown members survive a round trip. The file also makes change ids
 * and local item ids and stamps new Changes.
 */
#include "changes/change.h"

#include <QJsonValue>
#include <QUuid>
#include <array>
#include <atomic>

namespace quorvel {

namespace {

// Indexed by the enums' values; the names are the queue file's.
constexpr std::array<QLatin1StringView, 8> kKindNames{
    QLatin1StringView("move"),          QLatin1StringView("edit"),   QLatin1StringView("label"),
    QLatin1StringView("comment"),       QLatin1StringView("create"), QLatin1StringView("position"),
    QLatin1StringView("deleteComment"), QLatin1StringView("unknown")};
constexpr std::array<QLatin1StringView, 3> kStateNames{
    QLatin1StringView("pending"), QLatin1StringView("conflict"), QLatin1StringView("failed")};
// The position in each array is the enum's value, so the order must follow the enum declarations
// in change.h (Issue, Draft; Add, Remove).
constexpr std::array<QLatin1StringView, 2> kTargetNames{QLatin1StringView("issue"),
                                                        QLatin1StringView("draft")};
constexpr std::array<QLatin1StringView, 2> kActionNames{QLatin1StringView("add"),
                                                        QLatin1StringView("remove")};

// Exact, case-sensitive match against each name in turn: "conflict" is found at index 1 and gives
// ChangeState::Conflict, while "Conflict" or an empty string gives nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> fromName(const std::array<QLatin1StringView, N> &names, const QString &name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i])
            return Enum(i);
    }
    return std::nullopt;
}

} // namespace

// Kind::Unknown gives "unknown", but changeToJson never writes a kind for it.
QString changeKindName(ChangeKind kind)
{
    return kKindNames[std::size_t(kind)];
}

QString changeStateName(ChangeState state)
{
    return kStateNames[std::size_t(state)];
}

QString editTargetName(EditTarget target)
{
    return kTargetNames[std::size_t(target)];
}

QString labelActionName(LabelAction action)
{
    return kActionNames[std::size_t(action)];
}

std::optional<LabelAction> labelActionFromName(const QString &name)
{
    return fromName<LabelAction>(kActionNames, name);
}

QString newChangeId()
{
    // The counter keeps ids made in the same instant apart even if the UUID source were weak.
    static std::atomic<quint64> counter{0};
    // The counter is pre-incremented, so the first id of a run ends in "-1", the next in "-2".
    const quint64 n = ++counter;
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('-') + QString::number(n);
}

QString newLocalItemId()
{
    // The prefix is what isLocalItemId tests, so the positioning code can tell an offline card
    // from a GitHub item by its id alone.
    return QLatin1String(kLocalIdPrefix) + newChangeId();
}

bool isLocalItemId(const QString &itemId)
{
    return itemId.startsWith(QLatin1String(kLocalIdPrefix));
}

// The Change is taken by value, and any id, state or attempts the caller set are replaced.
Change stampChange(Change change, qint64 nowMs)
{
    change.id = newChangeId();
    change.createdAt = nowMs;
    change.state = ChangeState::Pending;
    change.attempts = 0;
    return change;
}

// Absent and empty both give "", so they compare equal: "\r\n Fix \r\n" becomes "\n Fix \n" and
// then "Fix".
QString normalizeText(const std::optional<QString> &text)
{
    if (!text)
        return {};
    QString t = *text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.trimmed();
}

namespace {

QJsonValue optionalText(const std::optional<QString> &v)
{
    // Null rather than a missing member keeps the key in the file. readOptionalText turns null
    // back into nullopt, while "" stays "", so a position whose base was first is told apart from
    // one with no base.
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonObject editFieldsToJson(const EditFields &f)
{
    QJsonObject o;
    // Absent fields get no member at all, so editFieldsFromJson reads them back as nullopt.
    if (f.title)
        o.insert(QLatin1String("title"), *f.title);
    if (f.body)
        o.insert(QLatin1String("body"), *f.body);
    if (f.state)
        o.insert(QLatin1String("state"), *f.state);
    return o;
}

std::optional<QString> readOptionalText(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    // Only a JSON string counts: a missing member, null, a number or a bool all give nullopt.
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

EditFields editFieldsFromJson(const QJsonValue &v)
{
    const QJsonObject o = v.toObject();
    EditFields f;
    f.title = readOptionalText(o, QLatin1String("title"));
    f.body = readOptionalText(o, QLatin1String("body"));
    f.state = readOptionalText(o, QLatin1String("state"));
    return f;
}

} // namespace

QJsonObject changeToJson(const Change &c)
{
    // Ours to keep, not to understand: written back as it came, with what this version tracks.
    QJsonObject o = c.kind == ChangeKind::Unknown ? c.unread : QJsonObject();
    o.insert(QLatin1String("id"), c.id);
    // JSON numbers are doubles, so milliseconds stay exact only up to 2^53.
    o.insert(QLatin1String("createdAt"), double(c.createdAt));
    o.insert(QLatin1String("state"), changeStateName(c.state));
    o.insert(QLatin1String("attempts"), c.attempts);
    // For an unknown kind the stored "kind" member is left as read, so a later version still finds
    // its own name.
    if (c.kind != ChangeKind::Unknown)
        o.insert(QLatin1String("kind"), changeKindName(c.kind));
    o.insert(QLatin1String("projectId"), c.projectId);
    o.insert(QLatin1String("itemId"), c.itemId);
    o.insert(QLatin1String("cardTitle"), c.cardTitle);
    o.insert(QLatin1String("uncertain"), c.uncertain);
    if (c.message)
        o.insert(QLatin1String("message"), *c.message);
    if (c.force)
        o.insert(QLatin1String("force"), *c.force);

    // Only one branch runs, so the other kinds' fields, though held in the struct, never reach the
    // file.
    if (c.kind == ChangeKind::Move) {
        o.insert(QLatin1String("fieldId"), c.fieldId);
        o.insert(QLatin1String("toOptionId"), c.toOptionId);
        o.insert(QLatin1String("toOptionName"), c.toOptionName);
        o.insert(QLatin1String("baseOptionId"), optionalText(c.baseOptionId));
        o.insert(QLatin1String("baseOptionName"), optionalText(c.baseOptionName));
    } else if (c.kind == ChangeKind::Edit) {
        o.insert(QLatin1String("target"), editTargetName(c.target));
        o.insert(QLatin1String("nodeId"), c.nodeId);
        o.insert(QLatin1String("changes"), editFieldsToJson(c.changes));
        o.insert(QLatin1String("base"), editFieldsToJson(c.base));
    } else if (c.kind == ChangeKind::Label) {
        o.insert(QLatin1String("labelableId"), c.labelableId);
        o.insert(QLatin1String("action"), labelActionName(c.action));
        o.insert(QLatin1String("label"), QJsonObject{{QLatin1String("id"), c.label.id},
                                                     {QLatin1String("name"), c.label.name},
                                                     {QLatin1String("color"), c.label.color}});
    } else if (c.kind == ChangeKind::Comment) {
        o.insert(QLatin1String("repoFullName"), c.repoFullName);
        o.insert(QLatin1String("issueNumber"), c.issueNumber);
        o.insert(QLatin1String("body"), c.body);
    } else if (c.kind == ChangeKind::Create) {
        o.insert(QLatin1String("title"), c.title);
        o.insert(QLatin1String("body"), c.body);
        o.insert(QLatin1String("statusFieldId"), c.statusFieldId);
        o.insert(QLatin1String("statusOptionId"), c.statusOptionId);
        o.insert(QLatin1String("statusName"), c.statusName);
        if (c.createdItemId)
            o.insert(QLatin1String("createdItemId"), *c.createdItemId);
    } else if (c.kind == ChangeKind::DeleteComment) {
        o.insert(QLatin1String("repoFullName"), c.repoFullName);
        o.insert(QLatin1String("issueNumber"), c.issueNumber);
        o.insert(QLatin1String("body"), c.body);
        o.insert(QLatin1String("commentId"), double(c.commentId));
    } else if (c.kind == ChangeKind::Position) {
        o.insert(QLatin1String("afterId"), c.afterId);
        o.insert(QLatin1String("baseAfterId"), optionalText(c.baseAfterId));
    }
    return o;
}

Change changeFromJson(const QJsonObject &o)
{
    const auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    Change c;
    c.id = text("id");
    c.createdAt = qint64(o.value(QLatin1String("createdAt")).toDouble());
    // A state this version does not know stops the Change where the user can see and discard it.
    c.state = fromName<ChangeState>(kStateNames, text("state")).value_or(ChangeState::Failed);
    c.attempts = o.value(QLatin1String("attempts")).toInt();
    // A kind name not in kKindNames, or a missing one, gives Unknown rather than failing the whole
    // queue. The common fields below are still read for it.
    c.kind = fromName<ChangeKind>(kKindNames, text("kind")).value_or(ChangeKind::Unknown);
    if (c.kind == ChangeKind::Unknown)
        c.unread = o;
    c.projectId = text("projectId");
    c.itemId = text("itemId");
    c.cardTitle = text("cardTitle");
    c.uncertain = o.value(QLatin1String("uncertain")).toBool();
    c.message = readOptionalText(o, QLatin1String("message"));
    // Only a real bool sets force. Any other value leaves it nullopt, meaning "Use mine" was not
    // chosen.
    if (o.value(QLatin1String("force")).isBool())
        c.force = o.value(QLatin1String("force")).toBool();

    // Every kind's fields are read whatever the kind. Missing members come back as empty strings,
    // 0 or nullopt, so a Move read from disk carries empty edit, label and position fields.
    c.fieldId = text("fieldId");
    c.toOptionId = text("toOptionId");
    c.toOptionName = text("toOptionName");
    c.baseOptionId = readOptionalText(o, QLatin1String("baseOptionId"));
    c.baseOptionName = readOptionalText(o, QLatin1String("baseOptionName"));

    // A missing or unrecognised target falls back to Issue, and an unrecognised action below falls
    // back to Add.
    c.target = fromName<EditTarget>(kTargetNames, text("target")).value_or(EditTarget::Issue);
    c.nodeId = text("nodeId");
    c.changes = editFieldsFromJson(o.value(QLatin1String("changes")));
    c.base = editFieldsFromJson(o.value(QLatin1String("base")));

    c.labelableId = text("labelableId");
    c.action = labelActionFromName(text("action")).value_or(LabelAction::Add);
    const QJsonObject label = o.value(QLatin1String("label")).toObject();
    c.label =
        Label{label.value(QLatin1String("id")).toString(), label.value(QLatin1String("name")).toString(),
              label.value(QLatin1String("color")).toString()};

    c.repoFullName = text("repoFullName");
    c.issueNumber = o.value(QLatin1String("issueNumber")).toInt();
    c.commentId = qint64(o.value(QLatin1String("commentId")).toDouble());

    c.title = text("title");
    c.body = text("body");
    c.statusFieldId = text("statusFieldId");
    c.statusOptionId = text("statusOptionId");
    c.statusName = text("statusName");
    c.createdItemId = readOptionalText(o, QLatin1String("createdItemId"));

    // A missing afterId reads as "", which for a position means the card goes first.
    c.afterId = text("afterId");
    c.baseAfterId = readOptionalText(o, QLatin1String("baseAfterId"));
    return c;
}

} // namespace quorvel
