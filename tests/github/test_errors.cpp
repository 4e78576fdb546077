// The error classes of GitHub access, their messages, and the wording of a refused change.
#include "github/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <stdexcept>

using namespace quorvel;

namespace {

// Wraps any error object as an exception_ptr, so rows thrown as different classes fit one data
// column.
template <typename E> std::exception_ptr thrown(E error)
{
    return std::make_exception_ptr(std::move(error));
}

} // namespace

// Lets std::exception_ptr be stored in QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // NetworkError and TimeoutError rows count as network errors; the API, demo and JSON rows do
    // not. JsonParseError reports the name "SyntaxError", not its class name. NetworkError(true)
    // gives the dropped-connection wording instead of the unreachable one.
    void classesCarryTheirNamesAndMessages_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("network");
        QTest::newRow("api") << thrown(GitHubApiError(404, QStringLiteral("Not Found"))) << "GitHubApiError"
                             << "GitHub API error 404: Not Found" << false;
        QTest::newRow("unreachable") << thrown(NetworkError()) << "NetworkError"
                                     << "Couldn't reach GitHub. Check your connection." << true;
        QTest::newRow("dropped") << thrown(NetworkError(true)) << "NetworkError"
                                 << "The connection to GitHub dropped. Check your connection." << true;
        QTest::newRow("timeout") << thrown(TimeoutError()) << "TimeoutError"
                                 << "GitHub didn't answer in time" << true;
        QTest::newRow("demo") << thrown(DemoError(QStringLiteral("Card not found"))) << "DemoError"
                              << "Card not found" << false;
        QTest::newRow("json") << thrown(JsonParseError(QStringLiteral("JSON Parse error: garbage")))
                              << "SyntaxError"
                              << "JSON Parse error: garbage" << false;
    }

    // Checks that the object and exception_ptr forms of isNetworkError agree, and that message,
    // what() and errorMessage all give the same text.
    void classesCarryTheirNamesAndMessages()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, network);
        try {
            std::rethrow_exception(error);
        } catch (const GitHubError &e) {
            QCOMPARE(e.name(), name);
            QCOMPARE(e.message(), message);
            QCOMPARE(QString::fromUtf8(e.what()), message);
            QCOMPARE(isNetworkError(e), network);
        }
        QCOMPARE(isNetworkError(error), network);
        QCOMPARE(errorMessage(error), message);
    }

    // DemoError falls back to status 422 when none is given and keeps any status passed in, as
    // GitHubApiError does.
    void demoErrorKeepsItsStatus()
    {
        QCOMPARE(DemoError(QStringLiteral("x")).status(), 422);
        QCOMPARE(DemoError(QStringLiteral("x"), 404).status(), 404);
        QCOMPARE(GitHubApiError(401, QStringLiteral("Bad credentials")).status(), 401);
    }

    // The rows fix the order of choice. A non-empty string "message" wins. Otherwise the first
    // entry of "errors" is used, then the status text, then "Request failed". A 500-character
    // message is cut to 300. A top-level array is never read for messages, and HTML bodies fall
    // back to the status text.
    void errorDetailOfAnAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("detail");
        const QString longMessage = QString(500, u'x');
        QTest::newRow("message") << QByteArray(R"({"message":"Bad credentials"})") << "Unauthorized"
                                 << "Bad credentials";
        QTest::newRow("500 characters cut to 300")
            << QJsonDocument(QJsonObject{{QStringLiteral("message"), longMessage}}).toJson() << "Bad Request"
            << QString(300, u'x');
        QTest::newRow("first of errors")
            << QByteArray(R"({"errors":[{"message":"first"},{"message":"second"}]})")
            << "Unprocessable Entity"
            << "first";
        QTest::newRow("message wins over errors")
            << QByteArray(R"({"message":"Validation Failed","errors":[{"message":"x"}]})") << ""
            << "Validation Failed";
        QTest::newRow("message not a string")
            << QByteArray(R"({"message":42,"errors":[{"message":"y"}]})") << ""
            << "y";
        QTest::newRow("html") << QByteArray("<html><body>Bad gateway</body></html>") << "Bad Gateway"
                              << "Bad Gateway";
        QTest::newRow("html, no status text") << QByteArray("<html></html>") << ""
                                              << "Request failed";
        QTest::newRow("empty message") << QByteArray(R"({"message":""})") << "Forbidden"
                                       << "Forbidden";
        QTest::newRow("empty body") << QByteArray() << ""
                                    << "Request failed";
        QTest::newRow("a list") << QByteArray(R"([{"message":"no"}])") << "Conflict"
                                << "Conflict";
    }

    void errorDetailOfAnAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, statusText);
        QFETCH(QString, detail);
        QCOMPARE(errorDetail(body, statusText), detail);
    }

    // Only the first entry's message is used, cut to 300 characters. A missing or non-string
    // message gives "GraphQL error".
    void graphqlErrorDetailOfTheFirstError()
    {
        QCOMPARE(
            graphqlErrorDetail(QJsonArray{QJsonObject{{QStringLiteral("message"), QStringLiteral("Nope")}},
                                          QJsonObject{{QStringLiteral("message"), QStringLiteral("Later")}}}),
            QStringLiteral("Nope"));
        QCOMPARE(graphqlErrorDetail(QJsonArray{QJsonObject{{QStringLiteral("message"), QString(400, u'm')}}}),
                 QString(300, u'm'));
        QCOMPARE(graphqlErrorDetail(QJsonArray{QJsonObject{{QStringLiteral("message"), 7}}}),
                 QStringLiteral("GraphQL error"));
        QCOMPARE(graphqlErrorDetail(QJsonArray{QJsonObject{}}), QStringLiteral("GraphQL error"));
    }

    // Statuses 401, 403, 404 and 410, 422, and 500 and 503 get fixed wording. Other statuses, such
    // as a GraphQL error at 200, a demo 400 or a 409, show GitHub's detail unchanged, even when it
    // has its own colon. A runtime_error shows its what() text; a non-exception value or a null
    // pointer gives "Something went wrong".
    void describeChangeFailureWording_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        auto api = [](int status, const char *detail) {
            return thrown(GitHubApiError(status, QString::fromUtf8(detail)));
        };
        QTest::newRow("401") << api(401, "Bad credentials")
                             << "GitHub didn't accept your token. Check it in Settings, then retry.";
        QTest::newRow("403") << api(403, "Resource not accessible")
                             << "You don't have permission to make this change on GitHub.";
        QTest::newRow("404") << api(404, "Not Found") << "GitHub couldn't find it. It may have been deleted.";
        QTest::newRow("410") << api(410, "Gone") << "GitHub couldn't find it. It may have been deleted.";
        QTest::newRow("422") << api(422, "Validation Failed") << "GitHub didn't accept this change.";
        QTest::newRow("500") << api(500, "Server Error") << "GitHub had a problem. Try again in a moment.";
        QTest::newRow("503") << api(503, "Unavailable") << "GitHub had a problem. Try again in a moment.";
        QTest::newRow("graphql at 200") << api(200, "Could not resolve to a node with the global id of 'X'")
                                        << "Could not resolve to a node with the global id of 'X'";
        QTest::newRow("demo 400") << api(400, "Not available on the demo board.")
                                  << "Not available on the demo board.";
        QTest::newRow("detail with its own colon")
            << api(409, "Conflict: try again") << "Conflict: try again";
        QTest::newRow("network") << thrown(NetworkError()) << "Couldn't reach GitHub. Check your connection.";
        QTest::newRow("timeout") << thrown(TimeoutError()) << "GitHub didn't answer in time";
        QTest::newRow("other error") << thrown(std::runtime_error("disk full")) << "disk full";
        QTest::newRow("not an error") << std::make_exception_ptr(42) << "Something went wrong";
        QTest::newRow("nothing") << std::exception_ptr() << "Something went wrong";
    }

    void describeChangeFailureWording()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(describeChangeFailure(error), text);
    }
};

QTEST_GUILESS_MAIN(TestErrors)
#include "test_errors.moc"
