/*
 * Turns a Change, fresh or from the queue, into SyncApi requests. sendChange covers moves, edits,
 * labels and positions, and throws GitHubApiError for any other kind. Comments and creates go
 * through sendComment and sendCreate, which return what GitHub made. sendCreate makes two
 * requests, the draft and then its Status, and can pick up again after the first.
 */
#include "changes/change_sender.h"

#include "changes/sync_api.h"
#include "github/errors.h"

namespace quorvel {

// Each request is a named task awaited on its own line: a temporary argument inside a co_await
// expression is destroyed twice by the compiler this program is built with.
QCoro::Task<> sendChange(SyncApi *api, Change change)
{
    switch (change.kind) {
    case ChangeKind::Move: {
        QCoro::Task<> sending =
            api->setStatus(change.projectId, change.itemId, change.fieldId, change.toOptionId);
        co_await sending;
        co_return;
    }
    case ChangeKind::Edit: {
        // A draft takes only the title and body; the state field is sent empty.
        if (change.target == EditTarget::Draft) {
            const EditFields fields{change.changes.title, change.changes.body, {}};
            QCoro::Task<> sending = api->updateDraft(change.nodeId, fields);
            co_await sending;
        } else {
            QCoro::Task<> sending = api->updateIssue(change.nodeId, change.changes);
            co_await sending;
        }
        co_return;
    }
    case ChangeKind::Label: {
        QCoro::Task<> sending = change.action == LabelAction::Add
                                    ? api->addLabel(change.labelableId, change.label.id)
                                    : api->removeLabel(change.labelableId, change.label.id);
        co_await sending;
        co_return;
    }
    case ChangeKind::Position: {
        QCoro::Task<> sending = api->setPosition(change.projectId, change.itemId, change.afterId);
        co_await sending;
        co_return;
    }
    case ChangeKind::Comment:
    case ChangeKind::DeleteComment:
    case ChangeKind::Create:
    case ChangeKind::Unknown:
        break;
    }
    // Comments and drafts answer with what GitHub made: sendComment and sendCreate.
    throw GitHubApiError(0, QStringLiteral("Unknown change"));
}

QCoro::Task<QJsonObject> sendComment(SyncApi *api, Change change)
{
    QCoro::Task<QJsonObject> posting = api->addComment(change.repoFullName, change.issueNumber, change.body);
    const QJsonObject comment = co_await posting;
    co_return comment;
}

QCoro::Task<CreatedDraft> sendCreate(SyncApi *api, Change change, std::optional<CreatedDraft> made,
                                     std::function<void(const CreatedDraft &)> onMade)
{
    // When `made` comes from an earlier try, no draft is made again; only the Status is set.
    if (!made) {
        QCoro::Task<CreatedDraft> making = api->addDraft(change.projectId, change.title, change.body);
        const CreatedDraft draft = co_await making;
        made = draft;
        // onMade runs before setStatus, so if setting the Status throws, the caller already holds
        // the draft for its next try.
        if (onMade)
            onMade(draft);
    }
    // The Status is set on the item id GitHub gave the draft.
    QCoro::Task<> placing =
        api->setStatus(change.projectId, made->itemId, change.statusFieldId, change.statusOptionId);
    co_await placing;
    co_return *made;
}

} // namespace quorvel
