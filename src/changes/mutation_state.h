#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

// What the views show of one kind of board mutation: idle, pending, paused (waiting for the
// connection), success or error. The latest call of the kind decides; an older call that ends
// later does not overwrite it.
class MutationState : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool idle READ isIdle NOTIFY changed)
    Q_PROPERTY(bool pending READ isPending NOTIFY changed)
    Q_PROPERTY(bool paused READ isPaused NOTIFY changed)
    Q_PROPERTY(bool success READ isSuccess NOTIFY changed)
    Q_PROPERTY(bool error READ isError NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // The last success was recorded in the change queue rather than sent.
    Q_PROPERTY(bool queued READ isQueued NOTIFY changed)
public:
    enum class Status { Idle, Pending, Paused, Success, Error };
    Q_ENUM(Status)

    explicit MutationState(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] bool isIdle() const { return m_status == Status::Idle; }
    [[nodiscard]] bool isPending() const { return m_status == Status::Pending; }
    [[nodiscard]] bool isPaused() const { return m_status == Status::Paused; }
    [[nodiscard]] bool isSuccess() const { return m_status == Status::Success; }
    [[nodiscard]] bool isError() const { return m_status == Status::Error; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] bool isQueued() const { return m_queued; }

    // Back to idle (a form that closes, an error that was read).
    Q_INVOKABLE void reset();

    // Used by the mutations: a call begins (paused when it must wait for the connection), starts
    // running, and ends. Each call has its own number; only the latest one reports.
    quint64 begin(bool paused);
    void running(quint64 call);
    void succeed(quint64 call, bool queued);
    void fail(quint64 call, const QString &message);

Q_SIGNALS:
    void changed();
    void succeeded(bool queued);
    void failed(const QString &message);

private:
    void set(Status status, const QString &message, bool queued);

    Status m_status = Status::Idle;
    QString m_errorMessage;
    bool m_queued = false;
    quint64 m_call = 0;
};

} // namespace quorvel
