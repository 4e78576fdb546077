#pragma once

#include "model/board_types.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The boards of the organisations the viewer belongs to, and one board found by its owner and
// number: GitHub's answers read into pages, with the organisations that refuse the token kept as
// such instead of failing the whole answer.
namespace quorvel {

class GitHubTransport;

// The boards of one owner as GitHub answers them (nodes may be null).
struct OwnerProjects {
    QString login;
    QJsonArray projects;
};

// One page of ListViewerOrganizations: every readable organisation with its first page of boards
// and the cursor of its next one, the refusing organisations, and the next page's cursor.
struct OrganizationsPage {
    struct Organization {
        QString login;
        QJsonArray projects;
        std::optional<QString> nextProjects;
    };
    QList<Organization> organizations;
    QList<RefusedOwner> refused;
    std::optional<QString> next;
    // Errors that point at no organisation: the answer cannot be trusted as a whole.
    QJsonArray otherErrors;
    // The token may not list organisations at all (a classic token without `read:org`): one line
    // without a login, leading to the token's settings; the user's own boards still load.
    std::optional<RefusedOwner> organizationsRefused;
};

// The url of GitHub's single sign-on header (`required; url=<url>`), empty without one.
[[nodiscard]] QString ssoUrlFromHeader(const QByteArray &header);

// Where the user puts a refusal right: the single sign-on address GitHub gave (when the refusal is
// single sign-on's, or the address names this organisation), else the organisation's app settings.
[[nodiscard]] QString refusalFixUrl(const QString &login, const QString &reason, const QString &ssoUrl);

// Reads one answer of ListViewerOrganizations. An error whose path runs through
// viewer.organizations.nodes[i] refuses organisation i (its login read from that node).
[[nodiscard]] OrganizationsPage readOrganizationsPage(const QJsonObject &data, const QJsonArray &errors,
                                                      const QByteArray &ssoHeader);

// What looking a board up by its owner and number gave.
struct BoardAtAddress {
    enum class Outcome { Found, NotFound, Refused };
    Outcome outcome = Outcome::NotFound;
    QJsonObject project; // Found: the board's node, as the board list reads it
    QString reason;      // Refused: GitHub's words
    QString fixUrl;      // Refused: where to put it right
};

// Reads one answer of GetOrganizationBoard (`ownerField` "organization") or GetUserBoard ("user").
[[nodiscard]] BoardAtAddress readBoardAtAddress(const QString &ownerField, const QString &login,
                                                const QJsonObject &data, const QJsonArray &errors,
                                                const QByteArray &ssoHeader);

// Every readable organisation's boards, each paged to its end, organisations paged too; refusing
// organisations are listed apart. A failure of any page other than a refusal fails the call.
struct OrganizationBoards {
    QList<OwnerProjects> organizations;
    QList<RefusedOwner> refused;
};
QCoro::Task<OrganizationBoards> fetchOrganizationBoards(GitHubTransport *transport, QString token);

// The board `number` of the organisation or user `login`.
QCoro::Task<BoardAtAddress> fetchBoardAtAddress(GitHubTransport *transport, QString login,
                                                bool ownerIsOrganization, int number, QString token);

} // namespace quorvel
