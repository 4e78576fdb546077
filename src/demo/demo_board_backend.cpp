#include "demo/demo_board_backend.h"

#include "demo/demo_data.h"
#include "github/errors.h"
#include "shell/key_value_store.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QPointer>

namespace quorvel {

namespace {

// An operation that outlived the demo it was started in (the user left meanwhile) must not bring
// the database back; it fails like a request that reached the transport with the demo token.
[[noreturn]] void demoLeft()
{
    throw GitHubApiError(400,
                         QCoreApplication::translate("GitHubErrors", "Not available on the demo board."));
}

QString storeKey()
{
    return QString::fromLatin1(kDemoStoreKey);
}

} // namespace

DemoBoardBackend::DemoBoardBackend(StoreFile store, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_delay([] { return QCoro::sleepFor(kOperationDelay); })
{}

void DemoBoardBackend::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void DemoBoardBackend::setDelay(Delay delay)
{
    m_delay = std::move(delay);
}

QCoro::Task<QJsonValue> DemoBoardBackend::graphql(QString document, QJsonObject variables)
{
    auto answering = demoGraphql(std::move(document), std::move(variables));
    auto answer = co_await answering;
    co_return answer;
}

QCoro::Task<QJsonValue> DemoBoardBackend::rest(QString method, QString path, QMap<QString, QString> params,
                                               QJsonValue body)
{
    auto answering = demoRest(std::move(method), std::move(path), std::move(params), std::move(body));
    auto answer = co_await answering;
    co_return answer;
}

QCoro::Task<QJsonValue> DemoBoardBackend::demoGraphql(QString document, QJsonObject variables)
{
    Operation operation = [document, variables](DemoDatabase &db, qint64 now) {
        return answerDemoGraphql(db, document, variables, now);
    };
    auto running = runDemoOperation(std::move(operation));
    auto answer = co_await running;
    co_return answer;
}

QCoro::Task<QJsonValue> DemoBoardBackend::demoRest(QString method, QString path,
                                                   QMap<QString, QString> params, QJsonValue body)
{
    Operation operation = [method, path, params, body](DemoDatabase &db, qint64 now) {
        return answerDemoRest(db, method, path, params, body, now);
    };
    auto running = runDemoOperation(std::move(operation));
    auto answer = co_await running;
    co_return answer;
}

QCoro::Task<QJsonValue> DemoBoardBackend::runDemoOperation(Operation operation)
{
    QPointer<DemoBoardBackend> self(this);
    const quint64 generation = m_generation;

    auto loading = loadDatabase();
    co_await loading;
    if (!self)
        demoLeft();
    auto waiting = m_delay();
    co_await waiting;
    if (!self || generation != m_generation || !m_db)
        demoLeft();

    // The operation works on a copy that replaces the live database only on success, so a refusal
    // half-way can never leave a partial change behind.
    DemoDatabase work = *m_db;
    DemoOutcome outcome;
    try {
        outcome = operation(work, m_clock());
    } catch (const DemoError &refusal) {
        throw GitHubApiError(refusal.status(), refusal.message());
    }
    if (outcome.changed) {
        m_db = std::move(work);
        save();
    }
    // The answer was built afresh from the records, so no caller ever holds a part of the database.
    co_return outcome.answer;
}

QCoro::Task<> DemoBoardBackend::loadDatabase()
{
    if (m_db)
        co_return;
    QPointer<DemoBoardBackend> self(this);
    if (m_loading) {
        // One load serves every caller that arrives while it runs.
        auto loaded = qCoro(this, &DemoBoardBackend::databaseLoaded);
        co_await loaded;
        co_return;
    }

    m_loading = true;
    const quint64 generation = m_generation;
    auto reading = m_store.readText(storeKey());
    const std::optional<QString> text = co_await reading;
    if (!self)
        co_return;
    m_loading = false;
    if (generation == m_generation) {
        std::optional<DemoDatabase> stored = text ? demoDatabaseFromText(*text) : std::nullopt;
        if (stored) {
            m_db = std::move(stored);
        } else {
            // Nothing stored, or something unreadable, foreign or outdated: a fresh demo, saved at once.
            m_db = buildDemoDatabase(m_clock());
            save();
        }
    }
    Q_EMIT databaseLoaded();
}

QCoro::Task<bool> DemoBoardBackend::hasSavedDatabase()
{
    auto reading = m_store.readText(storeKey());
    const std::optional<QString> text = co_await reading;
    co_return text &&demoDatabaseFromText(*text).has_value();
}

bool DemoBoardBackend::holdsSavedDatabase() const
{
    const std::optional<QJsonValue> value = m_store.store()->value(storeKey());
    return value && value->isString() && demoDatabaseFromText(value->toString()).has_value();
}

QCoro::Task<> DemoBoardBackend::ensureDatabase()
{
    QPointer<DemoBoardBackend> self(this);
    while (self && !m_db) {
        auto loading = loadDatabase();
        co_await loading;
    }
    if (!self)
        co_return;
    auto saving = m_chain.whenIdle();
    co_await saving;
}

QCoro::Task<> DemoBoardBackend::removeDatabase()
{
    // Forgotten at once, so nothing still running can save it again; the deletion itself is
    // chained after the saves already asked for.
    ++m_generation;
    m_db.reset();
    m_chain.enqueue([this] { return deleteStoredDatabase(); });
    auto settling = m_chain.whenIdle();
    co_await settling;
}

QCoro::Task<> DemoBoardBackend::whenSaved()
{
    auto settling = m_chain.whenIdle();
    co_await settling;
}

void DemoBoardBackend::save()
{
    // The text is taken now, so each write stores the database as it was after its operation.
    const QString text = demoDatabaseToText(*m_db);
    m_chain.enqueue([this, text] { return writeDatabase(text); });
}

QCoro::Task<> DemoBoardBackend::writeDatabase(QString text)
{
    // A failed write is ignored: the database stays in memory and the next change saves it again.
    auto writing = m_store.writeText(storeKey(), std::move(text));
    const StoreFile::WriteResult result = co_await writing;
    Q_UNUSED(result);
}

QCoro::Task<> DemoBoardBackend::deleteStoredDatabase()
{
    auto removing = m_store.remove(storeKey());
    const bool removed = co_await removing;
    Q_UNUSED(removed);
}

} // namespace quorvel
