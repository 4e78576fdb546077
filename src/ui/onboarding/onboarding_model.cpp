/*
 * Drives the token screen through its steps: making or pasting a token, its check with GitHub,
 * picking a board, and saving. Steps change only through enterStep, which refuses unknown steps
 * and refuses the board step before a passing check; entering paste can start the synced-token
 * lookup, and entering board loads the boards. Each asynchronous operation is a coroutine that
 * records a generation and a QPointer before it awaits, and on resume it drops its result if the
 * model is gone or start() has begun a new visit. Token checks are also dropped when the field
 * changed. Every hook is optional: a missing one is skipped, and a missing isOnline counts as
 * online.
 */
#include "onboarding_model.h"

#include "github/errors.h"
#include "onboarding_rules.h"
#include "shell/token_commands.h"
#include "ui/common/layout_modes.h"
#include "ui/common/platform.h"
#include "ui/settings/token_sync_model.h"

namespace quorvel {

namespace {
// What saving the demo marker as a token answers.
constexpr auto kNotAGitHubToken = QT_TRANSLATE_NOOP("quorvel::OnboardingModel", "That's not a GitHub token.");
} // namespace

// Either pointer may be null, and each reader has its own fallback; the platform's modesChanged is
// re-emitted as changed() so QML re-reads every property tied to that signal.
OnboardingModel::OnboardingModel(OnboardingHooks hooks, TokenSyncModel *sync, Platform *platform,
                                 QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_sync(sync), m_platform(platform)
{
    if (m_platform)
        connect(m_platform, &Platform::modesChanged, this, &OnboardingModel::changed);
}

// Gives -1 while m_step is empty or not a listed step, as between the reset in start() and its
// enterStep call.
int OnboardingModel::stepIndex() const
{
    return int(onboardingSteps().indexOf(m_step));
}

bool OnboardingModel::backVisible() const
{
    return onboardingBackVisible(m_step, m_changeMode);
}

QStringList OnboardingModel::stepTitles() const
{
    QStringList titles;
    for (const QString &step : onboardingSteps())
        titles.append(onboardingStepTitle(step));
    return titles;
}

QString OnboardingModel::checkLogin() const
{
    return m_check && m_check->login ? *m_check->login : QString();
}

// name is used only when it holds a string; a null or empty name falls back to the login, and that
// is empty when the check carries none.
QString OnboardingModel::checkDisplayName() const
{
    if (!m_check)
        return {};
    const QString name = m_check->name.isString() ? m_check->name.toString() : QString();
    return name.isEmpty() ? checkLogin() : name;
}

QString OnboardingModel::checkAvatarUrl() const
{
    return m_check && m_check->avatarUrl ? *m_check->avatarUrl : QString();
}

// Uses "computer" as the device name when there is no platform object.
QString OnboardingModel::newTokenUrl() const
{
    const QString device = m_platform ? m_platform->deviceName() : QStringLiteral("computer");
    return quorvel::newTokenUrl(m_publicOnly, device);
}

bool OnboardingModel::syncOn() const
{
    return m_sync && m_sync->known() && m_sync->supported() && m_sync->enabled();
}

bool OnboardingModel::hasToken() const
{
    return m_hooks.hasToken && m_hooks.hasToken();
}

// Both generations are bumped first, so any check, lookup or board load still pending from an
// earlier visit drops its result. m_step is emptied so the enterStep call at the end is not
// skipped as a repeat of the current step.
void OnboardingModel::start(bool changeMode)
{
    ++m_startGeneration;
    ++m_tokenGeneration;
    m_changeMode = changeMode;
    m_publicOnly = false;
    m_tokenText.clear();
    m_check.reset();
    m_checking = false;
    m_checkError.clear();
    m_demoStarting = false;
    m_lookupState.clear();
    m_lookupCode.clear();
    m_lookupRunning = false;
    m_boards.clear();
    m_boardsLoading = false;
    m_boardsFailed = false;
    m_saving = false;
    m_saveError.clear();
    m_step.clear();
    Q_EMIT tokenTextChanged();
    Q_EMIT boardsChanged();
    Q_EMIT changed();
    if (m_sync)
        m_sync->load();
    enterStep(changeMode ? QStringLiteral("make") : QStringLiteral("welcome"));
}

// Entering the step already shown does nothing, so its lookup or board load does not run twice.
void OnboardingModel::enterStep(const QString &step)
{
    if (!onboardingSteps().contains(step) || step == m_step)
        return;
    // The board step needs a token that passed its check.
    if (step == QLatin1String("board") && !checkPassed())
        return;
    m_step = step;
    Q_EMIT stepChanged();
    // The automatic lookup on entering paste runs only on Apple platforms, in first-run mode, with
    // no current token, with sync on and with an empty field.
    if (step == QLatin1String("paste") && m_platform && m_platform->apple() && !m_changeMode && !hasToken() &&
        syncOn() && m_tokenText.isEmpty())
        lookup(QStringLiteral("opened"));
    if (step == QLatin1String("board"))
        loadBoards();
}

void OnboardingModel::goToStep(const QString &step)
{
    enterStep(step);
}

void OnboardingModel::back()
{
    if (!backVisible())
        return;
    // Moves to the step listed just before the current one, e.g. from index 2 to index 1.
    enterStep(onboardingSteps().at(stepIndex() - 1));
}

// Only change mode can be cancelled; in first-run mode this does nothing.
void OnboardingModel::cancel()
{
    if (m_changeMode)
        Q_EMIT cancelled();
}

void OnboardingModel::setPublicOnly(bool publicOnly)
{
    if (publicOnly == m_publicOnly)
        return;
    m_publicOnly = publicOnly;
    Q_EMIT changed();
}

// Any edit voids the last check and lookup. The generation bump makes a pending check drop its
// answer, and the cleared lookup state keeps a "found" notice from describing text the user
// replaced.
void OnboardingModel::setTokenText(const QString &text)
{
    if (text == m_tokenText)
        return;
    m_tokenText = text;
    ++m_tokenGeneration;
    m_check.reset();
    m_checkError.clear();
    m_lookupState.clear();
    m_lookupCode.clear();
    Q_EMIT tokenTextChanged();
    Q_EMIT changed();
}

// The paste step is entered even when there is no openExternal hook.
void OnboardingModel::openGitHub()
{
    if (m_hooks.openExternal)
        m_hooks.openExternal(newTokenUrl());
    enterStep(QStringLiteral("paste"));
}

void OnboardingModel::submitToken()
{
    check();
}

// Blank input is ignored, and so is a check already running. m_checking is cleared on every
// completion, even when the answer is dropped, so a later check can start.
QCoro::Task<> OnboardingModel::check()
{
    const QString token = m_tokenText.trimmed();
    if (token.isEmpty() || m_checking)
        co_return;
    QPointer<OnboardingModel> self(this);
    const quint64 generation = m_tokenGeneration;
    m_checking = true;
    m_check.reset();
    m_checkError.clear();
    Q_EMIT changed();
    std::optional<TokenCheck> result;
    QString error;
    try {
        if (m_hooks.checkToken) {
            QCoro::Task<TokenCheck> asking = m_hooks.checkToken(token);
            TokenCheck answer = co_await asking;
            result = std::move(answer);
        }
    } catch (...) {
        // A thrown check becomes an unreachable text that depends on whether the device is online.
        error = checkUnreachableText(!m_hooks.isOnline || m_hooks.isOnline());
    }
    if (!self)
        co_return;
    m_checking = false;
    // The field changed while GitHub was asked: that answer is about another token.
    if (generation == m_tokenGeneration) {
        m_check = std::move(result);
        m_checkError = error;
    }
    Q_EMIT changed();
}

// mode "asked" comes from the user turning sync on: it runs even while another lookup is running,
// and it fills the field even if the field has text. "quiet" never shows the looking, empty or
// unavailable states. Any other mode, such as "opened", shows them but yields to text being typed.
QCoro::Task<> OnboardingModel::lookup(QString mode)
{
    const bool asked = mode == QLatin1String("asked");
    const bool quiet = mode == QLatin1String("quiet");
    if (!asked && m_lookupRunning)
        co_return;
    QPointer<OnboardingModel> self(this);
    const quint64 startGeneration = m_startGeneration;
    m_lookupRunning = true;
    if (!quiet) {
        m_lookupState = QStringLiteral("looking");
        Q_EMIT changed();
    }
    // With no hook the answer counts as sync off.
    SyncedTokenFound found{QStringLiteral("off"), {}, {}};
    try {
        if (m_hooks.lookupSyncedToken) {
            QCoro::Task<SyncedTokenFound> asking = m_hooks.lookupSyncedToken();
            SyncedTokenFound answer = co_await asking;
            found = std::move(answer);
        }
    } catch (...) {
        // A thrown lookup is reported as unavailable, with no detail.
        found = {QStringLiteral("unavailable"), {}, {}};
    }
    if (!self || startGeneration != m_startGeneration)
        co_return;

    // A found token is checked before it is shown, so it reaches the field together with its check
    // result.
    if (found.status == QLatin1String("found") && !found.token.isEmpty()) {
        std::optional<TokenCheck> result;
        QString error;
        try {
            if (m_hooks.checkToken) {
                QCoro::Task<TokenCheck> asking = m_hooks.checkToken(found.token);
                TokenCheck answer = co_await asking;
                result = std::move(answer);
            }
        } catch (...) {
            error = checkUnreachableText(!m_hooks.isOnline || m_hooks.isOnline());
        }
        if (!self || startGeneration != m_startGeneration)
            co_return;
        // Only a new start() drops the answer; edits made during the wait are handled here by
        // testing the field's text.
        if (!asked && !m_tokenText.isEmpty()) {
            // The user typed something meanwhile; their text wins.
            if (!quiet && m_lookupState == QLatin1String("looking"))
                m_lookupState.clear();
        } else {
            // The field is set directly and not through setTokenText, which would clear the
            // "found" state set below; the generation bump makes a manual check still pending drop
            // its answer.
            m_tokenText = found.token;
            ++m_tokenGeneration;
            m_check = std::move(result);
            m_checkError = error;
            m_lookupState = QStringLiteral("found");
            m_lookupCode.clear();
            Q_EMIT tokenTextChanged();
            enterStep(QStringLiteral("paste"));
        }
    } else if (!quiet) {
        if (found.status == QLatin1String("unavailable")) {
            m_lookupState = QStringLiteral("unavailable");
            // The code is kept only when lookupCodeFromDetail recognises the detail, and is empty
            // otherwise.
            m_lookupCode = found.detail ? lookupCodeFromDetail(*found.detail).value_or(QString()) : QString();
        } else if (found.status == QLatin1String("off")) {
            m_lookupState.clear();
        } else {
            m_lookupState = QStringLiteral("empty");
        }
    }
    m_lookupRunning = false;
    Q_EMIT changed();
}

// Looks again quietly each time the window comes forward while the user still waits for a token:
// on welcome, or on paste with an empty field.
void OnboardingModel::windowBecameVisible()
{
    const bool waiting =
        m_step == QLatin1String("welcome") || (m_step == QLatin1String("paste") && m_tokenText.isEmpty());
    if (!m_changeMode && !hasToken() && syncOn() && waiting)
        lookup(QStringLiteral("quiet"));
}

// Turning sync on looks up at once on the paste step unless a real token is already stored.
// Turning it off removes a token the lookup filled in, but leaves typed text alone.
void OnboardingModel::syncChanged(bool enabled)
{
    if (enabled) {
        const bool realToken = m_hooks.hasRealToken && m_hooks.hasRealToken();
        if (m_step == QLatin1String("paste") && !realToken)
            lookup(QStringLiteral("asked"));
        return;
    }
    if (m_lookupState == QLatin1String("found")) {
        m_tokenText.clear();
        ++m_tokenGeneration;
        m_check.reset();
        m_checkError.clear();
        Q_EMIT tokenTextChanged();
    }
    m_lookupState.clear();
    m_lookupCode.clear();
    Q_EMIT changed();
}

void OnboardingModel::tryDemo()
{
    startDemo();
}

QCoro::Task<> OnboardingModel::startDemo()
{
    // Repeated presses while the demo is starting are ignored.
    if (m_demoStarting)
        co_return;
    QPointer<OnboardingModel> self(this);
    m_demoStarting = true;
    Q_EMIT changed();
    bool failed = false;
    try {
        if (m_hooks.enterDemo) {
            QCoro::Task<> entering = m_hooks.enterDemo();
            co_await entering;
        }
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // Started, the screen goes away with the button; only a failure brings the button back.
    if (failed) {
        m_demoStarting = false;
        Q_EMIT changed();
    }
}

// Runs on each entry to the board step. It first empties the lists and the address field, then
// fetches with the trimmed field text. Only a new start() drops the answer; a failure leaves both
// lists empty and sets boardsFailed.
QCoro::Task<> OnboardingModel::loadBoards()
{
    QPointer<OnboardingModel> self(this);
    const quint64 generation = m_startGeneration;
    m_boardsLoading = true;
    m_boardsFailed = false;
    m_boards.clear();
    m_refusedOwners.clear();
    if (m_boardAddress)
        m_boardAddress->clear();
    Q_EMIT boardsChanged();
    QList<BoardChoiceRow> boards;
    QList<RefusedOwnerRow> refused;
    bool failed = false;
    try {
        if (m_hooks.fetchBoards) {
            QCoro::Task<BoardList> fetching = m_hooks.fetchBoards(m_tokenText.trimmed());
            const BoardList list = co_await fetching;
            boards = boardChoiceRows(list);
            refused = refusedOwnerRows(list.refused);
        }
    } catch (...) {
        failed = true;
    }
    if (!self || generation != m_startGeneration)
        co_return;
    m_boards = boards;
    m_refusedOwners = refused;
    m_boardsFailed = failed;
    m_boardsLoading = false;
    Q_EMIT boardsChanged();
}

void OnboardingModel::finish(const QVariant &board)
{
    // A null variant gives a default-constructed row, and that row's project() is passed on as it
    // is.
    finishWith(board.value<BoardChoiceRow>().project());
}

QCoro::Task<> OnboardingModel::finishWith(std::optional<Project> project)
{
    // A second finish while saving is ignored. There is no generation check here, only the
    // QPointer.
    if (m_saving)
        co_return;
    QPointer<OnboardingModel> self(this);
    m_saving = true;
    m_saveError.clear();
    Q_EMIT changed();
    QString error;
    try {
        if (m_hooks.savePat) {
            QCoro::Task<> saving = m_hooks.savePat(m_tokenText.trimmed());
            co_await saving;
        }
    } catch (const CommandError &failure) {
        // The interface's own refusal is shown as it is; the keyring's rejections are not, the
        // user gets our plain sentence instead.
        if (failure.text() == QLatin1String(kNotAGitHubToken)) {
            // The marker text is compared untranslated and shown translated.
            error = tr(kNotAGitHubToken);
        } else {
            const QString store = m_platform ? m_platform->secureStoreName() : QStringLiteral("keyring");
            error = tr("Couldn't save the token to the %1.").arg(store);
        }
    } catch (const GitHubError &failure) {
        error = failure.message();
    } catch (const std::exception &failure) {
        error = QString::fromUtf8(failure.what());
    } catch (...) {
        const QString store = m_platform ? m_platform->secureStoreName() : QStringLiteral("keyring");
        error = tr("Couldn't save the token to the %1.").arg(store);
    }
    if (!self)
        co_return;
    // On a failed save nothing is selected and done() is not emitted, so the user stays on the
    // board step with saveError shown.
    if (!error.isEmpty()) {
        m_saving = false;
        m_saveError = error;
        Q_EMIT changed();
        co_return;
    }
    // The project is selected before done() is emitted.
    if (m_hooks.selectProject)
        m_hooks.selectProject(project);
    m_saving = false;
    Q_EMIT changed();
    Q_EMIT done();
}

} // namespace quorvel
