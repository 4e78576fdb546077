#pragma once

#include "shell/external_links.h"

#include <QObject>
#include <QtQml/qqml.h>

// The program's objects from below the interface that every screen may read, made known to QML by
// their own names (so that qmllint and the QML script compiler see their methods).
namespace quorvel::qml_foreign {

struct ExternalLinksType {
    Q_GADGET
    QML_FOREIGN(quorvel::ExternalLinks)
    QML_NAMED_ELEMENT(ExternalLinks)
    QML_UNCREATABLE("Made by the program")
};

} // namespace quorvel::qml_foreign
