#include "engine_setup.h"

#include <QQmlEngine>
#include <QQuickStyle>

namespace quorvel {

void prepareQmlEngine(QQmlEngine &engine)
{
    // Our QML modules live at the root of the resources; nothing is imported from disk.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The style is chosen once per process, before the first engine loads anything.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        return true;
    }();
    Q_UNUSED(styled);
}

} // namespace quorvel
