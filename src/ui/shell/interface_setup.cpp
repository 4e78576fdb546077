#include "interface_setup.h"

#include <QQmlApplicationEngine>

namespace quorvel {

void setupInterface(QQmlApplicationEngine &engine, Facilities &facilities)
{
    Q_UNUSED(engine);
    Q_UNUSED(facilities);
}

} // namespace quorvel
