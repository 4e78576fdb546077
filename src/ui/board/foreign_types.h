#pragma once

#include "changes/change_queue.h"
#include "changes/undo_history.h"

#include <QObject>
#include <QtQml/qqml.h>

// The program's objects from below the interface that the board's documents read, made known to
// QML by their own names (so that qmllint and the QML script compiler see their properties).
namespace quorvel::qml_foreign {

struct ChangeQueueType {
    Q_GADGET
    QML_FOREIGN(quorvel::ChangeQueue)
    QML_NAMED_ELEMENT(ChangeQueue)
    QML_UNCREATABLE("Made by the interface")
};

struct UndoHistoryType {
    Q_GADGET
    QML_FOREIGN(quorvel::UndoHistory)
    QML_NAMED_ELEMENT(UndoHistory)
    QML_UNCREATABLE("Made by the board")
};

} // namespace quorvel::qml_foreign
