#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The store writes its large texts (the query cache keeps up to 25 MiB of JSON as one text) beside
// Qt's own text of the small values: turning such a text into a QJsonValue only to write it would
// copy it twice more. The escaping is Qt's, so the file reads the same either way.
namespace quorvel {

// Appends `utf8` (valid UTF-8) as a JSON string, quotes included, escaped as Qt's writer does.
void appendJsonString(QByteArray &out, QByteArrayView utf8);
// The same without the quotes. Escaping goes byte by byte, so a long text may be escaped a piece at
// a time, cut anywhere.
void appendJsonStringContent(QByteArray &out, QByteArrayView utf8);

} // namespace quorvel
