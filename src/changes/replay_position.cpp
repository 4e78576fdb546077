/*
 * Replays one queued change that sets a card's place in its lane. The board is fetched at most
 * once per project per drain into the shared DrainBoards, with its cache version and its order as
 * first read. A change then returns a conflict if the card is gone or its anchor is gone. It also
 * returns a conflict, unless forced, when the card's current predecessor differs from the one
 * recorded when the place was chosen. Otherwise the place is sent, mirrored in the drain's copy,
 * and the card is marked placed so that its later changes compare against this drain's own result.
 */
#include "changes/replay_position.h"

#include "changes/change_rules.h"

#include <QCoreApplication>

namespace quorvel {

QString positionConflictMessage()
{
    return QCoreApplication::translate("Replay",
                                       "Someone moved this card within the board on GitHub while you were "
                                       "offline, so its new place wasn't applied.");
}

QString positionAnchorGoneMessage()
{
    return QCoreApplication::translate("Replay",
                                       "The card you put this one after is no longer on the board on "
                                       "GitHub, so its new place wasn't applied.");
}

namespace {

// Linear scan by item id; -1 when the card is not in the list.
qsizetype indexOf(const CardList &cards, const QString &itemId)
{
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (cards.at(i).itemId == itemId)
            return i;
    }
    return -1;
}

// The item before the card on GitHub apart from what this drain did: in the order as fetched,
// unless this drain already gave the card a place (its later places start from that one).
QString itemBefore(const CardList &cards, const QStringList &fetched, const QString &itemId, bool placed)
{
    // A card this drain already moved is judged by the live copy, since its fetched neighbour no
    // longer applies.
    if (placed) {
        const qsizetype at = indexOf(cards, itemId);
        return at > 0 ? cards.at(at - 1).itemId : QString();
    }
    // For fetched [A, B, C], C gives B, and A gives an empty string because it was first.
    const qsizetype at = fetched.indexOf(itemId);
    return at > 0 ? fetched.at(at - 1) : QString();
}

ReplayOutcome conflictWith(QString message)
{
    ReplayOutcome o;
    o.conflict = true;
    o.message = std::move(message);
    return o;
}

} // namespace

QCoro::Task<ReplayOutcome> replayPosition(Change change, SyncApi *api, DrainBoards *boards)
{
    // Only the first change for a project fetches; the version is read right after, so the
    // scheduler can later tell whether anyone else wrote the cached board.
    if (!boards->cards.contains(change.projectId)) {
        QCoro::Task<CardList> fetching = api->fetchCards(change.projectId);
        CardList fetched = co_await fetching;
        ++boards->fetches;
        boards->versions.insert(change.projectId, api->boardVersion(change.projectId));
        boards->cards.insert(change.projectId, fetched);
    }
    const CardList &cards = boards->cards[change.projectId];
    // Recorded once, from the copy as fetched, before any place in this drain changes it.
    if (!boards->orderBefore.contains(change.projectId)) {
        QStringList order;
        for (const Card &card : cards)
            order << card.itemId;
        boards->orderBefore.insert(change.projectId, order);
    }
    const qsizetype at = indexOf(cards, change.itemId);
    if (at < 0)
        co_return conflictWith(missingCardMessage());
    const QString before = at > 0 ? cards.at(at - 1).itemId : QString();
    // Already in place. An empty afterId means first, and a card at index 0 also yields an empty
    // predecessor, so that case matches too.
    if (before == change.afterId)
        co_return ReplayOutcome{};
    if (!change.afterId.isEmpty() && indexOf(cards, change.afterId) < 0)
        co_return conflictWith(positionAnchorGoneMessage());
    // Without a recorded baseAfterId there is nothing to compare, and the place is sent as is.
    if (!change.force.value_or(false) && change.baseAfterId &&
        itemBefore(cards, boards->orderBefore.value(change.projectId), change.itemId,
                   boards->placed.contains(change.itemId)) != *change.baseAfterId)
        co_return conflictWith(positionConflictMessage());
    QCoro::Task<> sending = api->setPosition(change.projectId, change.itemId, change.afterId);
    co_await sending;
    // The list may have been refetched meanwhile: look the card up again.
    CardList &again = boards->cards[change.projectId];
    // If the card has left the copy meanwhile, nothing is moved locally, but it still counts as
    // placed.
    const qsizetype from = indexOf(again, change.itemId);
    if (from >= 0)
        placeAfter(again, from, change.afterId);
    boards->placed.insert(change.itemId);
    co_return ReplayOutcome{};
}

} // namespace quorvel
