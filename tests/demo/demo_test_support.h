/*
 * Helpers that run the demo database through its GraphQL and REST answer functions, always at the
 * fixed time kNow, and pick values out of the answers. ask and rest keep only the answer part of
 * each result, and itemsOf and itemNode build on ask to reach the project's item nodes. refusalOf
 * turns a thrown DemoError into a status and text that a test can compare.
 */
#pragma once

// Helpers shared by the tests of the demo's answers.

#include "demo/demo_data.h"
#include "demo/demo_operations.h"
#include "github/errors.h"
#include "github/graphql_operations.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <functional>
#include <optional>

namespace quorvel::demo_test {

inline constexpr qint64 kBuilt = 1714564800000;      // 2024-05-01T12:00:00.000Z
inline constexpr qint64 kNow = kBuilt + 3 * 3600000; // the operations run three hours later
inline const QString kNowText = QStringLiteral("2024-05-01T15:00:00.000Z");

inline QJsonObject vars(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto &[k, v] : members)
        o.insert(k, v);
    return o;
}

// Every call uses kNow as the current time, so times written by the demo are predictable.
inline QJsonValue ask(DemoDatabase &db, const QString &document, const QJsonObject &variables = {})
{
    return answerDemoGraphql(db, document, variables, kNow).answer;
}

inline QJsonValue rest(DemoDatabase &db, const QString &method, const QString &path,
                       const QJsonValue &body = {}, const QMap<QString, QString> &params = {})
{
    return answerDemoRest(db, method, path, params, body, kNow).answer;
}

struct Refusal {
    int status = 0;
    QString text;
};

// Only DemoError is caught, and other exceptions reach the test. A run that does not throw gives
// nullopt.
inline std::optional<Refusal> refusalOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const DemoError &e) {
        return Refusal{e.status(), e.message()};
    }
    return std::nullopt;
}

// after is null, so only the first page of items is read.
inline QJsonArray itemsOf(DemoDatabase &db, const QString &projectId)
{
    return ask(db, gql::getProjectItems(),
               vars({{"projectId", projectId}, {"after", QJsonValue::Null}}))["node"]["items"]["nodes"]
        .toArray();
}

// An id that is not on that first page gives an empty object, whose fields all read as undefined.
inline QJsonObject itemNode(DemoDatabase &db, const QString &projectId, const QString &itemId)
{
    for (const QJsonValue &node : itemsOf(db, projectId)) {
        if (node["id"].toString() == itemId)
            return node.toObject();
    }
    return {};
}

// Names come in the order of labels["nodes"]; a value without nodes gives an empty list.
inline QStringList labelNames(const QJsonValue &labels)
{
    QStringList names;
    for (const QJsonValue &l : labels["nodes"].toArray())
        names << l["name"].toString();
    return names;
}

} // namespace quorvel::demo_test
