#include "engine_setup.h"

#include <QQmlEngine>
#include <QQuickStyle>

namespace quorvel {

void prepareQmlEngine(QQmlEngine &engine)
{
    // Our QML modules live at the root of the resources; nothing is imported from disk.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

} // namespace quorvel
