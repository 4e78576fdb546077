// Prints the program's GraphQL documents as one JSON object, operation name to text, for the
// schema check in check.mjs.
#include "github/graphql_operations.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

int main()
{
    QJsonObject documents;
    for (const auto &[name, text] : quorvel::gql::allDocuments())
        documents.insert(name, text);
    const QByteArray json = QJsonDocument(documents).toJson();
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}
