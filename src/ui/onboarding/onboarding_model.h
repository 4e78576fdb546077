#pragma once

#include "github/token_check.h"
#include "model/board_types.h"
#include "ui/onboarding/board_address_model.h"
#include "ui/onboarding/onboarding_rows.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace quorvel {

class Platform;
class TokenSyncModel;

// What the synced-token lookup found: "off", "found" (with the token), "empty" or "unavailable".
struct SyncedTokenFound {
    QString status;
    QString token;
    std::optional<QString> detail;
};

// The operations the token screen uses. Every hook may be left empty (skipped).
struct OnboardingHooks {
    // Checks a trimmed token with GitHub; throws when GitHub cannot be reached.
    std::function<QCoro::Task<TokenCheck>(QString token)> checkToken;
    std::function<bool()> isOnline;
    std::function<QCoro::Task<SyncedTokenFound>()> lookupSyncedToken;
    // Stores a checked token and makes it current; throws on failure.
    std::function<QCoro::Task<>(QString token)> savePat;
    // The boards the token can see.
    std::function<QCoro::Task<BoardList>(QString token)> fetchBoards;
    std::function<QCoro::Task<>()> enterDemo;
    std::function<void(std::optional<Project>)> selectProject;
    std::function<void(QString url)> openExternal;
    // Whether a real (non-demo) token is stored / whether any token is current.
    std::function<bool()> hasRealToken;
    std::function<bool()> hasToken;
};

// The token screen: its steps, the token field and its check, the synced-token lookup, the board
// pick and the demo start. One instance lives as long as the program; start() begins afresh.
class OnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool changeMode READ changeMode NOTIFY changed)
    Q_PROPERTY(QString step READ step NOTIFY stepChanged)
    Q_PROPERTY(int stepIndex READ stepIndex NOTIFY stepChanged)
    Q_PROPERTY(bool backVisible READ backVisible NOTIFY stepChanged)
    Q_PROPERTY(QStringList stepTitles READ stepTitles CONSTANT)
    Q_PROPERTY(bool publicOnly READ publicOnly WRITE setPublicOnly NOTIFY changed)
    Q_PROPERTY(QString tokenText READ tokenText WRITE setTokenText NOTIFY tokenTextChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool hasCheckResult READ hasCheckResult NOTIFY changed)
    Q_PROPERTY(bool checkPassed READ checkPassed NOTIFY changed)
    Q_PROPERTY(QString checkLogin READ checkLogin NOTIFY changed)
    Q_PROPERTY(QString checkDisplayName READ checkDisplayName NOTIFY changed)
    Q_PROPERTY(QString checkAvatarUrl READ checkAvatarUrl NOTIFY changed)
    Q_PROPERTY(QStringList checkErrors READ checkErrors NOTIFY changed)
    Q_PROPERTY(QStringList checkWarnings READ checkWarnings NOTIFY changed)
    Q_PROPERTY(QStringList checkNotes READ checkNotes NOTIFY changed)
    Q_PROPERTY(bool showScopeHint READ showScopeHint NOTIFY changed)
    Q_PROPERTY(QString checkError READ checkError NOTIFY changed)
    Q_PROPERTY(bool demoStarting READ demoStarting NOTIFY changed)
    Q_PROPERTY(QString lookupState READ lookupState NOTIFY changed)
    Q_PROPERTY(QString lookupCode READ lookupCode NOTIFY changed)
    Q_PROPERTY(bool boardsLoading READ boardsLoading NOTIFY boardsChanged)
    Q_PROPERTY(bool boardsFailed READ boardsFailed NOTIFY boardsChanged)
    // The boards to pick from, each a boardChoice.
    Q_PROPERTY(QVariantList boards READ boards NOTIFY boardsChanged)
    // Organisations that refuse the token, each a refusedOwner.
    Q_PROPERTY(QVariantList refusedOwners READ refusedOwners NOTIFY boardsChanged)
    Q_PROPERTY(quorvel::BoardAddressModel *boardAddress READ boardAddress CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveError NOTIFY changed)
    Q_PROPERTY(QString newTokenUrl READ newTokenUrl NOTIFY changed)

public:
    OnboardingModel(OnboardingHooks hooks, TokenSyncModel *sync, Platform *platform,
                    QObject *parent = nullptr);

    [[nodiscard]] bool changeMode() const { return m_changeMode; }
    [[nodiscard]] QString step() const { return m_step; }
    [[nodiscard]] int stepIndex() const;
    [[nodiscard]] bool backVisible() const;
    [[nodiscard]] QStringList stepTitles() const;
    [[nodiscard]] bool publicOnly() const { return m_publicOnly; }
    void setPublicOnly(bool publicOnly);
    [[nodiscard]] QString tokenText() const { return m_tokenText; }
    void setTokenText(const QString &text);
    [[nodiscard]] bool checking() const { return m_checking; }
    [[nodiscard]] bool hasCheckResult() const { return m_check.has_value(); }
    [[nodiscard]] bool checkPassed() const { return m_check && m_check->ok; }
    [[nodiscard]] QString checkLogin() const;
    [[nodiscard]] QString checkDisplayName() const;
    [[nodiscard]] QString checkAvatarUrl() const;
    [[nodiscard]] QStringList checkErrors() const { return m_check ? m_check->errors : QStringList(); }
    [[nodiscard]] QStringList checkWarnings() const { return m_check ? m_check->warnings : QStringList(); }
    [[nodiscard]] QStringList checkNotes() const { return m_check ? m_check->notes : QStringList(); }
    [[nodiscard]] bool showScopeHint() const { return m_check && !m_check->ok && m_check->login.has_value(); }
    [[nodiscard]] QString checkError() const { return m_checkError; }
    [[nodiscard]] bool demoStarting() const { return m_demoStarting; }
    [[nodiscard]] QString lookupState() const { return m_lookupState; }
    [[nodiscard]] QString lookupCode() const { return m_lookupCode; }
    [[nodiscard]] bool boardsLoading() const { return m_boardsLoading; }
    [[nodiscard]] bool boardsFailed() const { return m_boardsFailed; }
    [[nodiscard]] QVariantList boards() const { return valueRows(m_boards); }
    [[nodiscard]] QVariantList refusedOwners() const { return valueRows(m_refusedOwners); }
    [[nodiscard]] const QList<BoardChoiceRow> &boardRows() const { return m_boards; }
    [[nodiscard]] BoardAddressModel *boardAddress() const { return m_boardAddress; }
    // The address field of the board step; set once by the program.
    void setBoardAddress(BoardAddressModel *model) { m_boardAddress = model; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QString saveError() const { return m_saveError; }
    [[nodiscard]] QString newTokenUrl() const;

    // Begins afresh: first-run mode starts at "welcome", change mode at "make".
    Q_INVOKABLE void start(bool changeMode);
    Q_INVOKABLE void goToStep(const QString &step);
    Q_INVOKABLE void back();
    Q_INVOKABLE void cancel();
    // "Open GitHub": the new-token page, then the paste step.
    Q_INVOKABLE void openGitHub();
    Q_INVOKABLE void submitToken();
    Q_INVOKABLE void tryDemo();
    // Finishing with a board (a boardChoice) or, with null, "Skip for now".
    Q_INVOKABLE void finish(const QVariant &board);
    // The window came to the front.
    Q_INVOKABLE void windowBecameVisible();
    // The sync switch on the paste step changed successfully.
    Q_INVOKABLE void syncChanged(bool enabled);

    QCoro::Task<> check();
    QCoro::Task<> lookup(QString mode);
    QCoro::Task<> startDemo();
    QCoro::Task<> finishWith(std::optional<Project> project);

Q_SIGNALS:
    void changed();
    void stepChanged();
    void tokenTextChanged();
    void boardsChanged();
    // The token was saved and the board chosen.
    void done();
    // The user cancelled the change of token.
    void cancelled();

private:
    void enterStep(const QString &step);
    QCoro::Task<> loadBoards();
    [[nodiscard]] bool syncOn() const;
    [[nodiscard]] bool hasToken() const;

    OnboardingHooks m_hooks;
    QPointer<TokenSyncModel> m_sync;
    QPointer<Platform> m_platform;
    bool m_changeMode = false;
    QString m_step = QStringLiteral("welcome");
    bool m_publicOnly = false;
    QString m_tokenText;
    quint64 m_tokenGeneration = 0; // bumped by every edit, so an old check's answer is dropped
    quint64 m_startGeneration = 0; // bumped by start(), so nothing of an earlier visit lands
    std::optional<TokenCheck> m_check;
    bool m_checking = false;
    QString m_checkError;
    bool m_demoStarting = false;
    QString m_lookupState;
    QString m_lookupCode;
    bool m_lookupRunning = false;
    bool m_boardsLoading = false;
    bool m_boardsFailed = false;
    QList<BoardChoiceRow> m_boards;
    QList<RefusedOwnerRow> m_refusedOwners;
    BoardAddressModel *m_boardAddress = nullptr;
    bool m_saving = false;
    QString m_saveError;
};

} // namespace quorvel
