/*
 * Recognises GitHub project-board and issue or pull-request addresses and compares them with
 * stored board, card and item identities. parseGitHubAddress splits the URL path into a
 * GitHubAddress. boardUrlMatches and cardUrlMatches parse the stored URL the same way and compare
 * it field by field, with owners and repositories compared without regard to case. itemMatches
 * accepts an item either by its node id or by the number that projectItemNumber unpacks from a
 * "PVTI_" node id's base64url payload, read as a MessagePack array of unsigned integers.
 */
#include "board_address.h"

#include <QByteArray>
#include <QUrl>
#include <QUrlQuery>

namespace quorvel {

namespace {

bool isGitHubHost(const QUrl &url)
{
    const QString host = url.host().toLower();
    return (url.scheme() == u"https" || url.scheme() == u"http") &&
           (host == u"github.com" || host == u"www.github.com");
}

// Rejects text that is not a whole decimal integer, and zero or negative values: "0", "-3" and
// "12a" all give no number.
std::optional<int> positiveNumber(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n <= 0)
        return std::nullopt;
    return n;
}

// Reads one unsigned number of MessagePack at `at`, moving past it.
std::optional<qint64> readPackedNumber(const QByteArray &bytes, qsizetype &at)
{
    if (at >= bytes.size())
        return std::nullopt;
    const auto lead = quint8(bytes.at(at++));
    if (lead <= 0x7f)
        return qint64(lead);
    // Only MessagePack's unsigned forms are accepted: a positive fixint held in the lead byte
    // itself, or 0xcc to 0xcf followed by 1, 2, 4 or 8 big-endian bytes; every other lead byte
    // fails.
    int width = 0;
    switch (lead) {
    case 0xcc:
        width = 1;
        break;
    case 0xcd:
        width = 2;
        break;
    case 0xce:
        width = 4;
        break;
    case 0xcf:
        width = 8;
        break;
    default:
        return std::nullopt;
    }
    // Truncated input fails here instead of reading past the end.
    if (at + width > bytes.size())
        return std::nullopt;
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes.at(at++));
    return qint64(value);
}

} // namespace

std::optional<GitHubAddress> parseGitHubAddress(const QUrl &url)
{
    if (!url.isValid() || !isGitHubHost(url))
        return std::nullopt;
    // Empty segments are dropped, so a trailing or doubled slash does not change the parts.
    QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
    GitHubAddress address;
    // For example, /orgs/o/projects/5/views/2?pane=issue&itemId=42 gives the parts orgs, o,
    // projects, 5, views, 2: a Board with org owner o, number 5 and itemId 42.
    if (parts.size() >= 4 && (parts[0] == u"orgs" || parts[0] == u"users") && parts[2] == u"projects") {
        const auto number = positiveNumber(parts[3]);
        // Anything after the number is one of the board's views (".../views/2") or a settings page.
        if (!number || (parts.size() > 4 && parts[4] != u"views"))
            return std::nullopt;
        address.kind = GitHubAddress::Kind::Board;
        address.ownerIsOrg = parts[0] == u"orgs";
        address.owner = parts[1];
        address.number = *number;
        const QUrlQuery query(url);
        // itemId is taken only when the issue pane is named; otherwise it stays empty and
        // itemMatches never matches.
        if (query.queryItemValue(QStringLiteral("pane")) == u"issue")
            address.itemId = query.queryItemValue(QStringLiteral("itemId"));
        return address;
    }
    // Exactly four parts are required: /o/r/pull/7 gives an Issue with owner o, repo r and number
    // 7, while a further segment such as /files makes it no address.
    if (parts.size() == 4 && (parts[2] == u"issues" || parts[2] == u"pull")) {
        const auto number = positiveNumber(parts[3]);
        if (!number)
            return std::nullopt;
        address.kind = GitHubAddress::Kind::Issue;
        address.owner = parts[0];
        address.repo = parts[1];
        address.number = *number;
        return address;
    }
    return std::nullopt;
}

std::optional<GitHubAddress> parseGitHubAddress(const QString &text)
{
    // StrictMode makes malformed text invalid rather than corrected, so it fails the isValid
    // check.
    return parseGitHubAddress(QUrl(text.trimmed(), QUrl::StrictMode));
}

bool boardUrlMatches(const QString &boardUrl, const GitHubAddress &address)
{
    if (address.kind != GitHubAddress::Kind::Board)
        return false;
    const auto board = parseGitHubAddress(boardUrl);
    return board && board->kind == GitHubAddress::Kind::Board && board->ownerIsOrg == address.ownerIsOrg &&
           board->number == address.number && board->owner.compare(address.owner, Qt::CaseInsensitive) == 0;
}

bool cardUrlMatches(const QString &cardUrl, const GitHubAddress &address)
{
    if (address.kind != GitHubAddress::Kind::Issue)
        return false;
    const auto card = parseGitHubAddress(cardUrl);
    // GitHub answers an issue's address with the pull request of that number and the other way
    // round, so the two count as one.
    return card && card->kind == GitHubAddress::Kind::Issue && card->number == address.number &&
           card->owner.compare(address.owner, Qt::CaseInsensitive) == 0 &&
           card->repo.compare(address.repo, Qt::CaseInsensitive) == 0;
}

std::optional<qint64> projectItemNumber(const QString &nodeId)
{
    static const QLatin1String prefix("PVTI_");
    if (!nodeId.startsWith(prefix))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        nodeId.mid(prefix.size()).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    const QByteArray &bytes = decoded.decoded;
    const auto lead = quint8(bytes.at(0));
    // A short list of numbers: the form's version, the owner's, the board's and the item's.
    if ((lead & 0xf0) != 0x90 || (lead & 0x0f) < 2)
        return std::nullopt;
    // Every element is read, and the payload must end exactly after the last one, so extra bytes
    // or a bad element reject the whole id; the item's number is the last element.
    qsizetype at = 1;
    std::optional<qint64> last;
    for (int i = 0; i < (lead & 0x0f); ++i) {
        last = readPackedNumber(bytes, at);
        if (!last)
            return std::nullopt;
    }
    if (at != bytes.size())
        return std::nullopt;
    return last;
}

bool itemMatches(const QString &nodeId, const GitHubAddress &address)
{
    if (address.itemId.isEmpty())
        return false;
    // The address's itemId may be the node id itself or the decimal number unpacked from it.
    if (nodeId == address.itemId)
        return true;
    const auto number = projectItemNumber(nodeId);
    return number && QString::number(*number) == address.itemId;
}

} // namespace quorvel
