/*
 * Keeps the local queue of board Changes in order and lays it over GitHub's cards. mergeChange
 * records a new Change, folding it into an earlier open Change of the same card and kind where it
 * can, or cancelling the pair when the card is back where GitHub has it. applyPendingChanges
 * (queued Changes) and withSyncedChanges (sent Changes) both use applyChange for what a Change
 * does to a card, so every view agrees. Position Changes reorder the list through placeAfter
 * instead of touching one card. boardChangeView gathers one board's Changes, lays the pending ones
 * over the cards, and gets each card's SyncMark from syncStatesFor.
 */
#include "changes/change_rules.h"

#include "board/board_rules.h"

#include <QCoreApplication>
#include <QDateTime>

namespace quorvel {

namespace {

// An uncertain Change may already be on GitHub, like one on the wire: folding a later edit into
// it would compare GitHub against a base that its own first half may have changed (a false
// conflict), or cancel out a label GitHub already has. The later edit follows it instead.
bool isOpenTwin(const Change &candidate, const Change &change, const std::optional<QString> &busyId)
{
    // The caller checks the kind; here a twin must be pending, not uncertain, not the Change now
    // being sent, and on the same item of the same project.
    return candidate.isPending() && !candidate.uncertain && (!busyId || candidate.id != *busyId) &&
           candidate.itemId == change.itemId && candidate.projectId == change.projectId;
}

// A field of the merged edit that equals GitHub's value no longer changes anything.
void dropUnchanged(std::optional<QString> &wanted, const std::optional<QString> &base)
{
    // Both sides must be present, so a field whose GitHub value is unknown is kept. The two are
    // compared after normalizeText, so texts it maps to the same value count as equal.
    if (wanted && base && normalizeText(wanted) == normalizeText(base))
        wanted.reset();
}

// Maps each item id to its first index in `cards`, so a duplicate id keeps the earlier card. It
// must be rebuilt after any reorder, because the indices shift.
void reindex(const CardList &cards, QHash<QString, qsizetype> &byId)
{
    byId.clear();
    for (qsizetype i = 0; i < cards.size(); ++i)
        if (!byId.contains(cards.at(i).itemId))
            byId.insert(cards.at(i).itemId, i);
}

// An absent `from` leaves `into` as it was and a present one replaces it, so the later value wins
// field by field.
template <typename T> void overlay(std::optional<T> &into, const std::optional<T> &from)
{
    if (from)
        into = from;
}

} // namespace

void applyChange(Card &card, const Change &c)
{
    switch (c.kind) {
    case ChangeKind::Move:
        moveCardToLane(card, c.toOptionId, c.toOptionName);
        break;
    case ChangeKind::Edit:
        if (c.changes.title)
            card.title = *c.changes.title;
        if (c.changes.body)
            card.body = *c.changes.body;
        if (c.changes.state)
            card.state = *c.changes.state;
        break;
    case ChangeKind::Label:
        if (c.action == LabelAction::Add) {
            // A label the card already has (matched by id) is not added again, so laying the same
            // Change twice does no harm.
            const bool has = std::any_of(card.labels.cbegin(), card.labels.cend(),
                                         [&c](const Label &l) { return l.id == c.label.id; });
            if (!has)
                card.labels.append(c.label);
        } else {
            // This removes every label with that id, not only the first.
            card.labels.removeIf([&c](const Label &l) { return l.id == c.label.id; });
        }
        break;
    case ChangeKind::Comment:
        card.commentCount += 1;
        break;
    case ChangeKind::DeleteComment:
        // The count is floored at zero, so a delete laid on a count of 0 leaves 0.
        card.commentCount = std::max(0, card.commentCount - 1);
        break;
    case ChangeKind::Create:
    case ChangeKind::Position: // a place in the board's order, laid over the list as a whole
    case ChangeKind::Unknown:
        break;
    }
}

Change rebasedOn(const Change &later, const Change &done)
{
    Change out = later;
    // Only a pending Change of the same item is rebased; anything else comes back as a plain copy.
    if (later.itemId != done.itemId || !later.isPending())
        return out;
    // The move's base lane becomes the lane `done` put the card in.
    if (later.kind == ChangeKind::Move && done.kind == ChangeKind::Move) {
        out.baseOptionId = done.toOptionId;
        out.baseOptionName = done.toOptionName;
    }
    if (later.kind == ChangeKind::Position && done.kind == ChangeKind::Position)
        out.baseAfterId = done.afterId;
    // Example: `done` set the title to "B", and `later` edits the title with a base of "A" read
    // from GitHub. The copy's base title becomes "B", so GitHub's "B" is not taken for a conflict.
    if (later.kind == ChangeKind::Edit && done.kind == ChangeKind::Edit) {
        // Only fields that both Changes touch are rebased. A field `done` left alone keeps the
        // base recorded from GitHub.
        const auto take = [&](std::optional<QString> EditFields::*member) {
            if ((later.changes.*member) && (done.changes.*member))
                out.base.*member = done.changes.*member;
        };
        take(&EditFields::title);
        take(&EditFields::body);
        take(&EditFields::state);
    }
    return out;
}

Card cardOfCreate(const Change &create, const QString &itemId)
{
    Card card;
    card.itemId = itemId;
    card.title = create.title;
    card.body = create.body;
    card.statusOptionId = create.statusOptionId;
    card.statusName = create.statusName;
    card.type = QStringLiteral("DRAFT_ISSUE");
    // createdAt is held in epoch milliseconds and becomes a UTC ISO string with milliseconds.
    // updatedAt takes the same value.
    card.createdAt = QDateTime::fromMSecsSinceEpoch(create.createdAt, Qt::UTC).toString(Qt::ISODateWithMs);
    card.updatedAt = card.createdAt;
    return card;
}

CardList withSyncedChanges(const CardList &cards, const ChangeList &synced, const QString &projectId)
{
    CardList out = cards;
    for (const Change &c : synced) {
        if (c.projectId != projectId)
            continue;
        // A create that has a GitHub item id adds its card only when no card has that id yet, so
        // laying the list twice makes no second draft. A create with no id yet is skipped by the
        // kind check below.
        if (c.kind == ChangeKind::Create && c.createdItemId) {
            const QString id = *c.createdItemId;
            if (std::none_of(out.cbegin(), out.cend(), [&id](const Card &card) { return card.itemId == id; }))
                out.append(cardOfCreate(c, id));
            continue;
        }
        // Only moves, edits and labels are laid on here; comments, comment deletions and positions
        // are not.
        if (c.kind != ChangeKind::Move && c.kind != ChangeKind::Edit && c.kind != ChangeKind::Label)
            continue;
        // Every card with the item id is updated, not only the first.
        for (Card &card : out) {
            if (card.itemId == c.itemId)
                applyChange(card, c);
        }
    }
    return out;
}

bool placeAfter(CardList &cards, qsizetype from, const QString &afterId)
{
    // An empty afterId leaves the target at index 0, so the card goes first.
    qsizetype to = 0;
    if (!afterId.isEmpty()) {
        const auto anchor = std::find_if(cards.cbegin(), cards.cend(),
                                         [&afterId](const Card &card) { return card.itemId == afterId; });
        if (anchor == cards.cend())
            return false; // the card it was to follow is gone: it keeps GitHub's place
        // `to` is the slot just after the anchor in the list as it stands now.
        to = anchor - cards.cbegin() + 1;
    }
    // QList::move takes the target index as it is after the card is taken out, so a target past
    // `from` shifts down by one. Example: in [A,B,C,D], moving A (at 0) after C gives to = 3,
    // which becomes 2, and move(0, 2) gives [B,C,A,D].
    if (to > from)
        --to;
    // Example: moving B (at 1) after A gives to = 1, so nothing moves.
    if (to == from)
        return false;
    cards.move(from, to);
    return true;
}

ChangeList mergeChange(const ChangeList &list, const Change &change, const std::optional<QString> &busyId)
{
    // 1. Edits of a card made offline fold into its "create".
    if ((change.kind == ChangeKind::Move || change.kind == ChangeKind::Edit) &&
        isLocalItemId(change.itemId)) {
        // Only an open create (not busy, not uncertain) takes in the edit. Otherwise the edit goes
        // on to the twin search below.
        for (qsizetype i = 0; i < list.size(); ++i) {
            const Change &c = list.at(i);
            if (c.kind != ChangeKind::Create || c.itemId != change.itemId || (busyId && c.id == *busyId) ||
                c.uncertain)
                continue;
            Change folded = c;
            // A move changes the lane the draft will be made in. An edit carries over only the
            // title and body.
            if (change.kind == ChangeKind::Move) {
                folded.statusOptionId = change.toOptionId;
                folded.statusName = change.toOptionName;
            } else {
                if (change.changes.title)
                    folded.title = *change.changes.title;
                if (change.changes.body)
                    folded.body = *change.changes.body;
            }
            ChangeList out = list;
            out[i] = folded;
            return out;
        }
    }

    // 2.-4. An open twin of the same kind absorbs the new Change.
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The first open twin of the same kind decides the outcome, except that a label twin for
        // another label is passed over.
        const Change &twin = list.at(i);
        if (twin.kind != change.kind || !isOpenTwin(twin, change, busyId))
            continue;
        if (change.kind == ChangeKind::Move) {
            ChangeList out = list;
            // Example: the twin moved the card from lane X (its base) to lane Y. Moving the card
            // back to X drops the twin, because GitHub already shows X.
            if (twin.baseOptionId && *twin.baseOptionId == change.toOptionId) {
                out.removeAt(i); // back where GitHub has it
            } else {
                // Otherwise the twin keeps its base and takes the new target, so one request
                // carries the final lane.
                out[i].toOptionId = change.toOptionId;
                out[i].toOptionName = change.toOptionName;
            }
            return out;
        }
        if (change.kind == ChangeKind::Edit) {
            EditFields merged = twin.changes;
            overlay(merged.title, change.changes.title);
            overlay(merged.body, change.changes.body);
            overlay(merged.state, change.changes.state);
            // The oldest known GitHub value wins.
            EditFields base = change.base;
            overlay(base.title, twin.base.title);
            overlay(base.body, twin.base.body);
            overlay(base.state, twin.base.state);
            // Example: the twin set title "B" over a base of "A", and the new edit sets "A" with a
            // base of "B". The merged title is "A", and the base taken from the twin is "A", so
            // the title is dropped. With no field left, the twin is removed below.
            dropUnchanged(merged.title, base.title);
            dropUnchanged(merged.body, base.body);
            dropUnchanged(merged.state, base.state);
            ChangeList out = list;
            if (merged.isEmpty()) {
                out.removeAt(i);
            } else {
                out[i].changes = merged;
                out[i].base = base;
            }
            return out;
        }
        if (change.kind == ChangeKind::Position) {
            ChangeList out = list;
            if (twin.baseAfterId && *twin.baseAfterId == change.afterId)
                out.removeAt(i); // back where GitHub has it
            else
                out[i].afterId = change.afterId;
            return out;
        }
        if (change.kind == ChangeKind::Label) {
            if (twin.label.id != change.label.id)
                continue;
            // The same action twice is already queued, so the list comes back as it was.
            if (twin.action == change.action)
                return list;
            ChangeList out = list;
            out.removeAt(i); // added and removed again
            return out;
        }
        break; // comments and creates never fold
    }

    // Nothing took in the Change, or the twin found was a comment or a create. The Change joins
    // the end of the queue, which keeps queue order.
    ChangeList out = list;
    out.append(change);
    return out;
}

CardList applyPendingChanges(const CardList &cards, const ChangeList &changes, const QString &projectId)
{
    bool any = false;
    for (const Change &c : changes) {
        if (c.projectId == projectId) {
            any = true;
            break;
        }
    }
    // With no Change for this board, the input list is returned as it is.
    if (!any)
        return cards;

    CardList out = cards;
    // One index of the cards, so each Change finds its card without a scan of the board.
    QHash<QString, qsizetype> byId;
    byId.reserve(out.size());
    // Only the first card with a given id is indexed, as in reindex.
    for (qsizetype i = 0; i < out.size(); ++i)
        if (!byId.contains(out.at(i).itemId))
            byId.insert(out.at(i).itemId, i);

    for (const Change &c : changes) {
        if (c.projectId != projectId || !c.isPending())
            continue;
        if (c.kind == ChangeKind::Create) {
            // Once GitHub lists the draft under its new id, the create is not shown again as a
            // second card.
            if (c.createdItemId && byId.contains(*c.createdItemId))
                continue;
            // The card keeps its local id, so later queued Changes made against that id find it
            // through byId.
            const Card card = cardOfCreate(c, c.itemId);
            if (!byId.contains(card.itemId))
                byId.insert(card.itemId, out.size());
            out.append(card);
            continue;
        }
        const auto it = byId.constFind(c.itemId);
        // A Change for a card that is not on the board is ignored.
        if (it == byId.constEnd())
            continue;
        if (c.kind == ChangeKind::Position) {
            // A reorder shifts the index of every card between the two places, so the index is
            // rebuilt. A no-op leaves it as it is.
            if (placeAfter(out, *it, c.afterId))
                reindex(out, byId);
            continue;
        }
        applyChange(out[*it], c);
    }
    return out;
}

QHash<QString, SyncMark> syncStatesFor(const ChangeList &changes, const QString &projectId)
{
    QHash<QString, SyncMark> states;
    // A card's first mark is kept unless it is Waiting, so a problem replaces Waiting and the
    // first problem stays. Example: Waiting, then Conflict, then Failed gives Conflict.
    const auto mark = [&states](const QString &key, SyncMark shown) {
        auto it = states.find(key);
        if (it == states.end())
            states.insert(key, shown);
        else if (*it == SyncMark::Waiting)
            *it = shown;
    };
    for (const Change &c : changes) {
        if (c.projectId != projectId)
            continue;
        // A create already made on GitHub is marked under both its GitHub id and its local id, so
        // the card finds its mark under either one.
        const QString key = (c.kind == ChangeKind::Create && c.createdItemId) ? *c.createdItemId : c.itemId;
        // Any Change that is neither pending nor in conflict shows as Failed.
        const SyncMark shown = c.isPending()                      ? SyncMark::Waiting
                               : c.state == ChangeState::Conflict ? SyncMark::Conflict
                                                                  : SyncMark::Failed;
        mark(key, shown);
        if (key != c.itemId)
            mark(c.itemId, shown);
    }
    return states;
}

QString describeChange(const Change &c)
{
    const auto quoted = [](const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
    if (c.kind == ChangeKind::Move)
        return QCoreApplication::translate("ChangeRules", "Move to %1").arg(quoted(c.toOptionName));
    if (c.kind == ChangeKind::Edit) {
        QStringList parts;
        if (c.changes.title)
            parts << QCoreApplication::translate("ChangeRules", "title");
        if (c.changes.body)
            parts << QCoreApplication::translate("ChangeRules", "description");
        // Any state other than CLOSED reads as "reopen".
        if (c.changes.state)
            parts << (*c.changes.state == QLatin1String("CLOSED")
                          ? QCoreApplication::translate("ChangeRules", "close")
                          : QCoreApplication::translate("ChangeRules", "reopen"));
        // An edit with no fields still reads as "Edit card".
        if (parts.isEmpty())
            parts << QCoreApplication::translate("ChangeRules", "card");
        return QCoreApplication::translate("ChangeRules", "Edit %1").arg(parts.join(QStringLiteral(", ")));
    }
    if (c.kind == ChangeKind::Label)
        return (c.action == LabelAction::Add ? QCoreApplication::translate("ChangeRules", "Add label %1")
                                             : QCoreApplication::translate("ChangeRules", "Remove label %1"))
            .arg(quoted(c.label.name));
    if (c.kind == ChangeKind::Comment)
        return QCoreApplication::translate("ChangeRules", "New comment");
    if (c.kind == ChangeKind::DeleteComment)
        return QCoreApplication::translate("ChangeRules", "Delete comment");
    if (c.kind == ChangeKind::Create)
        return QCoreApplication::translate("ChangeRules", "New card in %1").arg(quoted(c.statusName));
    if (c.kind == ChangeKind::Position)
        return QCoreApplication::translate("ChangeRules", "New place in the lane");
    // An Unknown kind gives an empty string.
    return {};
}

BoardChangeView boardChangeView(const ChangeList &allChanges, const std::optional<QString> &projectId,
                                const CardList &cards)
{
    BoardChangeView view;
    if (!projectId) {
        view.cards = cards;
        return view;
    }
    for (const Change &c : allChanges) {
        // ops keeps every Change of the board, pending or not; problems are the ones that are not
        // pending.
        if (c.projectId != *projectId)
            continue;
        view.ops.append(c);
        if (c.isPending())
            ++view.waitingCount;
        else
            view.problems.append(c);
    }
    // applyPendingChanges picks out the pending Changes itself, so passing all of ops lays only
    // those.
    view.cards = applyPendingChanges(cards, view.ops, *projectId);
    view.syncStates = syncStatesFor(view.ops, *projectId);
    return view;
}

ChangeList changesOfCard(const ChangeList &boardChanges, const QString &itemId)
{
    ChangeList out;
    for (const Change &c : boardChanges) {
        // The optional compares equal only when it holds this same id. A create not yet made on
        // GitHub therefore matches only through its local item id.
        if (c.itemId == itemId || (c.kind == ChangeKind::Create && c.createdItemId == itemId))
            out.append(c);
    }
    return out;
}

} // namespace quorvel
