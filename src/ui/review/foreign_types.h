#pragma once

#include "changes/change.h"
#include "ui/review/change_row.h"

#include <QObject>
#include <QtQml/qqml.h>

// The closed sets the review's documents compare with, made known to QML by name: a card's sync
// mark (CardSync.Waiting, …) and what a Change's row offers (ChangeOffers.Undo, …).
namespace quorvel::qml_foreign {

namespace CardSyncForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(quorvel::card_sync)
QML_NAMED_ELEMENT(CardSync)
} // namespace CardSyncForeign

namespace ChangeOffersForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(quorvel::change_offers)
QML_NAMED_ELEMENT(ChangeOffers)
} // namespace ChangeOffersForeign

} // namespace quorvel::qml_foreign
