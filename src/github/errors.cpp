/*
 * Turns the failures defined in errors.h into text and tells an unreachable GitHub from every
 * other failure. Each function taking an exception_ptr rethrows it and lets catch clauses, most
 * derived first, pick the case: a TimeoutError is caught as a NetworkError, and a GitHubApiError
 * before its GitHubError base. errorDetail and graphqlErrorDetail build the detail a
 * GitHubApiError is made with, and describeChangeFailure strips the "GitHub API error N: " prefix
 * that constructor adds.
 */
#include "errors.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace quorvel {

bool isNetworkError(const std::exception &error)
{
    // dynamic_cast also matches subclasses, so a TimeoutError answers true.
    return dynamic_cast<const NetworkError *>(&error) != nullptr;
}

bool isNetworkError(const std::exception_ptr &error)
{
    // A null pointer holds nothing to rethrow, and std::rethrow_exception needs a non-null one.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString errorMessage(const std::exception_ptr &error)
{
    if (!error)
        return QCoreApplication::translate("GitHubErrors", "Something went wrong");
    try {
        std::rethrow_exception(error);
    } catch (const GitHubError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("GitHubErrors", "Something went wrong");
    }
}

namespace {
constexpr qsizetype kDetailLimit = 300;
}

QString errorDetail(const QByteArray &body, const QString &statusText)
{
    QString detail;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // A body that is not a JSON object, such as an empty or HTML body, leaves detail empty.
    if (doc.isObject()) {
        const QJsonObject answer = doc.object();
        const QJsonValue message = answer.value(QLatin1String("message"));
        if (message.isString()) {
            detail = message.toString();
        } else {
            // A missing or empty errors array yields an undefined value at index 0 and then an
            // empty object, so detail stays empty.
            const QJsonValue first = answer.value(QLatin1String("errors")).toArray().at(0);
            const QJsonValue firstMessage = first.toObject().value(QLatin1String("message"));
            if (firstMessage.isString())
                detail = firstMessage.toString();
        }
    }
    // Cut before the emptiness test: a 450-character message keeps its first 300.
    detail.truncate(kDetailLimit);
    if (!detail.isEmpty())
        return detail;
    // Example: an empty body with status text "Not Found" gives "Not Found".
    return statusText.isEmpty() ? QCoreApplication::translate("GitHubErrors", "Request failed") : statusText;
}

QString graphqlErrorDetail(const QJsonArray &errors)
{
    const QJsonValue message = errors.at(0).toObject().value(QLatin1String("message"));
    if (!message.isString())
        return QCoreApplication::translate("GitHubErrors", "GraphQL error");
    return message.toString().left(kDetailLimit);
}

QString describeChangeFailure(const std::exception_ptr &error)
{
    if (!error)
        return QCoreApplication::translate("GitHubErrors", "Something went wrong");
    try {
        std::rethrow_exception(error);
    } catch (const GitHubApiError &e) {
        // Fixed wording for these statuses and for every status from 500 up; others, such as 400
        // or 409, fall through to GitHub's own detail.
        const int s = e.status();
        if (s == 401)
            return QCoreApplication::translate(
                "GitHubErrors", "GitHub didn't accept your token. Check it in Settings, then retry.");
        if (s == 403)
            return QCoreApplication::translate("GitHubErrors",
                                               "You don't have permission to make this change on GitHub.");
        if (s == 404 || s == 410)
            return QCoreApplication::translate("GitHubErrors",
                                               "GitHub couldn't find it. It may have been deleted.");
        if (s == 422)
            return QCoreApplication::translate("GitHubErrors", "GitHub didn't accept this change.");
        if (s >= 500)
            return QCoreApplication::translate("GitHubErrors",
                                               "GitHub had a problem. Try again in a moment.");
        // Example: "GitHub API error 409: Conflict" becomes "Conflict".
        static const QRegularExpression prefix(QStringLiteral("^GitHub API error \\d+: "));
        QString text = e.message();
        return text.remove(prefix);
    } catch (const GitHubError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("GitHubErrors", "Something went wrong");
    }
}

} // namespace quorvel
