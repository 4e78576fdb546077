#pragma once

// Pieces shared by the demo's GraphQL and REST answers. Internal to the demo library.

#include "demo/demo_database.h"
#include "github/errors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace quorvel::demo_detail {

// GitHub's refusals as the demo gives them.
inline QString noNodeText()
{
    return QStringLiteral("Could not resolve to a node with the global id.");
}
inline QString noProjectText()
{
    return QStringLiteral("Could not resolve to a ProjectV2.");
}
inline QString noItemText()
{
    return QStringLiteral("Could not resolve to a ProjectV2Item.");
}
inline QString notFoundText()
{
    return QStringLiteral("Not Found");
}
inline QString blankTitleText()
{
    return QStringLiteral("Title can't be blank.");
}

[[noreturn]] inline void refuse(int status, const QString &text)
{
    throw DemoError(text, status);
}

inline bool isDraft(const DemoContent &c)
{
    return c.kind == QLatin1String("DraftIssue");
}

// A variable that was given as a text; absent and null count as not given.
inline std::optional<QString> textVariable(const QJsonObject &variables, QLatin1String name)
{
    const QJsonValue value = variables.value(name);
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

inline QString idVariable(const QJsonObject &variables, QLatin1String name)
{
    return variables.value(name).toString();
}

// "owner/name" split into its owner and name; a text without a slash is all name.
struct RepoName {
    QString owner;
    QString name;
};
inline RepoName splitRepo(const QString &fullName)
{
    const qsizetype slash = fullName.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), fullName};
    return {fullName.left(slash), fullName.mid(slash + 1)};
}

// `repository` of a GraphQL node: name and owner login.
inline QJsonObject repositoryNode(const QString &fullName)
{
    const RepoName parts = splitRepo(fullName);
    return {{QStringLiteral("name"), parts.name},
            {QStringLiteral("owner"), QJsonObject{{QStringLiteral("login"), parts.owner}}}};
}

inline QJsonObject actorNode(const QString &login)
{
    return {{QStringLiteral("login"), login}, {QStringLiteral("avatarUrl"), QString()}};
}

// The content's labels resolved against its repository, in the content's order; unknown ids
// are left out.
QJsonArray labelNodes(DemoDatabase &db, const DemoContent &content);

// An issue, pull request or draft as the program's documents select it. In the item list a pull
// request's state is asked for under the alias `prState`, because its type differs from an
// issue's; elsewhere it is `state`.
enum class PrStateKey { State, PrState };
QJsonObject contentNode(DemoDatabase &db, const DemoContent &content, PrStateKey prKey = PrStateKey::State);

// The item type GitHub gives for a content kind.
QString itemType(const DemoContent &content);

// Sets the content's updatedAt and that of every item that shows it.
void touchContent(DemoDatabase &db, DemoContent &content, const QString &time);

// Runs a changing GraphQL operation; nothing when the name is not one the demo changes data for.
std::optional<QJsonObject> runDemoMutation(DemoDatabase &db, const QString &operation,
                                           const QJsonObject &variables, const QString &now);

} // namespace quorvel::demo_detail
