#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlError>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace quorvel {

class SelectionState;

// How the shell starts and stops the program's pieces. Every hook may be left empty (skipped).
struct ShellHooks {
    // True when a saved demo board was found and demo mode is back on (the demo token is current).
    std::function<QCoro::Task<bool>()> resumeDemo;
    // Reads the token from the keyring (and moves an old one out of "config.json"); makes it current.
    std::function<QCoro::Task<>()> loadPat;
    // Brings the selection back from "ui-state.json" when local storage lost it.
    std::function<QCoro::Task<>()> restoreSelection;
    // From now on the selection is copied into "ui-state.json" after each change.
    std::function<void()> startSelectionCopy;
    // A real token became current: restore its saved query cache and load its change queue.
    std::function<QCoro::Task<>(QString token)> prepareToken;
    // "Exit demo": removes the demo and signs out.
    std::function<QCoro::Task<>()> leaveDemo;
};

// The root of the interface: the start sequence, which screen the window shows, and the
// shell-wide flags (the token screen over the main window, the leave-demo dialog, the error
// boundary).
class AppShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool booting READ booting NOTIFY screenChanged)
    Q_PROPERTY(bool tokenReady READ tokenReady NOTIFY screenChanged)
    Q_PROPERTY(bool demoMode READ demoMode NOTIFY screenChanged)
    Q_PROPERTY(bool tokenScreenOpen READ tokenScreenOpen WRITE setTokenScreenOpen NOTIFY screenChanged)
    // "spinner", "onboarding" (first run), "changeToken" (the token screen over a token) or "main".
    Q_PROPERTY(QString screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(bool leavingDemo READ leavingDemo NOTIFY leavingDemoChanged)
    Q_PROPERTY(QString renderError READ renderError NOTIFY renderErrorChanged)
    Q_PROPERTY(int renderGeneration READ renderGeneration NOTIFY renderErrorChanged)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    AppShell(SelectionState *selection, ShellHooks hooks, QObject *parent = nullptr);
    ~AppShell() override;

    // Runs the start sequence once; the screen leaves the spinner when it is done.
    QCoro::Task<> boot();
    Q_INVOKABLE void start();

    [[nodiscard]] bool booting() const { return m_booting; }
    [[nodiscard]] bool tokenReady() const { return m_tokenReady; }
    [[nodiscard]] bool demoMode() const;
    [[nodiscard]] bool tokenScreenOpen() const { return m_tokenScreenOpen; }
    void setTokenScreenOpen(bool open);
    [[nodiscard]] QString screen() const;
    [[nodiscard]] bool leavingDemo() const { return m_leavingDemo; }
    [[nodiscard]] QString renderError() const { return m_renderError; }
    [[nodiscard]] int renderGeneration() const { return m_renderGeneration; }
    [[nodiscard]] QString version() const;

    // "Exit demo" in the leave-demo dialog. Finished when `leavingDemo` turns false again.
    Q_INVOKABLE void leaveDemo();
    QCoro::Task<> leaveDemoTask();

    // The error boundary: a part of the main window could not be drawn.
    Q_INVOKABLE void reportRenderError(const QString &message);
    // A view of the main window (the board, the stats, the card panel) could not be loaded or
    // made: the boundary shows what the QML engine said about it.
    Q_INVOKABLE void reportLoadFailure(const QUrl &document);
    // What the QML engine said last (it says it just before a view reports its failure).
    void noteEngineWarnings(const QList<QQmlError> &warnings);
    // "Try again": draw the main window again.
    Q_INVOKABLE void retryRender();
    // "Back to boards": close the board, then draw again.
    Q_INVOKABLE void backToBoards();

Q_SIGNALS:
    void screenChanged();
    void leavingDemoChanged();
    void renderErrorChanged();
    // The start sequence is over (whatever its outcome).
    void booted();
    // The prepared token is going away (replaced, signed out, or the shell closes): its cache is no
    // longer saved and its queue is unloaded.
    void tokenReleased();

private:
    void onTokenChanged();
    QCoro::Task<> prepare(QString token, quint64 generation);
    QCoro::Task<> obtainToken();
    QCoro::Task<> restoreSelection();

    QPointer<SelectionState> m_selection;
    ShellHooks m_hooks;
    bool m_booting = true;
    bool m_bootStarted = false;
    bool m_tokenReady = false;
    bool m_prepared = false; // a real token's cache and queue are in use
    bool m_tokenScreenOpen = false;
    bool m_leavingDemo = false;
    quint64 m_tokenGeneration = 0;
    std::optional<QString> m_currentToken;
    QString m_renderError;
    int m_renderGeneration = 0;
    QList<QQmlError> m_lastWarnings;
};

} // namespace quorvel
