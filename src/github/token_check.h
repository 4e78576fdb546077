#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

class GitHubTransport;

// What checking a new token found out; shown by the token screen before the token is saved.
struct TokenCheck {
    bool ok = false;                                     // true when errors is empty
    std::optional<QString> login;                        // absent when GitHub refused the token
    QJsonValue name = QJsonValue(QJsonValue::Undefined); // text, null, or undefined when absent
    std::optional<QString> avatarUrl;                    // from avatar_url
    QString kind;                                        // "classic", "fine-grained" or "unknown"
    QStringList errors;
    QStringList warnings;
    QStringList notes;
};

// "classic" for "ghp_", "fine-grained" for "github_pat_", else "unknown" (of the trimmed token).
[[nodiscard]] QString tokenKind(const QString &token);

// The scope list of an x-oauth-scopes value: split at commas, trimmed, empty parts dropped.
[[nodiscard]] QStringList parseScopes(const QByteArray &header);

// What the scope rules say about a scope list.
struct ScopeFindings {
    QStringList errors;
    QStringList warnings;
    bool needsOrgProbe = false; // none of read:org, admin:org, write:org
};
[[nodiscard]] ScopeFindings applyScopeRules(const QStringList &scopes);

// The note added when the user belongs to an organisation but the token lacks read:org.
[[nodiscard]] QString orgScopeNote();

// Asks GET /user who the token belongs to and what it may do. A refused token or an error answer
// is a result with errors; only a failure to reach GitHub, or an unreadable answer, throws.
QCoro::Task<TokenCheck> checkToken(GitHubTransport *transport, QString token);

// Whether the user belongs to any organisation. Never throws; any failure answers false.
// `login` serves the public-membership fallback when /user/orgs answers 403.
QCoro::Task<bool> probeOrgs(GitHubTransport *transport, QString trimmedToken, QString login = {});

} // namespace quorvel
