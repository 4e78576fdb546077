// GitHub's rate limits under a running program: a refusal in the middle of a drain of queued
// moves pauses the drain, says so in the board's header, and finishes once the limit has passed,
// every move on GitHub once and in order; a refused move made online waits in the queue instead of
// being rolled back as if GitHub had said no.
#include "board/query_clock.h"
#include "board_driving.h"
#include "changes/change_queue.h"
#include "github/connectivity_monitor.h"

#include <QDateTime>

Q_DECLARE_METATYPE(fakegithub::Fault)

using namespace quorvel;
using namespace quorvel::driving;
using fakegithub::Fault;

namespace {

constexpr auto kMoveRoute = "UpdateItemStatus";

bool nothingFailed(UiHarness &h)
{
    return !h.item(QStringLiteral("syncProblemsStrip")) && !h.shows(QStringLiteral("Couldn't sync"));
}

QString headerLine(UiHarness &h)
{
    QQuickItem *line = h.item(QStringLiteral("rateLimitLine"));
    return line ? line->property("text").toString() : QString();
}

QString expectedLine(qint64 resumeAt)
{
    return QStringLiteral("Waiting for GitHub's rate limit — resumes at ") +
           QDateTime::fromMSecsSinceEpoch(resumeAt).time().toString(QStringLiteral("HH:mm"));
}

} // namespace

class RateLimitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aLimitInTheMiddleOfADrainPausesAndFinishesIt_data();
    void aLimitInTheMiddleOfADrainPausesAndFinishesIt();
    void aMoveRefusedForTheRateWaitsInsteadOfFailing();
};

void RateLimitTest::aLimitInTheMiddleOfADrainPausesAndFinishesIt_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<qint64>("waitMs");
    // The reset time is set relative to the manual clock in the test; 0 marks "use retry-after".
    QTest::addRow("secondary limit, 403 with retry-after") << Fault::secondaryLimit(90, 403) << qint64(90000);
    QTest::addRow("secondary limit, 429 with retry-after") << Fault::secondaryLimit(30, 429) << qint64(30000);
    QTest::addRow("GraphQL RATE_LIMITED, spent hour") << Fault::graphqlRateLimited(0) << qint64(20 * 60000);
}

void RateLimitTest::aLimitInTheMiddleOfADrainPausesAndFinishesIt()
{
    QFETCH(Fault, fault);
    QFETCH(qint64, waitMs);
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedRoadmap(data);
    ManualQueryClock &clock = h.useManualClock();
    QVERIFY(openRoadmap(h, roadmap));

    // Three moves made offline wait in the queue.
    h.ui()->connectivity()->setSimulateOffline(true);
    dragCardToLane(h, QStringLiteral("Fix login"), roadmap.options.at(1));
    dragCardToLane(h, QStringLiteral("Write docs"), roadmap.options.at(2));
    dragCardToLane(h, QStringLiteral("Ship it"), roadmap.options.at(1));
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->queue()->getOps().size(), 3, kWait);

    // GitHub refuses the second move for its rate.
    if (fault.graphqlErrors) {
        const QByteArray reset = QByteArray::number((clock.now() + waitMs) / 1000);
        for (auto &[name, value] : fault.headers)
            if (name == "x-ratelimit-reset")
                value = reset;
    }
    fault.times = 1;
    int moves = 0;
    connect(&h.server(), &fakegithub::FakeGitHub::requestReceived, &h.server(), [&](const QString &route) {
        if (route == QLatin1String(kMoveRoute) && ++moves == 1)
            h.server().setFault(QLatin1String(kMoveRoute), fault);
    });
    h.ui()->connectivity()->setSimulateOffline(false);

    // Paused: the header says until when, the refused move and the one after it stay waiting.
    QTRY_VERIFY2_WITH_TIMEOUT(headerLine(h).startsWith(QStringLiteral("Waiting for GitHub's rate limit")),
                              qPrintable(h.texts().join(u" | ")), kWait);
    const qint64 resumeAt = h.ui()->connectivity()->rateLimits()->resumeAt();
    QVERIFY(qAbs(resumeAt - (clock.now() + waitMs)) <= 1000);
    QCOMPARE(headerLine(h), expectedLine(resumeAt));
    QTest::qWait(300);
    QCOMPARE(h.ui()->queue()->getOps().size(), 2);
    for (const Change &c : h.ui()->queue()->getOps())
        QVERIFY(c.isPending());
    QCOMPARE(statusOfIssue(data, roadmap, 1), roadmap.options.at(1));
    QCOMPARE(statusOfIssue(data, roadmap, 2), roadmap.options.at(0)); // refused, not applied
    QVERIFY2(nothingFailed(h), qPrintable(h.texts().join(u" | ")));

    // Nothing goes out before the time GitHub gave.
    const int sentBefore = h.server().requestCount(QLatin1String(kMoveRoute));
    clock.advance(waitMs - 2000);
    QTest::qWait(300);
    QCOMPARE(h.server().requestCount(QLatin1String(kMoveRoute)), sentBefore);

    clock.advance(4000);
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty(), kWait);
    QCOMPARE(statusOfIssue(data, roadmap, 1), roadmap.options.at(1));
    QCOMPARE(statusOfIssue(data, roadmap, 2), roadmap.options.at(2));
    QCOMPARE(statusOfIssue(data, roadmap, 3), roadmap.options.at(1));
    QCOMPARE(h.server().requestCount(QLatin1String(kMoveRoute)), 4); // three moves and one refusal
    // In the order they were made.
    const QList<fakegithub::RecordedRequest> sent = h.server().requests(QLatin1String(kMoveRoute));
    QCOMPARE(sent.at(1).variables.value(QLatin1String("itemId")),
             sent.at(2).variables.value(QLatin1String("itemId")));
    QTRY_VERIFY_WITH_TIMEOUT(headerLine(h).isEmpty(), kWait);
    QVERIFY2(nothingFailed(h), qPrintable(h.texts().join(u" | ")));
}

void RateLimitTest::aMoveRefusedForTheRateWaitsInsteadOfFailing()
{
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedRoadmap(data);
    ManualQueryClock &clock = h.useManualClock();
    QVERIFY(openRoadmap(h, roadmap));

    Fault fault = Fault::secondaryLimit(60);
    fault.times = 1;
    h.server().setFault(QLatin1String(kMoveRoute), fault);
    dragCardToLane(h, QStringLiteral("Fix login"), roadmap.options.at(2));

    // Not "no permission", not moved back: the move waits in the queue for the limit.
    QTRY_VERIFY_WITH_TIMEOUT(headerLine(h).startsWith(QStringLiteral("Waiting for GitHub's rate limit")),
                             kWait);
    QVERIFY(!h.shows(QStringLiteral("Update failed — card moved back")));
    QCOMPARE(h.ui()->queue()->getOps().size(), 1);
    QVERIFY(!h.ui()->queue()->getOps().constFirst().uncertain);

    clock.advance(61000);
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty(), kWait);
    QCOMPARE(statusOfIssue(data, roadmap, 1), roadmap.options.at(2));
    QCOMPARE(h.server().requestCount(QLatin1String(kMoveRoute)), 2);
    QVERIFY2(nothingFailed(h), qPrintable(h.texts().join(u" | ")));
}


QTEST_MAIN(RateLimitTest)
#include "rate_limit_test.moc"
