#pragma once

// Made-up view-models for the gallery: the shell, the sidebar, the token screen and the settings
// pieces over in-memory data, so every state can be drawn without a network or a keyring.

#include "board/board_types.h"
#include "ui/onboarding/onboarding_model.h"

#include <QObject>
#include <QQmlPropertyMap>
#include <memory>

namespace quorvel {
class AppShell;
class MemoryLocalStorage;
class OnboardingModel;
class QueryCache;
class QueryClock;
class SelectionState;
class SidebarModel;
class SignOutModel;
class TokenSyncModel;
} // namespace quorvel

namespace quorvel::gallery {

// The connectivity flag the screens read, set by hand.
class FakeConnectivity : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
public:
    using QObject::QObject;
    [[nodiscard]] bool online() const { return m_online; }
    void setOnline(bool online)
    {
        m_online = online;
        Q_EMIT onlineChanged();
    }
    Q_INVOKABLE void checkNow() {}
Q_SIGNALS:
    void onlineChanged();

private:
    bool m_online = true;
};

// Where links would go; the gallery opens nothing.
class NoLinks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void open(const QString &) {}
};

struct FixtureOptions {
    int boardCount = 5;
    bool boardsLoaded = true;
    bool boardsLoading = false;
    bool online = true;
    bool selectBoard = false;
    bool demo = false;
    bool withRepo = true;
    QStringList activeLabels;
    bool syncSupported = false;
    int queuedChanges = 0;
    bool signedIn = true;
    bool itemsSaved = false;
    // The first board's title instead of the sample one.
    QString firstBoardTitle;
    OnboardingHooks onboardingHooks;
    // The query cache's clock; the wall clock when empty. A fixed clock keeps the ages of cached
    // data in step with the gallery's fixed time.
    std::shared_ptr<QueryClock> clock;
};

// Every object the main window reads, under the names Main.qml expects.
struct AppFixture {
    QQmlPropertyMap *app = nullptr;
    AppShell *shell = nullptr;
    SelectionState *selection = nullptr;
    SidebarModel *sidebar = nullptr;
    OnboardingModel *onboarding = nullptr;
    TokenSyncModel *tokenSync = nullptr;
    SignOutModel *signOut = nullptr;
    FakeConnectivity *connectivity = nullptr;
    QueryCache *cache = nullptr;
};

[[nodiscard]] AppFixture buildAppFixture(QObject *owner, const FixtureOptions &options);
[[nodiscard]] BoardList sampleBoards(int count);

} // namespace quorvel::gallery
