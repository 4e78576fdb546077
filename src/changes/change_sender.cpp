#include "changes/change_sender.h"

#include "changes/sync_api.h"
#include "github/errors.h"

namespace quorvel {

QCoro::Task<> sendChange(SyncApi *api, Change change)
{
    switch (change.kind) {
    case ChangeKind::Move:
        co_await api->setStatus(change.projectId, change.itemId, change.fieldId, change.toOptionId);
        co_return;
    case ChangeKind::Edit:
        if (change.target == EditTarget::Draft)
            co_await api->updateDraft(change.nodeId,
                                      EditFields{change.changes.title, change.changes.body, {}});
        else
            co_await api->updateIssue(change.nodeId, change.changes);
        co_return;
    case ChangeKind::Label:
        if (change.action == LabelAction::Add)
            co_await api->addLabel(change.labelableId, change.label.id);
        else
            co_await api->removeLabel(change.labelableId, change.label.id);
        co_return;
    case ChangeKind::Position:
        co_await api->setPosition(change.projectId, change.itemId, change.afterId);
        co_return;
    case ChangeKind::Comment:
    case ChangeKind::Create:
    case ChangeKind::Unknown:
        break;
    }
    // Comments and drafts answer with what GitHub made, and are sent by their own callers.
    throw GitHubApiError(0, QStringLiteral("Unknown change"));
}

} // namespace quorvel
