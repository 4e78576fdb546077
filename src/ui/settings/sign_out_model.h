#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace quorvel {

struct SignOutHooks {
    // Signs out here, or everywhere; throws CommandError with the user's text on failure.
    std::function<QCoro::Task<>(bool everywhere)> signOut;
    // Every change in the current token's queue, whatever its state.
    std::function<int()> queuedChangeCount;
};

// The two sign-out flows with their confirmations ("Sign out anyway?" and "Sign out on all
// devices?"): which is open, whether it is working, and what went wrong.
class SignOutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY changed)
    Q_PROPERTY(bool everywhereOpen READ everywhereOpen NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(int queuedCount READ queuedCount NOTIFY changed)
    Q_PROPERTY(QString confirmDescription READ confirmDescription NOTIFY changed)
    Q_PROPERTY(QString everywhereDescription READ everywhereDescription NOTIFY changed)

public:
    explicit SignOutModel(SignOutHooks hooks, QObject *parent = nullptr);

    [[nodiscard]] bool confirmOpen() const { return m_confirmOpen; }
    [[nodiscard]] bool everywhereOpen() const { return m_everywhereOpen; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] int queuedCount() const { return m_count; }
    [[nodiscard]] QString confirmDescription() const;
    [[nodiscard]] QString everywhereDescription() const;

    // "Sign out" in the sidebar: asks first when changes are queued, else signs out at once.
    Q_INVOKABLE void requestSignOut();
    Q_INVOKABLE void confirmSignOut();
    Q_INVOKABLE void requestSignOutEverywhere();
    Q_INVOKABLE void confirmSignOutEverywhere();
    // Closes whichever confirmation is open; refused while busy. Clears the error.
    Q_INVOKABLE void dismiss();

    QCoro::Task<bool> signOut(bool everywhere);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] int currentCount() const;

    SignOutHooks m_hooks;
    bool m_confirmOpen = false;
    bool m_everywhereOpen = false;
    bool m_busy = false;
    QString m_error;
    int m_count = 0;
};

} // namespace quorvel
