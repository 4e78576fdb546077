// The shared building blocks: buttons, switches, fields, avatars, label chips, notices, icons,
// and the modal and confirmation dialogs.
#include "../gallery.h"

#include <QQuickWindow>

namespace {
QObject *buildComponents(quorvel::gallery::Context &context, const QString &state)
{
    QObject *page = context.load(QStringLiteral("qrc:/gallery/screens/Components.qml"),
                                 {{QStringLiteral("state"), state}});
    context.afterShow([page](QQuickWindow *) { QMetaObject::invokeMethod(page, "openState"); });
    return page;
}
} // namespace

QUORVEL_GALLERY_SCREEN(components, buildComponents, QStringLiteral("controls"), QStringLiteral("dialog"),
                       QStringLiteral("confirm"), QStringLiteral("confirm-error"))
