// The main window: sidebar, content area, demo banner, offline and error states, dialogs.
#include "../gallery.h"
#include "fixtures.h"

#include "state/selection_state.h"
#include "ui/settings/sign_out_model.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/sidebar_model.h"

#include <QQuickWindow>

using namespace quorvel;
using namespace quorvel::gallery;

namespace {

QObject *buildShell(Context &context, const QString &state)
{
    FixtureOptions options;
    options.selectBoard = true;
    if (state == QLatin1String("empty"))
        options.selectBoard = false;
    if (state == QLatin1String("offline-never-loaded")) {
        options.selectBoard = false;
        options.online = false;
        options.boardsLoaded = false;
    }
    if (state == QLatin1String("offline-saved")) {
        options.online = false;
        options.itemsSaved = true;
    }
    if (state == QLatin1String("loading")) {
        options.selectBoard = false;
        options.boardsLoaded = false;
        options.boardsLoading = true;
    }
    if (state == QLatin1String("nine-boards"))
        options.boardCount = 9;
    if (state == QLatin1String("organisations")) {
        options.boardCount = 2;
        options.organisations = true;
    }
    if (state == QLatin1String("labels-active")) {
        options.activeLabels = {QStringLiteral("bug"), QStringLiteral("design")};
    }
    if (state == QLatin1String("demo") || state == QLatin1String("leave-demo"))
        options.demo = true;
    if (state == QLatin1String("sign-out"))
        options.queuedChanges = 3;
    if (state == QLatin1String("sync-supported"))
        options.syncSupported = true;

    AppFixture f = buildAppFixture(context.owner(), options);
    if (state == QLatin1String("collapsed"))
        f.sidebar->setCollapsed(true);
    if (state == QLatin1String("labels-active") || state == QLatin1String("sync-supported"))
        f.sidebar->toggleLabelsExpanded();

    QObject *root = context.load(QStringLiteral("qrc:/Quorvel/Shell/Main.qml"),
                                 {{QStringLiteral("app"), QVariant::fromValue<QObject *>(f.app)}});
    if (state == QLatin1String("error"))
        f.shell->reportRenderError(QStringLiteral("Cannot read property 'title' of undefined"));
    if (state == QLatin1String("leave-demo")) {
        context.afterShow(
            [](QQuickWindow *window) { click(window, findItem(window, QStringLiteral("exitDemoButton"))); });
    }
    if (state == QLatin1String("sign-out")) {
        SignOutModel *signOut = f.signOut;
        context.afterShow([signOut](QQuickWindow *) { signOut->requestSignOut(); });
    }
    if (state == QLatin1String("several-devices")) {
        context.afterShow([](QQuickWindow *window) {
            click(window, findItem(window, QStringLiteral("severalDevicesButton")));
        });
    }
    if (state == QLatin1String("organisations")) {
        // An address that names no board, as a user might paste it.
        BoardAddressModel *address = f.sidebar->boardAddress();
        context.afterShow([address](QQuickWindow *) {
            address->setText(QStringLiteral("github.com/acme"));
            address->submit();
        });
    }
    if (state == QLatin1String("nine-boards")) {
        context.afterShow([](QQuickWindow *window) {
            typeText(window, findItem(window, QStringLiteral("boardFilter")), QStringLiteral("ro"));
        });
    }
    return root;
}

} // namespace

QUORVEL_GALLERY_SCREEN(shell, buildShell, QStringLiteral("board"), QStringLiteral("empty"),
                       QStringLiteral("organisations"), QStringLiteral("offline-never-loaded"),
                       QStringLiteral("offline-saved"), QStringLiteral("loading"),
                       QStringLiteral("nine-boards"), QStringLiteral("labels-active"),
                       QStringLiteral("collapsed"), QStringLiteral("demo"), QStringLiteral("leave-demo"),
                       QStringLiteral("sign-out"), QStringLiteral("several-devices"),
                       QStringLiteral("sync-supported"), QStringLiteral("error"))
