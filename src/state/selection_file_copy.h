#pragma once

#include "state/store_file.h"
#include "state/timer.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <memory>

namespace quorvel {

class LocalStorage;
class SelectionState;
class WriteChain;

// Keeps a copy of the stored selection in "ui-state.json", so that the selection survives the
// loss of local storage (which lives in another folder).
class SelectionFileCopy : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelay{1000};

    // `uiStateFile` is "ui-state.json"; the timer defaults to a real one.
    SelectionFileCopy(SelectionState *state, LocalStorage *storage, StoreFile uiStateFile,
                      std::unique_ptr<Timer> timer = {}, QObject *parent = nullptr);
    ~SelectionFileCopy() override;

    // At start: when local storage has no selection, brings the copy back from the file into
    // local storage and restores the selection from it. Failures are ignored.
    QCoro::Task<> restoreFromFile();
    // From now on, every change of the selection writes the copy 1000 ms after the last change.
    // Called once the token load and restoreFromFile() have both finished; later calls do nothing.
    void start();
    [[nodiscard]] bool started() const { return m_started; }
    // Finishes when every copy asked for so far has been written (or has failed).
    QCoro::Task<> whenWritten();

private:
    void writeCopy();

    SelectionState *m_state;
    LocalStorage *m_storage;
    StoreFile m_file;
    std::unique_ptr<Timer> m_timer;
    WriteChain *m_writes;
    bool m_started = false;
};

} // namespace quorvel
