// Random short stories of a user editing a board online and offline while someone else edits it
// on GitHub, connections drop (also after GitHub applied an edit and before its answer arrived) and
// the program restarts. After the last replay, every edit of the user is on GitHub or stands in the
// queue as a conflict or failure with its message, nothing was made twice, and no edit replayed
// from the queue overwrote a change made on GitHub unless the user chose "Use mine".
#include "changes_rig.h"

#include <QTimer>
#include <QtTest>
#include <random>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// What GitHub shows of one card.
struct Remote {
    // Option holds the status option id and stays empty when the card has no lane. A draft card
    // fills only the option, title and body, so its state stays empty and its bug flag stays
    // false.
    QString option;
    QString title;
    QString body;
    QString state;
    bool bug = false;
};

// These indexes are the keys of m_fromGitHub, m_intent, m_intentStep and m_remoteStep. FieldCount
// bounds the loops over fields and the pick in remoteEdit, so the order must match kFieldNames.
enum Field { Status, Title, Body, State, Bug, FieldCount };
// Indexed by Field for the log and violation text, so it must list the names in the enum's order.
const char *const kFieldNames[] = {"status", "title", "body", "state", "bug"};

// Turns one field into a comparable string, so intents, snapshots and checks can treat every field
// as text. For example, a card carrying the label gives "yes" for Bug, which matches an intent of
// "yes".
QString valueOf(const Remote &r, int field)
{
    switch (field) {
    case Status:
        return r.option;
    case Title:
        return r.title;
    case Body:
        return r.body;
    case State:
        return r.state;
    default:
        // Reached for Bug and for any index outside the enum.
        return r.bug ? QStringLiteral("yes") : QStringLiteral("no");
    }
}

// One seeded story: random steps against a fresh rig, a check on every request GitHub receives,
// and final rules in finish(). Expectations are kept per card and field, so each can be dropped
// when the user sees a failure or discards the edit.
class Story {
public:
    // The same seed yields the same sequence from m_rng, so a failing story can be replayed
    // exactly; m_seed is kept only for messages.
    Story(quint32 seed) : m_rng(seed), m_seed(seed) {}

    // Runs the story; an empty text when every rule held, else what went wrong.
    QString run()
    {
        // A new rig for each run, so no state from an earlier story carries over.
        m_rig = std::make_unique<BoardRig>();
        // The check is hooked up and the starting values recorded before any step. Every request
        // is then judged against a known earlier view of GitHub.
        connect();
        snapshot();
        // Inclusive bounds: from 4 to 12 steps.
        std::uniform_int_distribution<int> length(4, 12);
        const int steps = length(m_rng);
        // m_step doubles as the number shown in the log, and the loop ends at the first violation.
        for (m_step = 1; m_step <= steps && m_violation.isEmpty(); ++m_step) {
            step();
            // Waiting here lets every call and drain of this step end before the next one, so each
            // step starts from a quiet state.
            if (!settle())
                return fail(QStringLiteral("did not settle"));
        }
        // The final replay and its rules run only when no step broke a rule.
        if (m_violation.isEmpty())
            finish();
        // The lambda captures this, so checks stop here rather than firing during teardown.
        QObject::disconnect(m_connection);
        if (!m_violation.isEmpty())
            return fail(m_violation);
        return {};
    }

private:
    // Uniform in [0, n-1]; pick(3) gives 0, 1 or 2. n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    // True for 'percent' of the 100 values; chance(30) holds when pick(100) lands in 0..29.
    bool chance(int percent) { return pick(100) < percent; }
    // Seed and step come first so the story can be found again, then the whole log. Failures found
    // in finish() show step 0.
    QString fail(const QString &why) const
    {
        return QStringLiteral("seed %1, step %2: %3\n%4")
            .arg(m_seed)
            .arg(m_step)
            .arg(why, m_log.join(QLatin1Char('\n')));
    }
    // Lines read like "3. offline", numbered by the current step.
    void log(const QString &line) { m_log << QStringLiteral("%1. %2").arg(m_step).arg(line); }

    // Reads the fake's data directly, so looking sends no request and triggers no check. An item
    // whose content is neither a draft nor a known issue keeps only its option.
    QHash<QString, Remote> remoteState()
    {
        QHash<QString, Remote> out;
        auto &d = m_rig->fake.data();
        for (const auto &item : d.project(m_rig->projectId)->items) {
            Remote r;
            r.option = item.values.value(m_rig->statusFieldId).toString();
            if (item.draft) {
                r.title = item.draft->title;
                r.body = item.draft->body;
            } else if (const fakegithub::Issue *issue = d.issueByNodeId(item.contentId)) {
                r.title = issue->title;
                r.body = issue->body;
                r.state = issue->state;
                r.bug = issue->labelIds.contains(m_rig->labelId);
            }
            out.insert(item.id, r);
        }
        return out;
    }
    // What GitHub shows now; a value that changed since the last look was written by the program.
    void snapshot()
    {
        // A field whose value moved since m_shadow was written by the program, so it loses its
        // mark in m_fromGitHub. Cards not yet in m_shadow compare against an empty Remote.
        const QHash<QString, Remote> now = remoteState();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            for (int f = 0; f < FieldCount; ++f) {
                if (valueOf(*it, f) != valueOf(m_shadow.value(it.key()), f))
                    m_fromGitHub[it.key()].remove(f);
            }
        }
        // From here on m_shadow is the "before" for the next request check.
        m_shadow = now;
    }

    // Every edit replay sends must start from what the Change saw on GitHub, unless forced.
    void connect()
    {
        // Every request the fake receives runs the check. m_shadow still holds GitHub as of the
        // previous look, which is what the check treats as "before".
        m_connection = QObject::connect(&m_rig->fake, &fakegithub::FakeGitHub::requestReceived, &m_rig->fake,
                                        [this](const QString &route) { checkReplayedWrite(route); });
    }
    void checkReplayedWrite(const QString &route)
    {
        // Only a Change the queue is replaying is judged; with no busy id, or no queue during a
        // restart, the request is only snapshotted.
        const auto busy = m_rig->queue ? m_rig->queue->getBusyId() : std::nullopt;
        const auto change = busy ? m_rig->queue->find(*busy) : std::nullopt;
        // A forced Change ("Use mine") may overwrite GitHub, so it is exempt.
        if (change && !change->force.value_or(false)) {
            const Remote before = m_shadow.value(change->itemId);
            // The variables of the request just received, taken as the latest entry for its route.
            const QJsonObject vars = m_rig->fake.requests(route).last().variables;
            const auto madeOnGitHub = [&](int field) {
                return m_fromGitHub.value(change->itemId).contains(field);
            };
            // A move breaks the rule when someone else set the lane, that lane differs from the
            // Change's base, and it differs from the target. With base A, GitHub set to B and
            // target C it fails; with GitHub set to C nothing is lost.
            if (route == QLatin1String("UpdateItemStatus") && change->kind == ChangeKind::Move &&
                madeOnGitHub(Status) && before.option != change->baseOptionId.value_or(QString()) &&
                before.option != change->toOptionId)
                m_violation = QStringLiteral("a replayed move overwrote the lane set on GitHub\n%1")
                                  .arg(serializeQueue({*change}));
            if (route == QLatin1String("UpdateIssue") && change->kind == ChangeKind::Edit) {
                const auto check = [&](const char *name, const std::optional<QString> &base,
                                       const QString &now) {
                    // "title" and "body" map to their fields; any other name falls to State.
                    const int field = name == QByteArrayView("title")  ? Title
                                      : name == QByteArrayView("body") ? Body
                                                                       : State;
                    // Only fields the request carries and the Change has a base for are judged,
                    // compared after normalizeText. With base "T1", GitHub's value "Remote 3" and
                    // "T4.0" sent, the rule is broken; sending "Remote 3" again is not.
                    if (vars.contains(QLatin1String(name)) && madeOnGitHub(field) && base &&
                        normalizeText(base) != normalizeText(now) &&
                        normalizeText(now) != normalizeText(vars.value(QLatin1String(name)).toString()))
                        m_violation = QStringLiteral("a replayed edit overwrote the %1 set on GitHub (it was "
                                                     "\"%2\", the Change saw \"%3\")\n%4")
                                          .arg(QLatin1String(name), now, base.value_or(QString()),
                                               serializeQueue({*change}));
                };
                check("title", change->base.title, before.title);
                check("body", change->base.body, before.body);
                check("state", change->base.state, before.state);
            }
        }
        // Runs after the check, so values this request wrote count as the program's and the next
        // request sees them as "before".
        snapshot();
    }

    // The story waits while a counted call is open, the scheduler runs or the cache has a mutation
    // in flight. A false result makes run() report "did not settle".
    bool settle()
    {
        return spinUntil([this] {
            return m_pendingCalls == 0 && !m_rig->scheduler->isRunning() &&
                   m_rig->cache->runningMutations() == 0;
        });
    }

    // Starts a mutation and counts it until it ends; failures are the user's to see, not ours.
    // `refused` runs when the mutation fails: the user saw the error, so the edit is no longer expected.
    template <typename Input>
    void call(QCoro::Task<MutationResult> (BoardMutations::*method)(Input), Input input,
              std::function<void()> refused)
    {
        // Counted before the task starts, so settle() cannot see zero while the mutation is still
        // open.
        ++m_pendingCalls;
        // runCall is started and not awaited; it decrements the counter through the pointer when
        // the mutation ends.
        runCall((m_rig->mutations.get()->*method)(input), &m_pendingCalls, std::move(refused));
    }
    // Any exception from the mutation counts as a failure the user saw. refused runs after the try
    // block, then the counter drops.
    static QCoro::Task<> runCall(QCoro::Task<MutationResult> task, int *pending,
                                 std::function<void()> refused)
    {
        bool failed = false;
        try {
            const MutationResult r = co_await task;
            Q_UNUSED(r);
        } catch (...) {
            failed = true;
        }
        if (failed)
            refused();
        // Last, so settle() also waits for refused to update the expectations.
        --*pending;
    }
    // The step is captured when the call starts. A failure removes the intent only if no later
    // step replaced it: with a title intended at step 3 and again at step 5, a late failure of the
    // step-3 call leaves "T5.x" expected.
    std::function<void()> dropIntent(const QString &itemId, int field)
    {
        const int step = m_step;
        return [this, itemId, field, step] {
            if (m_intentStep.value(itemId).value(field) == step)
                m_intent[itemId].remove(field);
        };
    }

    // The user wants `value`. When it is what the board showed as GitHub's, the edit undoes the
    // user's own earlier ones (they cancel out in the queue) and GitHub's value stands, whatever it
    // has become meanwhile.
    void intend(const QString &itemId, int field, const QString &value)
    {
        // What the cache shows as GitHub's value for the card, without queued changes.
        const Card known = m_rig->cachedCard(itemId);
        const Remote seen{known.statusOptionId.value_or(QString()), known.title, known.body,
                          known.state.value_or(QString()),
                          std::any_of(known.labels.cbegin(), known.labels.cend(),
                                      [this](const Label &l) { return l.id == m_rig->labelId; })};
        // Equal after normalizeText means the edit cancels the user's earlier ones. GitHub's value
        // then stands, so nothing is expected for the field.
        if (normalizeText(valueOf(seen, field)) == normalizeText(value)) {
            m_intent[itemId].remove(field);
            return;
        }
        // The step is kept so finish() can tell whether GitHub changed the field after the user
        // did.
        m_intent[itemId][field] = value;
        m_intentStep[itemId][field] = m_step;
    }

    void step()
    {
        // The shares of 100 are: 50 user edit, 12 GitHub edit, 8 offline, 8 online, 4 GitHub
        // stopped, 7 fault, 4 restart, 3 refetch and 4 resolve.
        const int roll = pick(100);
        if (roll < 50)
            userEdit();
        else if (roll < 62)
            remoteEdit();
        else if (roll < 70) {
            log(QStringLiteral("offline"));
            m_rig->monitor->recordUnreachable();
        } else if (roll < 78) {
            log(QStringLiteral("online"));
            // Brings back a fake stopped by "GitHub unreachable" before reporting contact.
            if (!m_rig->fake.isRunning())
                m_rig->fake.restart();
            m_rig->monitor->recordContact();
        } else if (roll < 82) {
            log(QStringLiteral("GitHub unreachable"));
            m_rig->fake.stop();
        } else if (roll < 89) {
            armFault();
        } else if (roll < 93) {
            restart();
        } else if (roll < 96) {
            log(QStringLiteral("refresh the board"));
            m_rig->board->refetch();
        } else {
            resolve();
        }
    }

    void userEdit()
    {
        auto &rig = *m_rig;
        // The index selects matching entries in itemIds, issueNodeIds and issue(card).
        const int card = pick(int(rig.itemIds.size()));
        const QString itemId = rig.itemIds[card];
        // The card as the board shows it with queued changes applied, so toggles flip what the
        // user sees. An empty Card is used when the item is not found.
        const Card shown = [&] {
            for (const Card &c : applyPendingChanges(rig.cached(), rig.queue->getOps(), rig.projectId)) {
                if (c.itemId == itemId)
                    return c;
            }
            return Card{};
        }();
        // 0 moves, 1 to 4 edit title, body, state or label, 5 comments, and 6 creates a draft.
        switch (pick(7)) {
        case 0: {
            const int option = pick(3);
            log(QStringLiteral("move %1 to %2").arg(card).arg(option));
            intend(itemId, Status, rig.optionIds[option]);
            call(&BoardMutations::moveCard,
                 MoveCardInput{itemId, rig.optionIds[option], rig.optionNames[option]},
                 dropIntent(itemId, Status));
            break;
        }
        case 1: {
            // Titles such as "T4.2": the step and a pick among 3 let two edits in one story
            // collide only within a step.
            const QString title = QStringLiteral("T%1.%2").arg(m_step).arg(pick(3));
            log(QStringLiteral("title of %1: %2").arg(card).arg(title));
            intend(itemId, Title, title);
            call(&BoardMutations::editIssue,
                 EditIssueInput{rig.issueNodeIds[card], itemId, EditFields{title, {}, {}}},
                 dropIntent(itemId, Title));
            break;
        }
        case 2: {
            // The second form ends in "\r\n", so every comparison of bodies here goes through
            // normalizeText.
            const QString body =
                chance(30) ? QStringLiteral("Body %1").arg(card + 1) : QStringLiteral("B%1\r\n").arg(m_step);
            log(QStringLiteral("body of %1").arg(card));
            intend(itemId, Body, body);
            call(&BoardMutations::editIssue,
                 EditIssueInput{rig.issueNodeIds[card], itemId, EditFields{{}, body, {}}},
                 dropIntent(itemId, Body));
            break;
        }
        case 3: {
            // Flips what the user sees: OPEN becomes CLOSED, anything else becomes OPEN.
            const QString state =
                shown.state == QLatin1String("OPEN") ? QStringLiteral("CLOSED") : QStringLiteral("OPEN");
            log(QStringLiteral("%1 %2").arg(state).arg(card));
            intend(itemId, State, state);
            call(&BoardMutations::editIssue,
                 EditIssueInput{rig.issueNodeIds[card], itemId, EditFields{{}, {}, state}},
                 dropIntent(itemId, State));
            break;
        }
        case 4: {
            const bool has = std::any_of(shown.labels.cbegin(), shown.labels.cend(),
                                         [&](const Label &l) { return l.id == rig.labelId; });
            log(QStringLiteral("%1 label on %2")
                    .arg(has ? QStringLiteral("remove") : QStringLiteral("add"))
                    .arg(card));
            // "yes" and "no" match what valueOf gives for Bug.
            intend(itemId, Bug, has ? QStringLiteral("no") : QStringLiteral("yes"));
            call(&BoardMutations::changeLabel,
                 ChangeLabelInput{itemId, rig.issueNodeIds[card],
                                  has ? LabelAction::Remove : LabelAction::Add,
                                  Label{rig.labelId, QStringLiteral("bug"), QStringLiteral("d73a4a")}},
                 dropIntent(itemId, Bug));
            break;
        }
        case 5: {
            // Seed and step make the body unique, so it serves as the key in both comment maps and
            // on GitHub.
            const QString body = QStringLiteral("comment %1/%2").arg(m_seed).arg(m_step);
            log(QStringLiteral("comment on %1").arg(card));
            // m_comments loses the body if the call fails; m_allComments keeps it so duplicates
            // are still counted.
            m_comments.insert(body, card);
            m_allComments.insert(body, card);
            call(&BoardMutations::addComment,
                 AddCommentInput{itemId, QStringLiteral("octo/repo"), rig.issue(card)->number, body},
                 [this, body] { m_comments.remove(body); });
            break;
        }
        default: {
            // Unique per story and step, so the title identifies the draft on GitHub and in the
            // queue.
            const QString title = QStringLiteral("draft %1/%2").arg(m_seed).arg(m_step);
            const int option = pick(3);
            log(QStringLiteral("new card in %1").arg(option));
            m_drafts.insert(title, rig.optionIds[option]);
            call(&BoardMutations::createCard,
                 CreateCardInput{title, std::nullopt, rig.optionIds[option], rig.optionNames[option],
                                 rig.statusFieldId},
                 [this, title] { m_drafts.remove(title); });
            break;
        }
        }
    }

    void remoteEdit()
    {
        auto &rig = *m_rig;
        // Someone else's edit: it writes the fake's data directly and sends no request.
        const int card = pick(int(rig.itemIds.size()));
        const QString itemId = rig.itemIds[card];
        fakegithub::Issue *issue = rig.issue(card);
        const int field = pick(FieldCount);
        log(QStringLiteral("on GitHub: %1 of %2").arg(QLatin1String(kFieldNames[field])).arg(card));
        switch (field) {
        case Status:
            // One time in five the card loses its lane.
            rig.setRemoteOption(itemId, chance(20) ? QString() : rig.optionIds[pick(3)]);
            break;
        case Title:
            issue->title = QStringLiteral("Remote %1").arg(m_step);
            break;
        case Body:
            issue->body = QStringLiteral("Remote body %1").arg(m_step);
            break;
        case State:
            issue->state =
                issue->state == QLatin1String("OPEN") ? QStringLiteral("CLOSED") : QStringLiteral("OPEN");
            break;
        default:
            if (issue->labelIds.contains(rig.labelId))
                issue->labelIds.removeAll(rig.labelId);
            else
                issue->labelIds.append(rig.labelId);
        }
        // Recorded so finish() skips an intent GitHub overrode later.
        m_remoteStep[itemId][field] = m_step;
        // Snapshot first, then mark: snapshot() would clear the mark of a field whose value just
        // moved, and it also makes this value the "before" of the next request.
        snapshot();
        m_fromGitHub[itemId].insert(field);
    }

    void armFault()
    {
        // One route for each kind of Change plus the item fetch; the list is built once.
        static const QStringList routes{QStringLiteral("UpdateItemStatus"),
                                        QStringLiteral("UpdateIssue"),
                                        QStringLiteral("AddLabels"),
                                        QStringLiteral("RemoveLabels"),
                                        QStringLiteral("AddDraftIssue"),
                                        QStringLiteral("POST /repos/:owner/:repo/issues/:number/comments"),
                                        QStringLiteral("GetProjectItems")};
        const QString route = routes[pick(int(routes.size()))];
        fakegithub::Fault fault;
        // Only the next matching request is hit.
        fault.times = 1;
        if (chance(75)) {
            fault.body_ = fakegithub::Fault::Body::Drop; // applied on GitHub, the answer is lost
            log(QStringLiteral("next %1 loses its answer").arg(route));
        } else {
            // Here GitHub refuses the request with a 500 and a message body.
            fault.status = 500;
            fault.body = R"({"message":"Server Error"})";
            log(QStringLiteral("next %1 fails with 500").arg(route));
        }
        m_rig->fake.setFault(route, fault);
    }

    void restart()
    {
        auto &rig = *m_rig;
        log(QStringLiteral("restart"));
        // A drain may still be busy: what counts is a list whose writes have all landed.
        ChangeList before;
        // Flushing until the list stops moving yields a list whose writes have all landed; it is
        // compared with what loads back.
        do {
            before = rig.queue->getOps();
            await(rig.queue->flush());
        } while (rig.queue->getOps() != before);
        // The program ends here; what it had already sent still reaches GitHub before it starts again.
        rig.mutations.reset();
        rig.scheduler.reset();
        rig.queue.reset();
        // Pending store writes finish before the stores are replaced.
        rig.stores->waitForWrites();
        // Waits up to 5000 for open exchanges, so requests already sent reach GitHub.
        spinUntil([&rig] { return rig.http->openExchanges() == 0; }, 5000);
        // Writes that landed during shutdown count as the program's, not as GitHub edits.
        snapshot();
        rig.stores = std::make_unique<KeyValueStoreFacility>(rig.dir.path());
        // The lambda reads rig.token at each call rather than copying it.
        rig.queue = std::make_unique<ChangeQueue>(rig.stores->open(QStringLiteral("offline-queue.json")),
                                                  [&rig] { return rig.token; });
        rig.scheduler = std::make_unique<SyncScheduler>(rig.queue.get(), rig.monitor.get());
        rig.mutations = std::make_unique<BoardMutations>(
            rig.cache.get(), rig.transport.get(), rig.monitor.get(), rig.queue.get(), rig.scheduler.get());
        rig.mutations->setContext(MutationContext{rig.token, rig.projectId, rig.statusFieldId});
        // The queue file is keyed by the token, so the same token reads back the same list.
        await(rig.queue->load(queueKeyForToken(rig.token)));
        if (rig.queue->getOps() != before)
            m_violation =
                QStringLiteral("the queue read back from disk differs from the one written:\n%1\n%2")
                    .arg(serializeQueue(before), serializeQueue(rig.queue->getOps()));
        // Bound last, after the list read back has been checked.
        rig.scheduler->bind(rig.cache.get(), rig.api());
    }

    // The user answers one Change that stopped: "Use mine", "Keep GitHub's", "Retry" or "Discard".
    void resolve()
    {
        auto &rig = *m_rig;
        // Changes that stopped, whether in conflict or failed.
        ChangeList problems;
        for (const Change &c : rig.queue->getOps()) {
            if (!c.isPending())
                problems << c;
        }
        if (problems.isEmpty())
            return;
        const Change c = problems[pick(int(problems.size()))];
        // Half the time the Change is retried. A conflict is retried with force (true), which is
        // "Use mine"; other stops retry plainly.
        if (chance(50)) {
            log(QStringLiteral("%1 on \"%2\"")
                    .arg(c.state == ChangeState::Conflict ? QStringLiteral("use mine")
                                                          : QStringLiteral("retry"),
                         describeChange(c)));
            rig.queue->retry(c.id, c.state == ChangeState::Conflict);
            rig.scheduler->requestSync();
            return;
        }
        log(QStringLiteral("discard \"%1\"").arg(describeChange(c)));
        // Removed first, so the check below sees only Changes that remain.
        rig.queue->remove(c.id);
        // What it carried is no longer wanted, unless a later Change of the card carries it too.
        const auto later = [&](ChangeKind kind) {
            for (const Change &o : rig.queue->getOps()) {
                if (o.itemId == c.itemId && o.kind == kind)
                    return true;
            }
            return false;
        };
        // Each intent is dropped only when no remaining Change of the same kind for the card still
        // carries it.
        if (c.kind == ChangeKind::Move && !later(c.kind))
            m_intent[c.itemId].remove(Status);
        if (c.kind == ChangeKind::Label && !later(c.kind))
            m_intent[c.itemId].remove(Bug);
        // Only the fields this edit carried lose their intent.
        if (c.kind == ChangeKind::Edit && !later(c.kind)) {
            if (c.changes.title)
                m_intent[c.itemId].remove(Title);
            if (c.changes.body)
                m_intent[c.itemId].remove(Body);
            if (c.changes.state)
                m_intent[c.itemId].remove(State);
        }
        // Bodies and titles are unique, so no later Change can carry them.
        if (c.kind == ChangeKind::Comment)
            m_comments.remove(c.body);
        if (c.kind == ChangeKind::Create)
            m_drafts.remove(c.title);
    }

    // GitHub is back for good: the last replay, then the rules.
    void finish()
    {
        auto &rig = *m_rig;
        // Step 0 marks the final phase in the log and in fail().
        m_step = 0;
        // No faults, a running fake and reported contact: this replay runs without injected
        // trouble.
        rig.fake.clearFaults();
        if (!rig.fake.isRunning())
            rig.fake.restart();
        rig.monitor->recordContact();
        rig.scheduler->requestSync();
        if (!settle()) {
            m_violation = QStringLiteral("the last replay did not settle");
            return;
        }
        // The request checks may have broken a rule during this replay.
        if (!m_violation.isEmpty())
            return;
        const ChangeList ops = rig.queue->getOps();
        // Cards with a stopped Change; pending Changes behind it may go on waiting.
        QSet<QString> problemCards;
        for (const Change &c : ops) {
            if (!c.isPending())
                problemCards.insert(c.itemId);
        }
        for (const Change &c : ops) {
            // A pending Change on a card with no stopped Change should have been sent.
            if (c.isPending() && !problemCards.contains(c.itemId)) {
                m_violation = QStringLiteral("\"%1\" is still waiting with nothing holding it back")
                                  .arg(describeChange(c));
                return;
            }
            if (!c.isPending()) {
                problemCards.insert(c.itemId);
                // A stopped Change must tell the user why.
                if (c.message.value_or(QString()).isEmpty()) {
                    m_violation = QStringLiteral("\"%1\" stopped without a message").arg(describeChange(c));
                    return;
                }
            }
        }
        const QHash<QString, Remote> remote = remoteState();
        // Intents are checked only for cards with no stopped Change.
        for (auto it = m_intent.cbegin(); it != m_intent.cend(); ++it) {
            if (problemCards.contains(it.key()))
                continue;
            for (auto f = it->cbegin(); f != it->cend(); ++f) {
                // A missing GitHub edit reads as -1, so the intent is always compared. A user
                // title at step 2 and a GitHub title at step 5 skip the check, because GitHub's
                // value stands.
                if (m_remoteStep.value(it.key()).value(f.key(), -1) >
                    m_intentStep.value(it.key()).value(f.key()))
                    continue; // changed on GitHub after the user's last edit of it
                const QString now = valueOf(remote.value(it.key()), f.key());
                if (normalizeText(now) != normalizeText(*f)) {
                    m_violation = QStringLiteral("the %1 of %2 is \"%3\" on GitHub, the user made it \"%4\"")
                                      .arg(QLatin1String(kFieldNames[f.key()]), it.key(), now, *f);
                    return;
                }
            }
        }
        // Each comment the user wrote, including refused and discarded ones, is checked for
        // duplicates.
        for (auto it = m_allComments.cbegin(); it != m_allComments.cend(); ++it) {
            const auto &comments = rig.issue(*it)->comments;
            const auto n = std::count_if(comments.cbegin(), comments.cend(),
                                         [&](const auto &c) { return c.body == it.key(); });
            const bool queued =
                std::any_of(ops.cbegin(), ops.cend(), [&](const Change &c) { return c.body == it.key(); });
            // More than one copy always breaks the rule. None breaks it only if the comment is
            // still expected and not in the queue.
            if (n > 1 || (n == 0 && !queued && m_comments.contains(it.key()))) {
                m_violation = QStringLiteral("comment \"%1\" is on GitHub %2 times").arg(it.key()).arg(n);
                return;
            }
        }
        int draftsMade = 0;
        // Every draft item on GitHub is checked for copies and for its lane.
        for (const auto &item : rig.fake.data().project(rig.projectId)->items) {
            if (!item.draft)
                continue;
            ++draftsMade;
            const bool queued = std::any_of(ops.cbegin(), ops.cend(),
                                            [&](const Change &c) { return c.title == item.draft->title; });
            // Copies of this title. If more than one, the request trail is added, each
            // AddDraftIssue followed by its title.
            const int copies =
                int(std::count_if(rig.fake.data().project(rig.projectId)->items.cbegin(),
                                  rig.fake.data().project(rig.projectId)->items.cend(), [&](const auto &i) {
                                      return i.draft && i.draft->title == item.draft->title;
                                  }));
            if (copies > 1) {
                QStringList routes;
                for (const auto &r : rig.fake.requests())
                    routes << r.route + (r.route == QLatin1String("AddDraftIssue")
                                             ? r.variables.value(QLatin1String("title")).toString()
                                             : QString());
                m_violation = QStringLiteral("draft \"%1\" was made %2 times\n%3")
                                  .arg(item.draft->title)
                                  .arg(copies)
                                  .arg(routes.join(QLatin1Char(' ')));
                return;
            }
            // An expected draft no longer in the queue must sit in the lane it was made for.
            if (m_drafts.contains(item.draft->title) && !queued &&
                item.values.value(rig.statusFieldId).toString() != m_drafts.value(item.draft->title)) {
                m_violation = QStringLiteral("draft \"%1\" is not in its lane").arg(item.draft->title);
                return;
            }
        }
        // Each expected draft must be on GitHub or still waiting in the queue.
        for (auto it = m_drafts.cbegin(); it != m_drafts.cend(); ++it) {
            const auto &items = rig.fake.data().project(rig.projectId)->items;
            const bool made = std::any_of(items.cbegin(), items.cend(), [&](const auto &i) {
                return i.draft && i.draft->title == it.key();
            });
            const bool queued =
                std::any_of(ops.cbegin(), ops.cend(), [&](const Change &c) { return c.title == it.key(); });
            if (!made && !queued) {
                m_violation = QStringLiteral("draft \"%1\" was lost").arg(it.key());
                return;
            }
        }
        Q_UNUSED(draftsMade);
    }

    std::mt19937 m_rng;
    quint32 m_seed;
    int m_step = 0;
    int m_pendingCalls = 0;
    std::unique_ptr<BoardRig> m_rig;
    QMetaObject::Connection m_connection;
    // GitHub as of the last look; the "before" of the request checks.
    QHash<QString, Remote> m_shadow;
    QHash<QString, QSet<int>> m_fromGitHub; // fields whose value on GitHub someone else set
    // Card, then field, then the value the user expects GitHub to end with.
    QHash<QString, QHash<int, QString>> m_intent;
    // The step of each intent, compared with m_remoteStep and with the step captured by
    // dropIntent.
    QHash<QString, QHash<int, int>> m_intentStep;
    // The step of the last GitHub edit of each card and field.
    QHash<QString, QHash<int, int>> m_remoteStep;
    QHash<QString, int> m_comments;    // body -> card, still expected on GitHub
    QHash<QString, int> m_allComments; // every comment the user wrote
    QHash<QString, QString> m_drafts;  // title -> lane
    // The first broken rule; empty while all hold.
    QString m_violation;
    QStringList m_log;
};

} // namespace

// Runs many seeded stories and stops at the first failure with a seed to replay it.
class TestChangeModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomStories()
    {
        // QUORVEL_MODEL_SEED replays one failing story; QUORVEL_MODEL_STORIES runs more of them.
        const QByteArray only = qgetenv("QUORVEL_MODEL_SEED");
        // 300 stories unless QUORVEL_MODEL_STORIES is set.
        const int stories = qEnvironmentVariableIsSet("QUORVEL_MODEL_STORIES")
                                ? qEnvironmentVariableIntValue("QUORVEL_MODEL_STORIES")
                                : 300;
        // Without a given seed, the clock in milliseconds modulo 1000000, times 1000, is the
        // start: 123456 gives 123456000, and the result stays within quint32.
        const quint32 first =
            only.isEmpty() ? quint32(QDateTime::currentMSecsSinceEpoch() % 1000000) * 1000 : only.toUInt();
        // A given seed alone runs one story; with QUORVEL_MODEL_STORIES that many run from it.
        const int count = qEnvironmentVariableIsSet("QUORVEL_MODEL_STORIES") || only.isEmpty() ? stories : 1;
        qInfo("stories from seed %u, %d of them", first, count);
        for (int i = 0; i < count; ++i) {
            // Story i uses seed first + i, which the failure message names.
            Story story(first + quint32(i));
            const QString failure = story.run();
            QVERIFY2(
                failure.isEmpty(),
                qPrintable(failure +
                           QStringLiteral("\nreplay with QUORVEL_MODEL_SEED=%1").arg(first + quint32(i))));
        }
    }
};

// Needs no GUI: a core application and its event loop are enough for the spins and timers.
QTEST_GUILESS_MAIN(TestChangeModel)
#include "test_change_model.moc"
