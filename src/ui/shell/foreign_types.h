#pragma once

#include "changes/board_mutations.h"
#include "github/connectivity_monitor.h"
#include "state/selection_state.h"

#include <QObject>
#include <QtQml/qqml.h>

// The program's objects from below the interface that the shell's documents read, made known to
// QML by their own names (so that qmllint and the QML script compiler see their properties).
namespace quorvel::qml_foreign {

struct SelectionStateType {
    Q_GADGET
    QML_FOREIGN(quorvel::SelectionState)
    QML_NAMED_ELEMENT(SelectionState)
    QML_UNCREATABLE("Made by the interface")
};

// The views of a board, as Views.Board and Views.Stats.
namespace ViewsForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(quorvel::views)
QML_NAMED_ELEMENT(Views)
} // namespace ViewsForeign

struct ConnectivityMonitorType {
    Q_GADGET
    QML_FOREIGN(quorvel::ConnectivityMonitor)
    QML_NAMED_ELEMENT(ConnectivityMonitor)
    QML_UNCREATABLE("Made by the interface")
};

struct BoardMutationsType {
    Q_GADGET
    QML_FOREIGN(quorvel::BoardMutations)
    QML_NAMED_ELEMENT(BoardMutations)
    QML_UNCREATABLE("Made by the interface")
};

} // namespace quorvel::qml_foreign
