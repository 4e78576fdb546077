// GitHub's rate limits as the transport reads them: which answers are refusals for the rate (and
// not for missing permission), when they may be tried again, and the budgets the rate headers
// report. Also the board addresses a user can paste.
#include "github/graphql_operations.h"
#include "github/rate_limit.h"
#include "github_test_support.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

// Registering Fault as a metatype lets the data tables below hold Fault values in a QTest column
// through QTest::addColumn<Fault>.
Q_DECLARE_METATYPE(fakegithub::Fault)

using namespace quorvel;
using namespace quorvel::testing;
using fakegithub::Fault;

namespace {

// A fixed clock in milliseconds, which is 1'700'000'000 seconds. Reset headers are given in
// seconds, so "1700000600" lies 600 s after this instant.
constexpr qint64 kNow = 1'700'000'000'000;

} // namespace

class TestRateLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verdictOfAnAnswer_data();
    void verdictOfAnAnswer();
    void transportRaisesRateLimitedOnlyForTheRate_data();
    void transportRaisesRateLimitedOnlyForTheRate();
    void budgetsFollowTheHeadersAndTheFakeRefusesLikeGitHub();
};

// Each row describes one answer by its status, headers, body and GraphQL errors. "limited" says
// whether a verdict is expected at all; "primary" and "resumeAt" (ms since epoch) are checked only
// when it is.
void TestRateLimits::verdictOfAnAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<HttpHeaders>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonArray>("errors");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<bool>("primary");
    QTest::addColumn<qint64>("resumeAt");

    const QJsonArray none;
    const HttpHeaders noHeaders;
    const QByteArray noPermission = R"({"message":"Resource not accessible by personal access token"})";
    const QByteArray secondary = R"({"message":"You have exceeded a secondary rate limit."})";
    // A 403 is only a rate refusal when something in it speaks of the rate. A permission message,
    // with or without a positive x-ratelimit-remaining, yields no verdict.
    QTest::newRow("403 without a word of the rate is a refusal of permission")
        << 403 << noHeaders << noPermission << none << false << false << qint64(0);
    QTest::newRow("403 with x-ratelimit-remaining above zero is a refusal of permission")
        << 403 << HttpHeaders{{"x-ratelimit-remaining", "12"}} << noPermission << none << false << false
        << qint64(0);
    // The header name is matched in either case, as the next row shows. Retry-After counts
    // seconds, so 30 becomes kNow + 30 * 1000.
    QTest::newRow("403 secondary with retry-after")
        << 403 << HttpHeaders{{"Retry-After", "30"}} << secondary << none << true << false << kNow + 30000;
    QTest::newRow("429 with retry-after")
        << 429 << HttpHeaders{{"retry-after", "5"}} << QByteArray() << none << true << false << kNow + 5000;
    // A secondary-limit message with no retry-after falls back to a wait of 60000 ms from now.
    QTest::newRow("403 secondary without retry-after waits a minute")
        << 403 << noHeaders << secondary << none << true << false << kNow + 60000;
    // remaining 0 marks the primary, hourly limit. The reset of 1700000600 s times 1000 gives
    // 1700000600000 ms, which is kNow + 600000.
    QTest::newRow("403 primary, spent hour, waits for the reset")
        << 403 << HttpHeaders{{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1700000600"}}
        << QByteArray(R"({"message":"API rate limit exceeded"})") << none << true << true
        << qint64(1700000600000);
    // GraphQL can refuse for the rate inside a 200 answer. The RATE_LIMITED error type makes it
    // primary, resuming at 1700001200 s, or kNow + 1200000 ms.
    QTest::newRow("GraphQL RATE_LIMITED at 200")
        << 200 << HttpHeaders{{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1700001200"}}
        << QByteArray()
        << QJsonArray{QJsonObject{{"type", "RATE_LIMITED"}, {"message", "API rate limit exceeded"}}} << true
        << true << qint64(1700001200000);
    // Only the RATE_LIMITED type counts, so a NOT_FOUND error at 200 is no rate verdict.
    QTest::newRow("GraphQL error of another type")
        << 200 << noHeaders << QByteArray() << QJsonArray{QJsonObject{{"type", "NOT_FOUND"}}} << false
        << false << qint64(0);
    // 1600000000 s is 100000000 s before kNow. A reset in the past is not used as is; the wait
    // becomes kNow + 60000 instead.
    QTest::newRow("a reset already past waits a minute")
        << 403 << HttpHeaders{{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1600000000"}}
        << QByteArray() << none << true << true << kNow + 60000;
}

void TestRateLimits::verdictOfAnAnswer()
{
    QFETCH(int, status);
    QFETCH(HttpHeaders, headers);
    QFETCH(QByteArray, body);
    QFETCH(QJsonArray, errors);
    QFETCH(bool, limited);
    QFETCH(bool, primary);
    QFETCH(qint64, resumeAt);
    // The time is passed in explicitly, so resumeAt values derived from "now" can be compared
    // exactly.
    const std::optional<RateLimitVerdict> verdict = rateLimitVerdict(status, headers, body, errors, kNow);
    QCOMPARE(verdict.has_value(), limited);
    // An absent verdict means the answer is not a rate refusal, and there is nothing more to
    // check.
    if (!verdict)
        return;
    QCOMPARE(verdict->primary, primary);
    QCOMPARE(verdict->resumeAt, resumeAt);
}

// "call" picks a GraphQL mutation or a REST GET. "error" is the name of the exception the
// transport is expected to raise for the given fault.
void TestRateLimits::transportRaisesRateLimitedOnlyForTheRate_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("error");
    // The reset is taken 600 s ahead of the wall clock, so it lies in the future whenever the test
    // runs.
    const qint64 reset = QDateTime::currentSecsSinceEpoch() + 600;
    QTest::newRow("GraphQL mutation, secondary 403")
        << "graphql" << Fault::secondaryLimit(60) << "RateLimitedError";
    QTest::newRow("GraphQL mutation, secondary 429")
        << "graphql" << Fault::secondaryLimit(60, 429) << "RateLimitedError";
    QTest::newRow("GraphQL RATE_LIMITED")
        << "graphql" << Fault::graphqlRateLimited(reset) << "RateLimitedError";
    QTest::newRow("REST primary") << "rest" << Fault::primaryLimit(reset) << "RateLimitedError";
    QTest::newRow("REST secondary") << "rest" << Fault::secondaryLimit(60) << "RateLimitedError";
    // Permission refusals must surface as GitHubApiError, so a caller does not wait and retry a
    // request that can never succeed.
    QTest::newRow("GraphQL 403 permission")
        << "graphql" << Fault::withStatus(403, R"({"message":"Resource not accessible by integration"})")
        << "GitHubApiError";
    QTest::newRow("REST 403 permission")
        << "rest" << Fault::withStatus(403, R"({"message":"Must have admin rights"})") << "GitHubApiError";
}

// Faults are keyed by GraphQL operation name ("UpdateItemStatus") or by method and path ("GET
// /user"). Each call hits only the route its fault was set on.
void TestRateLimits::transportRaisesRateLimitedOnlyForTheRate()
{
    QFETCH(QString, call);
    QFETCH(Fault, fault);
    QFETCH(QString, error);
    GitHubRig rig;
    std::exception_ptr failure;
    if (call == u"graphql") {
        rig.fake.setFault(QStringLiteral("UpdateItemStatus"), fault);
        failure =
            failureOf(updateItemStatus(rig.transport.get(), QStringLiteral("P"), QStringLiteral("I"),
                                       QStringLiteral("F"), QStringLiteral("O"), QLatin1String(kToken)));
    } else {
        rig.fake.setFault(QStringLiteral("GET /user"), fault);
        failure = failureOf(rig.transport->restGet(QStringLiteral("/user"), QLatin1String(kToken)));
    }
    // Three checks per row: the exception's name, that it is never taken for a network failure,
    // and that isRateLimited agrees with it exactly.
    QCOMPARE(errorName(failure), error);
    QVERIFY(!isNetworkError(failure));
    QCOMPARE(isRateLimited(failure), error == u"RateLimitedError");
}

// One variable, `now`, drives both the fake's rule clock and the RateLimits clock. Moving it moves
// both sides together. The budget is 3 points an hour with at most 1 write a minute.
void TestRateLimits::budgetsFollowTheHeadersAndTheFakeRefusesLikeGitHub()
{
    GitHubRig rig;
    qint64 now = kNow;
    fakegithub::RateLimitRules rules;
    rules.pointsPerHour = 3;
    rules.secondaryPerMinute = 1;
    rules.nowMs = [&now] { return now; };
    rig.fake.setRateLimits(rules);
    // The monitor's RateLimits is updated from the headers of each answer the transport receives.
    RateLimits *limits = rig.monitor->rateLimits();
    limits->setClock([&now] { return now; });
    QSignalSpy exhausted(limits, &RateLimits::exhaustedChanged);

    // Two reads: the core budget counts down.
    wait(rig.transport->restGet(QStringLiteral("/user"), QLatin1String(kToken)));
    // After one read, 2 of the 3 points remain, and the reset lies one hour (3600000 ms) after
    // kNow.
    QCOMPARE(limits->budget(QStringLiteral("core")).remaining, 2);
    QCOMPARE(limits->budget(QStringLiteral("core")).resetAt, kNow + 3600 * 1000);
    // The second argument is a cost. With 2 points left, a cost of 1 fits and exhaustedUntil is
    // false.
    QVERIFY(!limits->exhaustedUntil(QStringLiteral("core"), 1));
    QVERIFY(limits->exhaustedUntil(QStringLiteral("core"), 5)); // a mutation would not fit
    // This read leaves 1 point.
    wait(rig.transport->restGet(QStringLiteral("/user"), QLatin1String(kToken)));
    // A write, then a second write within the minute: the secondary limit.
    const auto post = [&rig] {
        return failureOf(rig.transport->restPost(QStringLiteral("/markdown"), QLatin1String(kToken),
                                                 QJsonObject{{"text", "hi"}}));
    };
    // The first write spends the last point. Remaining drops to 0 and exhaustedChanged fires once,
    // carrying true.
    QVERIFY(!post());
    QCOMPARE(limits->budget(QStringLiteral("core")).remaining, 0);
    QCOMPARE(exhausted.size(), 1);
    QVERIFY(exhausted.at(0).at(0).toBool());
    // Moving 61 s on clears the one-write-a-minute limit, so the next refusal can only be for the
    // spent hour.
    now += 61000;
    // The hour is spent: 403 with remaining 0, resuming at the reset.
    const std::exception_ptr spent = post();
    QCOMPARE(errorName(spent), QStringLiteral("RateLimitedError"));
    std::unique_ptr<RateLimitedError> held;
    // A primary refusal resumes at the hour's reset, kNow + 3600000, and the fake counts exactly
    // one such refusal.
    QCOMPARE(as<RateLimitedError>(spent, held)->resumeAt(), kNow + 3600 * 1000);
    QVERIFY(as<RateLimitedError>(spent, held)->isPrimary());
    QCOMPARE(rig.fake.rateLimits()->refusals(), 1);

    // A new hour, then two writes in a minute: a secondary refusal with retry-after.
    now = kNow + 3600 * 1000 + 1;
    QVERIFY(!post());
    const std::exception_ptr burst = post();
    QCOMPARE(errorName(burst), QStringLiteral("RateLimitedError"));
    QCOMPARE(as<RateLimitedError>(burst, held)->resumeAt(), now + 60000);
    QVERIFY(!as<RateLimitedError>(burst, held)->isPrimary());
    QCOMPARE(rig.fake.rateLimits()->secondaryRefusals(), 1);
}

QTEST_MAIN(TestRateLimits)
#include "test_rate_limits.moc"
