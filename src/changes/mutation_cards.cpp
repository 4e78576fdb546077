/*
 * Builds Card values from the JSON GitHub returns after it makes a draft or converts a draft into
 * an issue, and merges a card into a list by item id. Missing JSON fields read as empty strings or
 * zero, because text() and QJsonValue's conversions fall back to defaults. A converted issue
 * carries its labels, assignees and comment count, while a new draft carries only its text and
 * creator.
 */
#include "changes/mutation_cards.h"

#include "board/board_json.h"

#include <QJsonArray>

namespace quorvel {

namespace {
// An absent key or a value that is not a string gives an empty string.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}
} // namespace

Card cardFromNewDraft(const QJsonObject &projectItem, const QString &statusOptionId,
                      const QString &statusName, const QString &nowIso)
{
    const QJsonObject content = projectItem.value(QLatin1String("content")).toObject();
    const QJsonObject creator = content.value(QLatin1String("creator")).toObject();
    Card card;
    card.itemId = text(projectItem, "id");
    card.title = text(content, "title");
    card.body = text(content, "body");
    // The lane is the one the caller made the draft for; it is not read from the JSON.
    card.statusOptionId = statusOptionId;
    card.statusName = statusName;
    card.type = QStringLiteral("DRAFT_ISSUE");
    card.author = text(creator, "login");
    card.authorAvatar = text(creator, "avatarUrl");
    card.createdAt = text(content, "createdAt");
    card.updatedAt = nowIso;
    // issueNodeId is set only when the content carries a string id; otherwise it keeps Card's
    // default.
    if (content.value(QLatin1String("id")).isString())
        card.issueNodeId = text(content, "id");
    return card;
}

Card cardFromConvertedIssue(const QJsonObject &item, const Card &draft, const QString &nowIso)
{
    const QJsonObject issue = item.value(QLatin1String("content")).toObject();
    const QJsonObject author = issue.value(QLatin1String("author")).toObject();
    Card card;
    card.itemId = text(item, "id");
    card.issueNumber = json::optInt(issue.value(QLatin1String("number")));
    card.title = text(issue, "title");
    card.body = text(issue, "body");
    card.url = text(issue, "url");
    card.labels =
        labelListFromJson(issue.value(QLatin1String("labels")).toObject().value(QLatin1String("nodes")));
    for (const QJsonValue &a :
         issue.value(QLatin1String("assignees")).toObject().value(QLatin1String("nodes")).toArray())
        card.assignees.append(userFromJson(a));
    // A missing comments object counts as 0.
    card.commentCount =
        issue.value(QLatin1String("comments")).toObject().value(QLatin1String("totalCount")).toInt();
    card.statusOptionId = draft.statusOptionId;
    card.statusName = draft.statusName;
    card.type = QStringLiteral("ISSUE");
    card.author = text(author, "login");
    card.authorAvatar = text(author, "avatarUrl");
    card.createdAt = text(issue, "createdAt");
    card.updatedAt = nowIso;
    if (issue.value(QLatin1String("id")).isString())
        card.issueNodeId = text(issue, "id");
    // Only OPEN and CLOSED are copied; any other value leaves Card's default state.
    const QString state = text(issue, "state");
    if (state == QLatin1String("OPEN") || state == QLatin1String("CLOSED"))
        card.state = state;
    return card;
}

// `cards` is taken by value, so the caller's list is left alone. Only the first card with the id
// is replaced.
CardList upsertCard(CardList cards, const Card &card)
{
    for (Card &c : cards) {
        if (c.itemId == card.itemId) {
            c = card;
            return cards;
        }
    }
    cards.append(card);
    return cards;
}

} // namespace quorvel
