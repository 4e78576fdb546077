#pragma once

#include "shell/demo_token.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

namespace quorvel {

// What the transport hands calls made with the demo marker token to. The demo board fills it;
// nothing here ever reaches the network. Failures leave as GitHubApiError.
class DemoBackend {
public:
    virtual ~DemoBackend() = default;
    // Answers a GraphQL document by its operation name; returns what GitHub's `data` would hold.
    virtual QCoro::Task<QJsonValue> graphql(QString document, QJsonObject variables) = 0;
    // Answers a REST call; an undefined QJsonValue stands for "nothing" (a 204).
    virtual QCoro::Task<QJsonValue> rest(QString method, QString path, QMap<QString, QString> params,
                                         QJsonValue body) = 0;
};

} // namespace quorvel
