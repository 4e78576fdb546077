#pragma once

#include "demo/demo_database.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

// The demo board's imitation of GitHub as pure functions over the database: they answer one
// GraphQL operation or REST call, change the database in place, and throw DemoError for a refusal.
// A refusal leaves the database as it was.
namespace quorvel {

// What an operation gave back, and whether it changed the database (which then has to be saved).
struct DemoOutcome {
    QJsonValue answer = QJsonValue(QJsonValue::Undefined); // undefined: nothing (a 204)
    bool changed = false;
};

// The word after the first whole word `query` or `mutation`; empty when there is none.
[[nodiscard]] QString demoOperationName(const QString &document);

// What GitHub's `data` would hold for the document; `now` (ms since the epoch) stamps changes.
[[nodiscard]] DemoOutcome answerDemoGraphql(DemoDatabase &db, const QString &document,
                                            const QJsonObject &variables, qint64 now);

// A REST call by method and path; the query part of the path and trailing slashes are ignored,
// and lists come whole on page 1.
[[nodiscard]] DemoOutcome answerDemoRest(DemoDatabase &db, const QString &method, const QString &path,
                                         const QMap<QString, QString> &params, const QJsonValue &body,
                                         qint64 now);

} // namespace quorvel
