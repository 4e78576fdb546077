#include "app_shell.h"

#include "github/demo_backend.h"
#include "shell/app_paths.h"
#include "state/selection_state.h"

#include <utility>

namespace quorvel {

AppShell::AppShell(SelectionState *selection, ShellHooks hooks, QObject *parent)
    : QObject(parent), m_selection(selection), m_hooks(std::move(hooks))
{
    if (m_selection) {
        connect(m_selection, &SelectionState::patChanged, this, &AppShell::onTokenChanged);
        onTokenChanged();
    }
}

AppShell::~AppShell()
{
    // The root is going away: the token's cache persistence and queue stop with it.
    if (m_prepared)
        Q_EMIT tokenReleased();
}

bool AppShell::demoMode() const
{
    return m_selection && m_selection->pat() == QLatin1String(kDemoToken);
}

QString AppShell::version() const
{
    return QLatin1String(kVersion);
}

QString AppShell::screen() const
{
    const bool hasToken = m_selection && m_selection->hasPat();
    if (m_booting || (hasToken && !m_tokenReady))
        return QStringLiteral("spinner");
    if (!hasToken)
        return QStringLiteral("onboarding");
    if (m_tokenScreenOpen)
        return QStringLiteral("changeToken");
    return QStringLiteral("main");
}

void AppShell::setTokenScreenOpen(bool open)
{
    if (open == m_tokenScreenOpen)
        return;
    m_tokenScreenOpen = open;
    Q_EMIT screenChanged();
}

void AppShell::start()
{
    boot();
}

QCoro::Task<> AppShell::boot()
{
    if (m_bootStarted)
        co_return;
    m_bootStarted = true;
    QPointer<AppShell> self(this);
    // Both start at once; each swallows its own failure, so the start never stalls on either.
    QCoro::Task<> token = obtainToken();
    QCoro::Task<> selection = restoreSelection();
    co_await token;
    co_await selection;
    if (!self)
        co_return;
    if (m_hooks.startSelectionCopy)
        m_hooks.startSelectionCopy();
    m_booting = false;
    Q_EMIT screenChanged();
    Q_EMIT booted();
}

QCoro::Task<> AppShell::obtainToken()
{
    bool resumed = false;
    try {
        if (m_hooks.resumeDemo) {
            QCoro::Task<bool> resume = m_hooks.resumeDemo();
            const bool wasResumed = co_await resume;
            resumed = wasResumed;
        }
    } catch (...) {
        resumed = false;
    }
    if (resumed)
        co_return;
    try {
        if (m_hooks.loadPat) {
            QCoro::Task<> load = m_hooks.loadPat();
            co_await load;
        }
    } catch (...) {
        // Without a readable keyring the user simply starts on the token screen.
    }
}

QCoro::Task<> AppShell::restoreSelection()
{
    try {
        if (m_hooks.restoreSelection) {
            QCoro::Task<> restore = m_hooks.restoreSelection();
            co_await restore;
        }
    } catch (...) {
    }
}

void AppShell::onTokenChanged()
{
    const std::optional<QString> token = m_selection ? m_selection->pat() : std::nullopt;
    if (token == m_currentToken)
        return;
    m_currentToken = token;
    const quint64 generation = ++m_tokenGeneration;
    if (m_prepared) {
        m_prepared = false;
        Q_EMIT tokenReleased();
    }
    if (!token || *token == QLatin1String(kDemoToken)) {
        // No token, or the demo: nothing to restore first.
        m_tokenReady = token.has_value();
        if (!token)
            m_tokenScreenOpen = false;
        Q_EMIT screenChanged();
        return;
    }
    m_tokenReady = false;
    Q_EMIT screenChanged();
    prepare(*token, generation);
}

QCoro::Task<> AppShell::prepare(QString token, quint64 generation)
{
    QPointer<AppShell> self(this);
    try {
        if (m_hooks.prepareToken) {
            QCoro::Task<> restore = m_hooks.prepareToken(token);
            co_await restore;
        }
    } catch (...) {
        // A cache that cannot be restored or a queue that cannot be read leaves them empty.
    }
    if (!self || generation != m_tokenGeneration)
        co_return;
    m_prepared = true;
    m_tokenReady = true;
    Q_EMIT screenChanged();
}

void AppShell::leaveDemo()
{
    leaveDemoTask();
}

QCoro::Task<> AppShell::leaveDemoTask()
{
    if (m_leavingDemo)
        co_return;
    QPointer<AppShell> self(this);
    m_leavingDemo = true;
    Q_EMIT leavingDemoChanged();
    try {
        if (m_hooks.leaveDemo) {
            QCoro::Task<> leave = m_hooks.leaveDemo();
            co_await leave;
        }
    } catch (...) {
        // Leaving removes local files only; whatever failed, the user is out of the demo.
    }
    if (!self)
        co_return;
    m_leavingDemo = false;
    Q_EMIT leavingDemoChanged();
}

void AppShell::reportRenderError(const QString &message)
{
    m_renderError = message.isEmpty() ? tr("Something went wrong") : message;
    Q_EMIT renderErrorChanged();
}

void AppShell::noteEngineWarnings(const QList<QQmlError> &warnings)
{
    m_lastWarnings = warnings;
}

void AppShell::reportLoadFailure(const QUrl &document)
{
    // The document's own error when the engine named it; else the first of the last batch, which
    // may point into a document the view is made of.
    const QList<QQmlError> warnings = std::exchange(m_lastWarnings, {});
    const QQmlError *chosen = warnings.isEmpty() ? nullptr : &warnings.constFirst();
    for (const QQmlError &warning : warnings) {
        if (warning.url() == document) {
            chosen = &warning;
            break;
        }
    }
    QString message = tr("%1 could not be shown.").arg(document.fileName());
    if (chosen) {
        QString where = chosen->url().fileName();
        if (chosen->line() > 0)
            where += QLatin1Char(':') + QString::number(chosen->line());
        message =
            where.isEmpty() ? chosen->description() : where + QStringLiteral(": ") + chosen->description();
    }
    // After the view's own signal has returned: the boundary takes the main window down, the
    // failed view with it, and "Try again" makes it afresh inside the same binding.
    QMetaObject::invokeMethod(
        this, [this, message] { reportRenderError(message); }, Qt::QueuedConnection);
}

void AppShell::retryRender()
{
    m_renderError.clear();
    ++m_renderGeneration;
    Q_EMIT renderErrorChanged();
}

void AppShell::backToBoards()
{
    if (m_selection)
        m_selection->setSelectedProject(std::optional<Project>());
    retryRender();
}

} // namespace quorvel
