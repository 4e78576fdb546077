#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace quorvel {

// The two native commands behind the sync switch.
struct TokenSyncHooks {
    // {supported, enabled}; throws when the command fails.
    std::function<QCoro::Task<QJsonValue>()> getTokenSync;
    // Answers false when sync went on but the token could not be placed in the synced store;
    // throws CommandError with the user's text when the command fails.
    std::function<QCoro::Task<bool>(bool enabled)> setTokenSync;
};

// The one shared state of token sync: whether this device can sync the token, whether it is on,
// whether a change is being applied, and a notice about the last change. Loaded once, on first use.
class TokenSyncModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool known READ known NOTIFY changed)
    Q_PROPERTY(bool supported READ supported NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    explicit TokenSyncModel(TokenSyncHooks hooks, QObject *parent = nullptr);

    [[nodiscard]] bool known() const { return m_known; }
    [[nodiscard]] bool supported() const { return m_supported; }
    [[nodiscard]] bool enabled() const { return m_enabled; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString notice() const { return m_notice; }

    // Loads the state the first time it is asked for; later calls return at once.
    QCoro::Task<> ensureLoaded();
    Q_INVOKABLE void load();

    // Applies a change; refused (false) while another one runs. `hasToken` says whether a real token
    // is stored, which decides whether a failed placement deserves a notice.
    QCoro::Task<bool> change(bool enabled, bool hasToken);
    // The switch's action; `changeSucceeded` follows a successful change.
    Q_INVOKABLE void requestChange(bool enabled, bool hasToken);

Q_SIGNALS:
    void changed();
    void changeSucceeded(bool enabled);

private:
    TokenSyncHooks m_hooks;
    bool m_known = false;
    bool m_loading = false;
    bool m_supported = false;
    bool m_enabled = true;
    bool m_busy = false;
    QString m_notice;
};

} // namespace quorvel
