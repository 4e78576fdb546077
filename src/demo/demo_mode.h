#pragma once

#include "model/board_types.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace quorvel {

class DemoBoardBackend;

// What entering and leaving the demo changes outside the demo itself, handed in by whoever
// wires the program together. A hook left empty is skipped.
struct DemoModeHooks {
    std::function<void(bool)> setDemoOnline; // the connectivity monitor's demo switch
    std::function<void()> clearQueryCache;   // empties the whole query cache
    std::function<void()> resetSelection;    // no board, no repository, no labels, board view
    std::function<void(std::optional<Project>)> setSelectedProject;
    std::function<void(std::optional<QString>)> setPat; // the current token; none signs out
};

// The board the demo opens on: "Website relaunch".
[[nodiscard]] Project demoFirstBoard();

// Entering, resuming and leaving the demo board. Demo mode is marked by the demo marker token
// being the current token; it lasts across restarts until the user leaves it.
class DemoMode : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool entering READ isEntering NOTIFY enteringChanged)
public:
    DemoMode(DemoBoardBackend *backend, DemoModeHooks hooks, QObject *parent = nullptr);

    [[nodiscard]] bool isEntering() const { return m_entering; }

    // "Try a demo board": makes sure the database exists and is saved, counts the program as
    // online, empties the query cache, resets the selection to the first demo board and makes
    // the demo marker token current.
    QCoro::Task<> enterDemo();
    // At start, before the keyring is read: with a valid saved database, switches the demo on
    // again and makes the demo marker token current (the restored selection stays). False when
    // there is no demo to resume and the start goes on as usual.
    QCoro::Task<bool> resumeDemo();
    // "Exit demo" and sign-out in the demo (signOut true: the token is cleared), or saving a real
    // token while in the demo (false: the caller makes the new token current). Removes the
    // database after pending saves, empties the query cache, resets the selection and turns the
    // demo switch off.
    QCoro::Task<> leaveDemo(bool signOut);

Q_SIGNALS:
    void enteringChanged();

private:
    void setEntering(bool entering);

    QPointer<DemoBoardBackend> m_backend;
    DemoModeHooks m_hooks;
    bool m_entering = false;
};

} // namespace quorvel
