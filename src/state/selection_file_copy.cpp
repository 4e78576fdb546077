#include "state/selection_file_copy.h"

#include "state/local_storage.h"
#include "state/selection_state.h"
#include "state/store_keys.h"
#include "state/timer.h"
#include "state/write_chain.h"

#include <QPointer>

namespace quorvel {

namespace {

QCoro::Task<> writeSelectionText(StoreFile file, QString text)
{
    auto writing = file.writeText(QLatin1String(store_keys::kSelectionKey), text);
    co_await writing; // a failed save is ignored; the next change writes again
}

} // namespace

SelectionFileCopy::SelectionFileCopy(SelectionState *state, LocalStorage *storage, StoreFile uiStateFile,
                                     std::unique_ptr<Timer> timer, QObject *parent)
    : QObject(parent), m_state(state), m_storage(storage), m_file(std::move(uiStateFile)),
      m_timer(timer ? std::move(timer) : std::make_unique<QtTimer>()), m_writes(new WriteChain(this))
{
    m_timer->onTimeout = [this] { writeCopy(); };
}

SelectionFileCopy::~SelectionFileCopy() = default;

QCoro::Task<> SelectionFileCopy::restoreFromFile()
{
    QPointer<SelectionFileCopy> self(this);
    bool storageHasSelection = false;
    try {
        storageHasSelection =
            m_storage && m_storage->get(QLatin1String(store_keys::kSelectionKey)).has_value();
    } catch (...) {
        // Local storage that cannot be read is as good as lost: the file copy is the fallback.
    }
    if (storageHasSelection)
        co_return;
    auto reading = m_file.readText(QLatin1String(store_keys::kSelectionKey));
    const std::optional<QString> text = co_await reading;
    if (!self || !text)
        co_return;
    writeLocal(m_storage, QLatin1String(store_keys::kSelectionKey), *text);
    // Restores from the file's text itself, so that it works even when local storage refuses it.
    m_state->restoreFromText(text);
}

void SelectionFileCopy::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(m_state, &SelectionState::changed, this, [this] { m_timer->start(kDelay); });
}

void SelectionFileCopy::writeCopy()
{
    // The copy is what local storage holds now; when local storage is unusable, the selection's
    // own stored form is the same text.
    const QString text =
        readLocal(m_storage, QLatin1String(store_keys::kSelectionKey)).value_or(m_state->storedText());
    StoreFile file = m_file;
    m_writes->enqueue([file, text] { return writeSelectionText(file, text); });
}

QCoro::Task<> SelectionFileCopy::whenWritten()
{
    auto idle = m_writes->whenIdle();
    co_await idle;
}

} // namespace quorvel
