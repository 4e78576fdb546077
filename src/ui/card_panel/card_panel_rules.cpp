/*
 * Plain decisions over a Card. Its type strings and its issue node id decide whether it has a
 * thread, can be edited and by which route, and can take label or state changes. Trimming and
 * comparing against the current text decides whether a title or body commit sends anything. A
 * GitHub comment record becomes a PanelComment with sanitised HTML, and pending comment deletions
 * are taken out of a fetched thread.
 */
#include "ui/card_panel/card_panel_rules.h"

#include "ui/sanitiser/html_sanitiser.h"

namespace quorvel {

bool isLocalCard(const Card &card)
{
    return isLocalItemId(card.itemId);
}

bool isBlocked(const Card &card, bool offline)
{
    // Offline blocks every card; a card made offline is blocked even when online.
    return offline || isLocalCard(card);
}

bool hasThread(const Card &card)
{
    const bool threaded = card.type == QLatin1String("ISSUE") || card.type == QLatin1String("PULL_REQUEST");
    // A missing or empty repository name, or an issueNumber that tests false, means no thread.
    return threaded && card.sourceRepoFullName && !card.sourceRepoFullName->isEmpty() && card.issueNumber;
}

bool hasReadOnlyText(const Card &card)
{
    return card.type == QLatin1String("PULL_REQUEST");
}

TextRoute textRoute(const Card &card)
{
    const bool hasNode = card.issueNodeId && !card.issueNodeId->isEmpty();
    // A draft takes the draft route with a node id, or when it exists only locally. An issue needs
    // its node id. Anything else gets None, and its text edits are not sent.
    if (card.type == QLatin1String("DRAFT_ISSUE") && (hasNode || isLocalCard(card)))
        return TextRoute::Draft;
    if (card.type == QLatin1String("ISSUE") && hasNode)
        return TextRoute::Issue;
    return TextRoute::None;
}

std::optional<QString> titleToSend(const QString &current, const QString &draft)
{
    const QString title = draft.trimmed();
    // A draft of "  Fix " against the current "Fix" trims to "Fix" and sends nothing. A draft that
    // is blank after trimming also sends nothing, so a title cannot be emptied.
    if (title.isEmpty() || title == current)
        return std::nullopt;
    return title;
}

std::optional<QString> bodyToSend(const QString &current, const QString &draft)
{
    const QString body = draft.trimmed();
    // GitHub hands bodies back with CRLF and trailing blanks; those are not edits.
    if (normalizeText(body) == normalizeText(current))
        return std::nullopt;
    return body;
}

std::optional<LabelAction> labelAction(const Card &card, const QString &labelId)
{
    // Without a node id there is no action, even for a label the card carries.
    if (!card.issueNodeId || card.issueNodeId->isEmpty())
        return std::nullopt;
    for (const Label &label : card.labels) {
        if (label.id == labelId)
            return LabelAction::Remove;
    }
    return LabelAction::Add;
}

QString toggledIssueState(const Card &card)
{
    if (!card.issueNodeId || card.issueNodeId->isEmpty())
        return {};
    // Any state other than "OPEN" flips to "OPEN".
    return card.state == QStringLiteral("OPEN") ? QStringLiteral("CLOSED") : QStringLiteral("OPEN");
}

QList<Label> filterLabels(const QList<Label> &labels, const QString &filter)
{
    QList<Label> shown;
    for (const Label &label : labels) {
        // An empty filter keeps every label, because every name contains the empty string; order
        // is kept.
        if (label.name.contains(filter, Qt::CaseInsensitive))
            shown << label;
    }
    return shown;
}

PanelComment commentFromJson(const QJsonObject &record)
{
    PanelComment comment;
    // Missing keys give 0 or empty strings rather than failing.
    comment.id = record.value(QLatin1String("id")).toInteger();
    const QJsonObject user = record.value(QLatin1String("user")).toObject();
    comment.login = user.value(QLatin1String("login")).toString();
    comment.avatarUrl = user.value(QLatin1String("avatar_url")).toString();
    comment.createdAt = record.value(QLatin1String("created_at")).toString();
    comment.url = record.value(QLatin1String("html_url")).toString();
    // Only the HTML goes through the sanitiser; the plain body is kept as sent.
    comment.html = sanitiseHtml(record.value(QLatin1String("body_html")).toString());
    comment.body = record.value(QLatin1String("body")).toString();
    return comment;
}

QList<PanelComment> withoutTakenBack(QList<PanelComment> comments, const ChangeList &changes)
{
    for (const Change &c : changes) {
        if (c.kind != ChangeKind::DeleteComment || !c.isPending())
            continue;
        // Searching from the end removes the last match in list order, and only one comment per
        // pending deletion. Two pending deletions with the same text therefore remove two
        // comments.
        for (qsizetype i = comments.size() - 1; i >= 0; --i) {
            const PanelComment &comment = comments.at(i);
            // A change with commentId 0 falls back to matching the normalised body text.
            const bool taken = c.commentId != 0 ? comment.id == c.commentId
                                                : normalizeText(comment.body) == normalizeText(c.body);
            if (taken) {
                comments.removeAt(i);
                break;
            }
        }
    }
    return comments;
}

} // namespace quorvel
