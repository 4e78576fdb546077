/*
 * Switches the program into and out of the demo board. Each coroutine awaits the backend's
 * database work and then calls the hooks in a fixed order. A QPointer is taken before each await,
 * so nothing is touched if the object is deleted while waiting. The entering flag refuses a second
 * enter while one is still running, and it is published through enteringChanged.
 */
#include "demo/demo_mode.h"

#include "demo/demo_board_backend.h"
#include "github/demo_backend.h"

namespace quorvel {

namespace {

// Calls the hook only when one was set, forwarding the arguments unchanged.
template <typename Hook, typename... Args> void call(const Hook &hook, Args &&...args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

QString demoToken()
{
    return QString::fromLatin1(kDemoToken);
}

} // namespace

Project demoFirstBoard()
{
    return Project{QStringLiteral("PVT_demo_web"), QStringLiteral("Website relaunch"), 4, QString(), false};
}

DemoMode::DemoMode(DemoBoardBackend *backend, DemoModeHooks hooks, QObject *parent)
    : QObject(parent), m_backend(backend), m_hooks(std::move(hooks))
{}

void DemoMode::setEntering(bool entering)
{
    // Emits only when the value really changes.
    if (m_entering == entering)
        return;
    m_entering = entering;
    Q_EMIT enteringChanged();
}

QCoro::Task<> DemoMode::enterDemo()
{
    // Returns at once without a backend, or while an earlier enter is still running.
    if (!m_backend || m_entering)
        co_return;
    QPointer<DemoMode> self(this);
    setEntering(true);
    try {
        auto ensuring = m_backend->ensureDatabase();
        co_await ensuring;
    } catch (...) {
        if (self)
            setEntering(false);
        throw;
    }
    if (!self)
        co_return;
    // The token is set last, after the online switch, the cache clear and the selection reset.
    call(m_hooks.setDemoOnline, true);
    call(m_hooks.clearQueryCache);
    call(m_hooks.resetSelection);
    call(m_hooks.setSelectedProject, std::optional<Project>(demoFirstBoard()));
    call(m_hooks.setPat, std::optional<QString>(demoToken()));
    setEntering(false);
}

QCoro::Task<bool> DemoMode::resumeDemo()
{
    if (!m_backend)
        co_return false;
    QPointer<DemoMode> self(this);
    auto checking = m_backend->hasSavedDatabase();
    const bool saved = co_await checking;
    // A deleted object and a missing saved database both give false, and no hook is called.
    if (!self || !saved)
        co_return false;
    call(m_hooks.setDemoOnline, true);
    call(m_hooks.setPat, std::optional<QString>(demoToken()));
    co_return true;
}

QCoro::Task<> DemoMode::leaveDemo(bool signOut)
{
    QPointer<DemoMode> self(this);
    // Without a backend there is no database to remove, but the hooks still run.
    if (m_backend) {
        auto removing = m_backend->removeDatabase();
        co_await removing;
    }
    if (!self)
        co_return;
    call(m_hooks.clearQueryCache);
    call(m_hooks.resetSelection);
    call(m_hooks.setDemoOnline, false);
    // With signOut false the token is left as it is, for the caller to replace.
    if (signOut)
        call(m_hooks.setPat, std::optional<QString>());
}

} // namespace quorvel
