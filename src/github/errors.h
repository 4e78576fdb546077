#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QString>
#include <exception>

namespace quorvel {

// Base of every failure of GitHub access; the message is shown to the user unchanged.
class GitHubError : public std::exception {
public:
    explicit GitHubError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    [[nodiscard]] virtual QString name() const = 0;
    [[nodiscard]] const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// GitHub answered, but with a status outside 2xx or with GraphQL errors.
class GitHubApiError : public GitHubError {
public:
    GitHubApiError(int status, const QString &detail)
        : GitHubError(QStringLiteral("GitHub API error %1: %2").arg(status).arg(detail)), m_status(status),
          m_detail(detail)
    {}
    [[nodiscard]] QString name() const override { return QStringLiteral("GitHubApiError"); }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString &detail() const { return m_detail; }

private:
    int m_status;
    QString m_detail;
};

// GitHub could not be reached, or the connection dropped mid-answer.
class NetworkError : public GitHubError {
public:
    static QString unreachableText()
    {
        return QCoreApplication::translate("GitHubErrors", "Couldn't reach GitHub. Check your connection.");
    }
    static QString droppedText()
    {
        return QCoreApplication::translate("GitHubErrors",
                                           "The connection to GitHub dropped. Check your connection.");
    }
    explicit NetworkError(bool answerBegun = false)
        : GitHubError(answerBegun ? droppedText() : unreachableText())
    {}
    [[nodiscard]] QString name() const override { return QStringLiteral("NetworkError"); }

protected:
    struct WithText {};
    NetworkError(WithText, const QString &text) : GitHubError(text) {}
};

// The whole exchange took longer than its deadline.
class TimeoutError : public NetworkError {
public:
    TimeoutError()
        : NetworkError(WithText{},
                       QCoreApplication::translate("GitHubErrors", "GitHub didn't answer in time"))
    {}
    [[nodiscard]] QString name() const override { return QStringLiteral("TimeoutError"); }
};

// Raised inside the demo backend only; it leaves as a GitHubApiError of the same status and text.
class DemoError : public GitHubError {
public:
    explicit DemoError(const QString &text, int status = 422) : GitHubError(text), m_status(status) {}
    [[nodiscard]] QString name() const override { return QStringLiteral("DemoError"); }
    [[nodiscard]] int status() const { return m_status; }

private:
    int m_status;
};

// A body that should have been JSON was not. Not a network error.
class JsonParseError : public GitHubError {
public:
    explicit JsonParseError(const QString &parserText) : GitHubError(parserText) {}
    [[nodiscard]] QString name() const override { return QStringLiteral("SyntaxError"); }
};

// True for NetworkError and TimeoutError: the one test that tells an unreachable GitHub from
// every other failure.
[[nodiscard]] bool isNetworkError(const std::exception_ptr &error);
[[nodiscard]] bool isNetworkError(const std::exception &error);

// The message of any error, or "Something went wrong" for what is not an error.
[[nodiscard]] QString errorMessage(const std::exception_ptr &error);

// The detail of a GitHubApiError for an answer outside 2xx: the JSON body's `message`, else its
// first `errors[].message`, cut to 300 characters; else the status text, else "Request failed".
[[nodiscard]] QString errorDetail(const QByteArray &body, const QString &statusText);

// The detail of a GraphQL answer's first error: its `message` cut to 300 characters, or
// "GraphQL error" when that is not a string.
[[nodiscard]] QString graphqlErrorDetail(const QJsonArray &errors);

// The user's wording for a change that GitHub refused.
[[nodiscard]] QString describeChangeFailure(const std::exception_ptr &error);

} // namespace quorvel
