#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>

namespace quorvel {

// `rows` as the list QML's repeaters take: each record a typed value, so that a delegate declares
// `required property <type> modelData` and QML's tools check what it reads.
template <typename Row> [[nodiscard]] QVariantList valueRows(const QList<Row> &rows)
{
    QVariantList values;
    values.reserve(rows.size());
    for (const Row &row : rows)
        values.append(QVariant::fromValue(row));
    return values;
}

} // namespace quorvel
