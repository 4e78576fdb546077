#pragma once

#include "demo/demo_database.h"
#include "demo/demo_operations.h"
#include "github/demo_backend.h"
#include "state/store_file.h"
#include "state/write_chain.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

// The demo board's local GitHub: answers the program's GraphQL operations and REST calls from the
// demo database, keeps that database in memory while the demo runs and saves it to
// "demo-board.json" after every change, in order. Refusals leave as GitHubApiError.
class DemoBoardBackend : public QObject, public DemoBackend {
    Q_OBJECT
public:
    // Like a network round trip, so the interface shows its progress states in the demo too.
    static constexpr std::chrono::milliseconds kOperationDelay{60};

    using Clock = std::function<qint64()>;        // ms since the epoch
    using Delay = std::function<QCoro::Task<>()>; // the wait before each operation
    using Operation = std::function<DemoOutcome(DemoDatabase &, qint64 now)>;

    // `store` is "demo-board.json"; the backend keeps it until it is destroyed.
    explicit DemoBoardBackend(StoreFile store, QObject *parent = nullptr);

    void setClock(Clock clock);
    void setDelay(Delay delay);

    QCoro::Task<QJsonValue> graphql(QString document, QJsonObject variables) override;
    QCoro::Task<QJsonValue> rest(QString method, QString path, QMap<QString, QString> params,
                                 QJsonValue body) override;

    // The `data` GitHub would give for the document.
    QCoro::Task<QJsonValue> demoGraphql(QString document, QJsonObject variables);
    // The parsed answer of a REST call; undefined for nothing.
    QCoro::Task<QJsonValue> demoRest(QString method, QString path, QMap<QString, QString> params,
                                     QJsonValue body);

    // Every answer goes through here: the shared first load, the wait, the operation on the live
    // database, the save when it changed data, and DemoError turned into GitHubApiError.
    QCoro::Task<QJsonValue> runDemoOperation(Operation operation);

    // Whether "demo:db" holds a valid database (read and checked; false on any failure).
    QCoro::Task<bool> hasSavedDatabase();
    // The same, answered at once from the file as it was read when the program started: the start
    // decides with it whether to reach for the keyring before the demo is resumed.
    [[nodiscard]] bool holdsSavedDatabase() const;
    // Loads or builds the database and waits until it is saved.
    QCoro::Task<> ensureDatabase();
    // Waits for pending saves, forgets the database and deletes "demo:db" (failures ignored).
    // Operations still running from before fail instead of bringing it back.
    QCoro::Task<> removeDatabase();
    // Finishes when every save asked for so far has landed.
    QCoro::Task<> whenSaved();

    // The database in memory, if loaded; for tests and diagnostics.
    [[nodiscard]] const std::optional<DemoDatabase> &database() const { return m_db; }
    [[nodiscard]] const StoreFile &store() const { return m_store; }

Q_SIGNALS:
    void databaseLoaded();

private:
    QCoro::Task<> loadDatabase();
    void save();
    QCoro::Task<> writeDatabase(QString text);
    QCoro::Task<> deleteStoredDatabase();

    StoreFile m_store;
    WriteChain m_chain;
    Clock m_clock;
    Delay m_delay;
    std::optional<DemoDatabase> m_db;
    bool m_loading = false;
    quint64 m_generation = 0; // moves on when the database is removed
};

} // namespace quorvel
