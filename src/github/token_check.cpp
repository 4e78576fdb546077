/*
 * Checks a token before it is saved. checkToken calls GET /user directly through
 * sendGitHubRequest, so restRequest's rate-header recording is not involved. Its handler packs the
 * status, the user object and the x-oauth-scopes header into one JSON object. The scopes run
 * through parseScopes and applyScopeRules, and when no organisation scope is held, probeOrgs asks
 * whether the user belongs to any organisation and a note is added if so. Error answers become
 * messages in the result, while failures to reach GitHub or read the answer throw.
 */
#include "token_check.h"

#include "github/transport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace quorvel {

namespace {

HttpHeaders checkHeaders(const QString &token)
{
    // The token goes out as given; both callers here pass it already trimmed.
    return {{"Authorization", QByteArrayLiteral("Bearer ") + token.toUtf8()},
            {"Accept", "application/vnd.github+json"}};
}

QUrl apiUrl(const GitHubTransport *transport, const QString &path, const QString &query = {})
{
    QUrl url = transport->apiBase();
    // The path is appended to the base's own path, so a base with a path prefix keeps it; the
    // query is set as raw text.
    url.setPath(url.path() + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

// GETs a list the token may read, answering whether it holds at least one entry. The status of an
// answer outside 2xx comes back instead, with its body dropped.
QCoro::Task<QJsonValue> listHasEntries(GitHubTransport *transport, QUrl url, QString token)
{
    GitHubRequest request;
    request.url = url;
    request.headers = checkHeaders(token);
    ResponseHandler handler = [](GitHubResponse response) -> QCoro::Task<QJsonValue> {
        if (!response.isSuccess()) {
            response.cancelBody();
            // Without an "any" key, the caller's toBool reads false.
            co_return QJsonObject{{QStringLiteral("status"), response.status()}};
        }
        const QJsonValue list = co_await response.readJson();
        co_return QJsonObject{{QStringLiteral("status"), response.status()},
                              {QStringLiteral("any"), list.isArray() && !list.toArray().isEmpty()}};
    };
    const QJsonValue answer = co_await transport->sendGitHubRequest(request, handler);
    co_return answer;
}

} // namespace

QString tokenKind(const QString &token)
{
    const QString trimmed = token.trimmed();
    if (trimmed.startsWith(QLatin1String("ghp_")))
        return QStringLiteral("classic");
    if (trimmed.startsWith(QLatin1String("github_pat_")))
        return QStringLiteral("fine-grained");
    return QStringLiteral("unknown");
}

QStringList parseScopes(const QByteArray &header)
{
    QStringList scopes;
    // Example: "repo, read:org,," gives ["repo", "read:org"].
    for (const QByteArray &part : header.split(',')) {
        const QString scope = QString::fromUtf8(part).trimmed();
        if (!scope.isEmpty())
            scopes.append(scope);
    }
    return scopes;
}

ScopeFindings applyScopeRules(const QStringList &scopes)
{
    ScopeFindings findings;
    const auto has = [&scopes](const char *scope) { return scopes.contains(QLatin1String(scope)); };
    // Each family is checked from the full scope down: neither scope is an error, the read-only or
    // public-only scope alone is a warning, and the full scope adds nothing.
    if (!has("project") && !has("read:project"))
        findings.errors.append(QCoreApplication::translate(
            "TokenCheck", "The token is missing the “project” scope, so it can't open your boards."));
    else if (!has("project"))
        findings.warnings.append(
            QCoreApplication::translate("TokenCheck", "The token can read boards but not change them (it has "
                                                      "“read:project”, not “project”)."));
    if (!has("repo") && !has("public_repo"))
        findings.errors.append(QCoreApplication::translate(
            "TokenCheck", "The token is missing the “repo” scope, so it can't read or edit issues."));
    else if (!has("repo"))
        findings.warnings.append(QCoreApplication::translate(
            "TokenCheck", "Only public repositories: issues in private repositories won't show."));
    // Any one of the three organisation scopes is enough to skip the membership probe.
    findings.needsOrgProbe = !has("read:org") && !has("admin:org") && !has("write:org");
    return findings;
}

QString orgScopeNote()
{
    return QCoreApplication::translate(
        "TokenCheck",
        "Boards owned by an organisation need the read:org permission. Your own boards work without it.");
}

QCoro::Task<TokenCheck> checkToken(GitHubTransport *transport, QString token)
{
    const QString trimmed = token.trimmed();
    TokenCheck check;
    check.kind = tokenKind(trimmed);

    GitHubRequest request;
    request.url = apiUrl(transport, QStringLiteral("/user"));
    request.headers = checkHeaders(trimmed);
    ResponseHandler handler = [](GitHubResponse response) -> QCoro::Task<QJsonValue> {
        QJsonObject answer{{QStringLiteral("status"), response.status()}};
        if (!response.isSuccess()) {
            response.cancelBody();
            co_return answer;
        }
        const QJsonValue user = co_await response.readJson();
        answer.insert(QLatin1String("user"), user);
        // A null value marks an absent header line; sending JSON null keeps absent apart from an
        // empty scope list.
        const QByteArray scopes = response.header("x-oauth-scopes");
        answer.insert(QLatin1String("scopes"),
                      scopes.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromUtf8(scopes)));
        co_return answer;
    };
    const QJsonValue answered = co_await transport->sendGitHubRequest(request, handler);
    const QJsonObject answer = answered.toObject();

    const int status = answer.value(QLatin1String("status")).toInt();
    // 401 means the token itself was refused, so the user object and scopes are not read and login
    // stays empty.
    if (status == 401) {
        check.errors.append(QCoreApplication::translate(
            "TokenCheck",
            "GitHub didn't accept this token. Check you copied all of it and that it hasn't expired."));
        co_return check;
    }
    if (status < 200 || status > 299) {
        check.errors.append(QCoreApplication::translate(
                                "TokenCheck", "GitHub answered with an error (%1). Try again in a moment.")
                                .arg(status));
        co_return check;
    }

    const QJsonObject user = answer.value(QLatin1String("user")).toObject();
    const QJsonValue scopesHeader = answer.value(QLatin1String("scopes"));
    // GitHub names a classic token's scopes on every answer, with an empty value when it has none;
    // Qt's HTTP client drops header lines whose value is empty. For a classic token an absent
    // header is therefore the empty list.
    if (scopesHeader.isString() || check.kind == u"classic") {
        // Example: a classic token whose header is absent parses to an empty list, which yields
        // both missing-scope errors and calls for the org probe. A token of unknown kind without
        // the header gets no scope findings at all.
        const ScopeFindings findings = applyScopeRules(parseScopes(scopesHeader.toString().toUtf8()));
        check.errors = findings.errors;
        check.warnings = findings.warnings;
        if (findings.needsOrgProbe) {
            const QString login = user.value(QLatin1String("login")).toString();
            // The login lets probeOrgs fall back to public memberships when /user/orgs is refused.
            const bool inOrg = co_await probeOrgs(transport, trimmed, login);
            if (inOrg)
                check.notes.append(orgScopeNote());
        }
    } else if (check.kind == u"fine-grained") {
        check.warnings.append(QCoreApplication::translate(
            "TokenCheck", "Fine-grained tokens can't open boards owned by your personal account, "
                          "and only reach one organisation. A classic token is the better fit."));
    }

    // ok depends only on errors; warnings and notes do not block the token.
    check.ok = check.errors.isEmpty();
    check.login = user.value(QLatin1String("login")).toString();
    // contains keeps a JSON null name apart from a missing one, as TokenCheck::name tells text,
    // null and undefined apart.
    check.name = user.contains(QLatin1String("name")) ? user.value(QLatin1String("name"))
                                                      : QJsonValue(QJsonValue::Undefined);
    check.avatarUrl = user.value(QLatin1String("avatar_url")).toString();
    co_return check;
}

QCoro::Task<bool> probeOrgs(GitHubTransport *transport, QString trimmedToken, QString login)
{
    bool any = false;
    try {
        // per_page=1 is enough, since only whether the list has any entry matters.
        const QUrl orgs = apiUrl(transport, QStringLiteral("/user/orgs"), QStringLiteral("per_page=1"));
        const QJsonValue answered = co_await listHasEntries(transport, orgs, trimmedToken);
        const QJsonObject answer = answered.toObject();
        any = answer.value(QLatin1String("any")).toBool();
        // A classic token without read:org or user scope may not list memberships; the public ones
        // need no scope.
        if (answer.value(QLatin1String("status")).toInt() == 403 && !login.isEmpty()) {
            // The login is percent-encoded so it stays one path segment. Any error status other
            // than 403 leaves any false, because that answer carries no "any" key.
            const QUrl publicOrgs = apiUrl(
                transport,
                QStringLiteral("/users/%1/orgs").arg(QString::fromLatin1(QUrl::toPercentEncoding(login))),
                QStringLiteral("per_page=1"));
            const QJsonValue publicAnswer = co_await listHasEntries(transport, publicOrgs, trimmedToken);
            any = publicAnswer.toObject().value(QLatin1String("any")).toBool();
        }
    } catch (...) {
        // Network errors, timeouts and parse errors all answer false rather than failing the token
        // check.
        any = false;
    }
    co_return any;
}

} // namespace quorvel
