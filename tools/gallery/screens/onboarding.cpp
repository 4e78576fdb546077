// The token screen in each of its steps and results, first-run and change mode.
#include "../gallery.h"
#include "fixtures.h"

#include "ui/common/layout_modes.h"
#include "ui/common/platform.h"
#include "ui/onboarding/onboarding_model.h"
#include "ui/shell/app_shell.h"

#include <QCoroTimer>
#include <QQuickWindow>
#include <QTimer>

using namespace quorvel;
using namespace quorvel::gallery;

namespace {

TokenCheck passedCheck()
{
    TokenCheck check;
    check.ok = true;
    check.login = QStringLiteral("octo");
    check.name = QStringLiteral("Octo Cat");
    check.kind = QStringLiteral("classic");
    check.warnings = {QStringLiteral("This token expires in 5 days. Make a new one soon.")};
    check.notes = {QStringLiteral("Boards of your organisations need read:org.")};
    return check;
}

TokenCheck failedCheck()
{
    TokenCheck check;
    check.ok = false;
    check.login = QStringLiteral("octo");
    check.kind = QStringLiteral("classic");
    check.errors = {QStringLiteral("The token is missing the project scope.")};
    return check;
}

QObject *buildOnboarding(Context &context, const QString &state)
{
    FixtureOptions options;
    options.signedIn = state.startsWith(QLatin1String("change"));
    options.boardCount = state == QLatin1String("board-empty") ? 0 : 4;
    options.online = state != QLatin1String("paste-offline");
    options.syncSupported = state.contains(QLatin1String("apple"));
    if (state.contains(QLatin1String("apple")))
        context.platform()->setInfo({OsFamily::MacOS, false});

    OnboardingHooks &hooks = options.onboardingHooks;
    hooks.checkToken = [state](QString) -> QCoro::Task<TokenCheck> {
        if (state == QLatin1String("paste-checking")) {
            QTimer wait;
            wait.start(3600000);
            co_await wait;
        }
        if (state == QLatin1String("paste-offline"))
            throw std::runtime_error("offline");
        co_return state == QLatin1String("paste-errors") ? failedCheck() : passedCheck();
    };
    hooks.fetchBoards = [state](QString) -> QCoro::Task<BoardList> {
        if (state == QLatin1String("board-loading")) {
            QTimer wait;
            wait.start(3600000);
            co_await wait;
        }
        if (state == QLatin1String("board-failed"))
            throw std::runtime_error("failed");
        if (state == QLatin1String("board-organisations"))
            co_return withOrganisationBoards(sampleBoards(2));
        co_return sampleBoards(state == QLatin1String("board-empty") ? 0 : 4);
    };
    hooks.lookupSyncedToken = [state]() -> QCoro::Task<SyncedTokenFound> {
        if (state == QLatin1String("paste-apple-unavailable"))
            co_return SyncedTokenFound{QStringLiteral("unavailable"), {}, QStringLiteral("OSStatus -25308")};
        co_return SyncedTokenFound{QStringLiteral("found"), QStringLiteral("ghp_synced"), {}};
    };
    AppFixture f = buildAppFixture(context.owner(), options);
    if (options.signedIn)
        f.shell->setTokenScreenOpen(true);
    QObject *root = context.load(QStringLiteral("qrc:/Quorvel/Shell/Main.qml"),
                                 {{QStringLiteral("app"), QVariant::fromValue<QObject *>(f.app)}});
    OnboardingModel *model = f.onboarding;
    context.afterShow([model, state](QQuickWindow *) {
        if (state.startsWith(QLatin1String("make")))
            model->goToStep(QStringLiteral("make"));
        if (state == QLatin1String("make-public"))
            model->setPublicOnly(true);
        if (state.startsWith(QLatin1String("paste")) || state.startsWith(QLatin1String("board")))
            model->goToStep(QStringLiteral("paste"));
        if (state == QLatin1String("paste-apple-unavailable"))
            model->lookup(QStringLiteral("asked"));
        if (state == QLatin1String("paste-checking") || state == QLatin1String("paste-passed") ||
            state == QLatin1String("paste-errors") || state == QLatin1String("paste-offline") ||
            state.startsWith(QLatin1String("board"))) {
            model->setTokenText(QStringLiteral("ghp_0123456789abcdefghijklmnopqrstuvwxyz"));
            model->submitToken();
        }
    });
    if (state.startsWith(QLatin1String("board"))) {
        context.afterShow([model](QQuickWindow *) { model->goToStep(QStringLiteral("board")); });
    }
    return root;
}

} // namespace

QUORVEL_GALLERY_SCREEN(onboarding, buildOnboarding, QStringLiteral("welcome"), QStringLiteral("make"),
                       QStringLiteral("make-public"), QStringLiteral("paste"),
                       QStringLiteral("paste-checking"), QStringLiteral("paste-passed"),
                       QStringLiteral("paste-errors"), QStringLiteral("paste-offline"),
                       QStringLiteral("paste-apple-found"), QStringLiteral("paste-apple-unavailable"),
                       QStringLiteral("board-loading"), QStringLiteral("board"),
                       QStringLiteral("board-empty"), QStringLiteral("board-failed"),
                       QStringLiteral("board-organisations"), QStringLiteral("change-make"),
                       QStringLiteral("welcome-apple"))
