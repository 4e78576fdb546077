// The support dialog on the desktop: all three tips at once, a tip pointed at (the figure holds
// its drink), and after choosing one (the payment page opened in the browser).
#include "../gallery.h"

#include "ui/support/support_model.h"

namespace {

const char *const kDialog = R"(
import QtQuick
import Quorvel.Common
import Quorvel.Support

Rectangle {
    id: host
    property var model: null
    color: Theme.background
    SupportDialog {
        objectName: "dialog"
        viewModel: host.model
    }
}
)";

QObject *buildSupport(quorvel::gallery::Context &context, const QString &state)
{
    auto *model = new quorvel::SupportModel(context.owner());
    model->setOpener([](const QString &) {}); // the gallery opens no browser
    if (state == QLatin1String("pint")) {
        model->previewTip(QStringLiteral("pint"));
    } else if (state == QLatin1String("opened")) {
        model->chooseTip(QStringLiteral("round"));
    }
    QObject *root = context.loadText(
        kDialog, {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(model))}});
    context.afterShow([root](QQuickWindow *) {
        QMetaObject::invokeMethod(root->findChild<QObject *>(QStringLiteral("dialog")), "open");
    });
    return root;
}

} // namespace

QUORVEL_GALLERY_SCREEN(support, buildSupport, QStringLiteral("tips"), QStringLiteral("pint"),
                       QStringLiteral("opened"))
