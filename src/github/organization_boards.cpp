/*
 * Reads GraphQL answers that can carry both data and errors, sorting each error into a refusal of
 * one organisation, a refusal of the organisation list as a whole, or an error that fails the
 * call. fetchOrganizationBoards pages organisations with graphqlPartialRequest and reads each page
 * with readOrganizationsPage. It then pages each readable organisation's boards with
 * graphqlRequest before it moves to the next organisations page. Every refusal carries a fix
 * address from refusalFixUrl, which prefers a github.com single sign-on url taken from the
 * answer's header.
 */
#include "github/organization_boards.h"

#include "github/errors.h"
#include "github/graphql_operations.h"
#include "github/transport.h"

#include <QUrl>

namespace quorvel {

namespace {

// Gives a cursor only when hasNextPage is true. An undefined or null connection gives nullopt.
std::optional<QString> nextCursor(const QJsonValue &connection)
{
    const QJsonObject info = valueAt(connection, {"pageInfo"}).toObject();
    if (!info.value(QLatin1String("hasNextPage")).toBool())
        return std::nullopt;
    return info.value(QLatin1String("endCursor")).toString();
}

// The index of the organisation an error's path runs through, or -1.
int organizationIndex(const QJsonObject &error)
{
    // For example, ["viewer","organizations","nodes",2,"projectsV2"] gives 2, while
    // ["viewer","organizations"] or a string at position 3 gives -1.
    const QJsonArray path = error.value(QLatin1String("path")).toArray();
    if (path.size() < 4 || path.at(0).toString() != u"viewer" || path.at(1).toString() != u"organizations" ||
        path.at(2).toString() != u"nodes" || !path.at(3).isDouble())
        return -1;
    return path.at(3).toInt();
}

QString errorText(const QJsonObject &error)
{
    const QString message = error.value(QLatin1String("message")).toString().trimmed();
    // Surrounding whitespace is trimmed and the text is capped at 300 characters. A blank message
    // falls back to the fixed sentence.
    return message.isEmpty() ? QStringLiteral("GitHub refused access.") : message.left(300);
}

// An error about the list of organisations itself: GitHub's missing-scope answer, or a refusal of
// viewer.organizations as a whole.
bool refusesOrganizations(const QJsonObject &error)
{
    const QString type = error.value(QLatin1String("type")).toString();
    const QJsonArray path = error.value(QLatin1String("path")).toArray();
    const bool atOrganizations =
        path.size() >= 2 && path.at(0).toString() == u"viewer" && path.at(1).toString() == u"organizations";
    // INSUFFICIENT_SCOPES counts wherever it points, but FORBIDDEN counts only at
    // viewer.organizations. readOrganizationsPage asks this only for errors with no organisation
    // index.
    return type == u"INSUFFICIENT_SCOPES" || (atOrganizations && type == u"FORBIDDEN");
}

bool mentionsSingleSignOn(const QString &reason)
{
    // "SSO" is matched with case, so words such as "lesson", which contain "sso", do not count as
    // a single sign-on refusal.
    return reason.contains(QLatin1String("SAML"), Qt::CaseInsensitive) ||
           reason.contains(QLatin1String("single sign-on"), Qt::CaseInsensitive) ||
           reason.contains(QLatin1String("SSO"));
}

} // namespace

QString ssoUrlFromHeader(const QByteArray &header)
{
    for (const QByteArray &part : header.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.startsWith("url=")) {
            const QUrl url(QString::fromLatin1(item.mid(4)), QUrl::StrictMode);
            // Only GitHub's own pages are offered as a link.
            if (url.isValid() && url.scheme() == u"https" && url.host() == u"github.com")
                return url.toString();
        }
    }
    return {};
}

QString refusalFixUrl(const QString &login, const QString &reason, const QString &ssoUrl)
{
    // Case-blind, so login "Example" matches a path such as "/orgs/example/sso".
    const bool namesThisOne =
        !ssoUrl.isEmpty() &&
        QUrl(ssoUrl).path().startsWith(QStringLiteral("/orgs/%1/").arg(login), Qt::CaseInsensitive);
    if (!ssoUrl.isEmpty() && (namesThisOne || mentionsSingleSignOn(reason)))
        return ssoUrl;
    // The login is percent-encoded before it is put into the settings address.
    return QStringLiteral("https://github.com/organizations/%1/settings/apps")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(login)));
}

OrganizationsPage readOrganizationsPage(const QJsonObject &data, const QJsonArray &errors,
                                        const QByteArray &ssoHeader)
{
    OrganizationsPage page;
    const QJsonValue connection = valueAt(data, {"viewer", "organizations"});
    const QJsonArray nodes = valueAt(connection, {"nodes"}).toArray();
    page.next = nextCursor(connection);
    const QString ssoUrl = ssoUrlFromHeader(ssoHeader);

    QHash<int, QString> refusals; // organisation index -> GitHub's reason (the first one given)
    for (const QJsonValue &value : errors) {
        const QJsonObject error = value.toObject();
        const int index = organizationIndex(error);
        // Only the first list-wide refusal is kept. continue keeps every such error out of
        // otherErrors, so it does not fail the call.
        if (index < 0 && refusesOrganizations(error)) {
            if (!page.organizationsRefused)
                page.organizationsRefused = RefusedOwner{
                    QString(), errorText(error), QStringLiteral("https://github.com/settings/tokens")};
            continue;
        }
        // An index beyond the nodes read is treated like any unplaced error, which makes
        // fetchOrganizationBoards throw.
        if (index < 0 || index >= nodes.size()) {
            page.otherErrors.append(error);
            continue;
        }
        // When several errors point at one organisation, the first reason is the one shown.
        if (!refusals.contains(index))
            refusals.insert(index, errorText(error));
    }
    // Refused nodes are skipped whether or not they have a login. Null nodes or nodes without a
    // login are dropped silently.
    for (int i = 0; i < nodes.size(); ++i) {
        const QJsonObject node = nodes.at(i).toObject();
        const QString login = node.value(QLatin1String("login")).toString();
        if (refusals.contains(i)) {
            // An organisation GitHub refuses without naming it cannot be shown or put right.
            if (!login.isEmpty())
                page.refused.append(
                    {login, refusals.value(i), refusalFixUrl(login, refusals.value(i), ssoUrl)});
            continue;
        }
        if (login.isEmpty())
            continue;
        const QJsonValue projects = node.value(QLatin1String("projectsV2"));
        page.organizations.append({login, valueAt(projects, {"nodes"}).toArray(), nextCursor(projects)});
    }
    return page;
}

BoardAtAddress readBoardAtAddress(const QString &ownerField, const QString &login, const QJsonObject &data,
                                  const QJsonArray &errors, const QByteArray &ssoHeader)
{
    BoardAtAddress result;
    for (const QJsonValue &value : errors) {
        const QJsonObject error = value.toObject();
        // Any FORBIDDEN error ends the lookup as Refused, checked before data is read, even when a
        // project node came back as well.
        if (error.value(QLatin1String("type")).toString() == u"FORBIDDEN") {
            result.outcome = BoardAtAddress::Outcome::Refused;
            result.reason = errorText(error);
            result.fixUrl = refusalFixUrl(login, result.reason, ssoUrlFromHeader(ssoHeader));
            return result;
        }
    }
    const QJsonValue project = data.value(ownerField).toObject().value(QLatin1String("projectV2"));
    // A null or missing projectV2 leaves the outcome NotFound. Errors of other types do not change
    // that.
    if (project.isObject()) {
        result.outcome = BoardAtAddress::Outcome::Found;
        result.project = project.toObject();
    }
    return result;
}

QCoro::Task<OrganizationBoards> fetchOrganizationBoards(GitHubTransport *transport, QString token)
{
    OrganizationBoards boards;
    std::optional<QString> after;
    for (;;) {
        const QJsonObject variables{{QStringLiteral("after"), after ? QJsonValue(*after) : QJsonValue()}};
        const QString document = gql::listViewerOrganizations();
        QCoro::Task<GraphqlAnswer> asking = transport->graphqlPartialRequest(document, variables, token);
        const GraphqlAnswer answer = co_await asking;
        const OrganizationsPage page = readOrganizationsPage(answer.data, answer.errors, answer.sso);
        // Unplaced errors throw before any of this page's organisations are kept, so the call
        // fails as a whole and earlier pages are lost.
        if (!page.otherErrors.isEmpty())
            throw GitHubApiError(200, graphqlErrorDetail(page.otherErrors));
        for (const OrganizationsPage::Organization &organization : page.organizations) {
            OwnerProjects owner{organization.login, organization.projects};
            std::optional<QString> projectsAfter = organization.nextProjects;
            // Each organisation's remaining board pages are fetched here in full before the next
            // organisation. These pages use graphqlRequest, so any error on them fails the call
            // instead of becoming a refusal.
            while (projectsAfter) {
                const QJsonObject pageVariables{{QStringLiteral("login"), organization.login},
                                                {QStringLiteral("after"), *projectsAfter}};
                const QString pageDocument = gql::listOrganizationBoards();
                QCoro::Task<QJsonObject> paging =
                    transport->graphqlRequest(pageDocument, pageVariables, token);
                const QJsonObject data = co_await paging;
                const QJsonValue projects = valueAt(data, {"organization", "projectsV2"});
                for (const QJsonValue &node : valueAt(projects, {"nodes"}).toArray())
                    owner.projects.append(node);
                projectsAfter = nextCursor(projects);
            }
            boards.organizations.append(owner);
        }
        boards.refused.append(page.refused);
        // A refusal of the whole list stops paging after this page, even when a next cursor was
        // given.
        if (page.organizationsRefused) {
            boards.refused.append(*page.organizationsRefused);
            break;
        }
        if (!page.next)
            break;
        after = page.next;
    }
    co_return boards;
}

QCoro::Task<BoardAtAddress> fetchBoardAtAddress(GitHubTransport *transport, QString login,
                                                bool ownerIsOrganization, int number, QString token)
{
    const QJsonObject variables{{QStringLiteral("login"), login}, {QStringLiteral("number"), number}};
    const QString document = ownerIsOrganization ? gql::getOrganizationBoard() : gql::getUserBoard();
    QCoro::Task<GraphqlAnswer> asking = transport->graphqlPartialRequest(document, variables, token);
    const GraphqlAnswer answer = co_await asking;
    // The field read must match the document chosen above, because the two queries answer under
    // different keys.
    const QString field = ownerIsOrganization ? QStringLiteral("organization") : QStringLiteral("user");
    co_return readBoardAtAddress(field, login, answer.data, answer.errors, answer.sso);
}

} // namespace quorvel
