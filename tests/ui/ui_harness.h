#pragma once

// Runs the real interface offscreen against the fake GitHub: the facilities of the program with the
// token in memory, local storage in memory, store files in a temporary folder, and the root QML
// document in a window that tests click and type into.

#include "fake_github.h"
#include "shell/token_commands.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <optional>

class QQmlApplicationEngine;

namespace quorvel {
struct Facilities;
class Interface;
class ManualQueryClock;
class MemoryLocalStorage;

// The native token commands, kept in memory; can report token sync as supported, as an Apple
// device's keychain would.
class FakeTokenCommands : public TokenCommands {
public:
    std::optional<QString> token;
    bool syncSupported = false;
    bool syncEnabled = true;
    // Every command that reached the keyring, of any kind (the bridge runs them on its own thread).
    std::atomic<int> calls{0};

    QJsonValue getPat() override
    {
        ++calls;
        return token ? QJsonValue(*token) : QJsonValue(QJsonValue::Null);
    }
    void setPat(const QString &value) override;
    void deletePat(bool) override
    {
        ++calls;
        token.reset();
    }
    QJsonValue getTokenSync() override
    {
        ++calls;
        return QJsonObject{{"supported", syncSupported}, {"enabled", syncSupported && syncEnabled}};
    }
    bool setTokenSync(bool enabled) override
    {
        ++calls;
        syncEnabled = enabled;
        return true;
    }
    QJsonValue findSyncedToken() override
    {
        ++calls;
        return QJsonObject{{"status", "empty"}};
    }
};

class UiHarness {
public:
    UiHarness();
    ~UiHarness();

    // The fake GitHub's world; change it before start().
    fakegithub::Data &github() { return m_github.data(); }
    fakegithub::FakeGitHub &server() { return m_github; }
    FakeTokenCommands &tokens() { return *m_tokens; }
    [[nodiscard]] QString dataDir() const { return m_dir.path(); }
    // The program's native facilities (store files, HTTP), for faults a test puts under them.
    [[nodiscard]] Facilities &facilities() const { return *m_facilities; }
    [[nodiscard]] const QStringList &openedLinks() const { return m_opened; }
    // From the next start on, the query cache's time (staleness, the board's interval, the refresh
    // gate) moves only when the test advances it; it starts at the wall clock's time. The
    // program's other timers keep running.
    ManualQueryClock &useManualClock();

    // Creates the interface, loads the window and waits until it is exposed. With `online` false
    // the program counts itself offline from the first moment.
    bool start(bool online = true);

    // Quits the program as a user would (window gone, store files flushed) and starts it again
    // over the same folders, keyring and local storage: everything it shows comes back from disk.
    bool restart(bool online = true);
    // Saves a picture of the window as <dir>/<name>.png when QUORVEL_UI_SHOTS names a folder.
    void shot(const QString &name) const;

    [[nodiscard]] Interface *ui() const { return m_ui; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    [[nodiscard]] QString screen() const;

    // A visible item by object name (overlay included), or null.
    [[nodiscard]] QQuickItem *item(const QString &objectName) const;
    // Whether a visible text of the window reads exactly `text`.
    [[nodiscard]] bool shows(const QString &text) const;
    // Every visible text, for failure messages.
    [[nodiscard]] QStringList texts() const;
    // Clicks the middle of a visible item; false when there is no such item.
    bool click(const QString &objectName);
    // Waits until the item is shown and enabled, then clicks it once.
    bool clickWhenShown(const QString &objectName, int timeoutMs = 20000);
    // Types into the item that has focus.
    void type(const QString &text);
    void key(Qt::Key key);
    // The text of one store file in the data folder once pending writes have landed.
    [[nodiscard]] QByteArray storeFile(const QString &name) const;

private:
    QTemporaryDir m_dir;
    fakegithub::FakeGitHub m_github;
    std::unique_ptr<Facilities> m_facilities;
    FakeTokenCommands *m_tokens = nullptr;
    std::shared_ptr<MemoryLocalStorage> m_storage;
    std::shared_ptr<ManualQueryClock> m_clock;
    QStringList m_opened;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    Interface *m_ui = nullptr;
    QQuickWindow *m_window = nullptr;
};

} // namespace quorvel
