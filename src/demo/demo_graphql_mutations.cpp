/*
 * Carries out the demo board's GraphQL mutations directly on the in-memory DemoDatabase.
 * runDemoMutation maps each operation name to one handler. The handler reads its variables and
 * looks up the records it needs, refusing with a status and message when something is missing or
 * invalid. It then edits the database's vectors in place and returns an answer shaped like the
 * matching GitHub mutation's. Each handler makes its checks before changing anything, and new ids
 * come from the database's shared nextId counter.
 */
#include "demo/demo_answers_p.h"

#include <algorithm>

namespace quorvel::demo_detail {

namespace {

DemoItem &requireItemOnProject(DemoDatabase &db, const QString &projectId, const QString &itemId)
{
    // An item that exists but sits on another project is refused the same way as a missing one.
    DemoItem *item = db.item(itemId);
    if (!item || item->projectId != projectId)
        refuse(404, noItemText());
    return *item;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QJsonObject updateItemStatus(DemoDatabase &db, const QJsonObject &variables, const QString &now)
{
    const DemoProject *project = db.project(idVariable(variables, QLatin1String("projectId")));
    if (!project)
        refuse(404, noProjectText());
    const QString optionId = idVariable(variables, QLatin1String("optionId"));
    // The option is checked before the item, so a wrong option gives 422 even when the item is
    // wrong too. Only the item's time changes; the content keeps its updatedAt.
    if (std::none_of(project->options.begin(), project->options.end(),
                     [&](const DemoOption &o) { return o.id == optionId; }))
        refuse(422, QStringLiteral("The single select option Id does not belong to the field."));
    DemoItem &item = requireItemOnProject(db, project->id, idVariable(variables, QLatin1String("itemId")));
    item.statusOptionId = optionId;
    item.updatedAt = now;
    return {{QStringLiteral("updateProjectV2ItemFieldValue"),
             QJsonObject{{QStringLiteral("projectV2Item"), QJsonObject{{QStringLiteral("id"), item.id}}}}}};
}

// UpdateIssue (which also takes a pull request), UpdatePullRequest and UpdateDraftIssue.
struct ContentEditKind {
    // The variable holding the content id, and the two keys that wrap the answer object.
    QLatin1String idVariable;
    QLatin1String rootField;
    QLatin1String answerField;
    // The content kinds this edit accepts; any other kind is refused as if the node did not exist.
    bool acceptsIssue;
    bool acceptsPullRequest;
    bool acceptsDraft;
};

QJsonObject updateContent(DemoDatabase &db, const QJsonObject &variables, const QString &now,
                          const ContentEditKind &kind)
{
    DemoContent *content = db.content(idVariable(variables, kind.idVariable));
    // UpdateIssue accepts issues and pull requests, UpdatePullRequest only pull requests,
    // UpdateDraftIssue only drafts.
    const bool accepted =
        content && ((kind.acceptsIssue && content->kind == QLatin1String("Issue")) ||
                    (kind.acceptsPullRequest && content->kind == QLatin1String("PullRequest")) ||
                    (kind.acceptsDraft && isDraft(*content)));
    if (!accepted)
        refuse(404, noNodeText());

    const std::optional<QString> title = textVariable(variables, QLatin1String("title"));
    const std::optional<QString> body = textVariable(variables, QLatin1String("body"));
    std::optional<QString> state = textVariable(variables, QLatin1String("state"));
    // A state other than OPEN or CLOSED is dropped rather than refused, e.g. "MERGED" leaves the
    // state as it is while title and body still apply.
    if (state && *state != QLatin1String("OPEN") && *state != QLatin1String("CLOSED"))
        state.reset();
    // Everything is checked before anything changes, so a refusal leaves the content as it was.
    if (title && isBlank(*title))
        refuse(422, blankTitleText());
    if (state && isDraft(*content))
        refuse(422, QStringLiteral("A draft can't be closed."));

    if (title)
        content->title = *title;
    if (body)
        content->body = *body;
    if (state)
        content->state = *state;
    // Also stamps every item showing this content, on any project.
    touchContent(db, *content, now);

    QJsonObject answer{{QStringLiteral("id"), content->id},
                       {QStringLiteral("title"), content->title},
                       {QStringLiteral("body"), content->body}};
    // Drafts answer without a state key at all.
    if (!isDraft(*content))
        answer.insert(QStringLiteral("state"),
                      content->state ? QJsonValue(*content->state) : QJsonValue::Null);
    return {{kind.rootField, QJsonObject{{kind.answerField, answer}}}};
}

QJsonObject addDraftIssue(DemoDatabase &db, const QJsonObject &variables, const QString &now)
{
    const DemoProject *project = db.project(idVariable(variables, QLatin1String("projectId")));
    if (!project)
        refuse(404, noProjectText());
    const QString title = textVariable(variables, QLatin1String("title")).value_or(QString());
    if (isBlank(title))
        refuse(422, blankTitleText());

    // The checks above run first, so a refused request uses up no id. One number names both the
    // draft and its item, e.g. nextId 5000 gives "DI_demo5000" and "PVTI_demo5000" and leaves
    // 5001.
    const qint64 n = db.nextId++;
    DemoContent draft;
    draft.id = QStringLiteral("DI_demo%1").arg(n);
    draft.kind = QStringLiteral("DraftIssue");
    draft.title = title;
    draft.body = textVariable(variables, QLatin1String("body")).value_or(QString());
    draft.author = db.viewer;
    draft.createdAt = now;
    draft.updatedAt = now;
    // The new item has no status and is appended to items, so it shows as the last card on the
    // board.
    const DemoItem item{QStringLiteral("PVTI_demo%1").arg(n), project->id, draft.id, std::nullopt, now};
    db.contents.push_back(draft);
    db.items.push_back(item);

    return {{QStringLiteral("addProjectV2DraftIssue"),
             QJsonObject{{QStringLiteral("projectItem"),
                          QJsonObject{{QStringLiteral("id"), item.id},
                                      {QStringLiteral("type"), QStringLiteral("DRAFT_ISSUE")},
                                      {QStringLiteral("content"), contentNode(db, draft)}}}}}};
}

QJsonObject convertDraftIssue(DemoDatabase &db, const QJsonObject &variables, const QString &now)
{
    DemoItem *item = db.item(idVariable(variables, QLatin1String("itemId")));
    if (!item)
        refuse(404, noItemText());
    DemoContent *content = db.content(item->contentId);
    if (!content || !isDraft(*content))
        refuse(422, QStringLiteral("Only draft issues can be converted."));
    DemoRepo *repo = db.repoByNodeId(idVariable(variables, QLatin1String("repositoryId")));
    if (!repo)
        refuse(404, QStringLiteral("Could not resolve to a Repository."));

    // E.g. a repository with nextNumber 7 and nextId 5003 gives id "I_demo7_5003" and number 7,
    // then leaves 8 and 5004. The content keeps its title, body, author, labels and createdAt. The
    // item keeps its id and place and only points at the new content id.
    const qint64 n = db.nextId++;
    const int number = repo->nextNumber++;
    content->id = QStringLiteral("I_demo%1_%2").arg(number).arg(n);
    content->kind = QStringLiteral("Issue");
    content->repo = repo->fullName();
    content->number = number;
    content->state = QStringLiteral("OPEN");
    content->updatedAt = now;
    item->contentId = content->id;
    item->updatedAt = now;

    return {{QStringLiteral("convertProjectV2DraftIssueItemToIssue"),
             QJsonObject{{QStringLiteral("item"),
                          QJsonObject{{QStringLiteral("id"), item->id},
                                      {QStringLiteral("type"), QStringLiteral("ISSUE")},
                                      {QStringLiteral("content"), contentNode(db, *content)}}}}}};
}

QJsonObject deleteProjectItem(DemoDatabase &db, const QJsonObject &variables)
{
    // Copied rather than referenced because the erase below removes the very element a reference
    // would point to, while item.id and item.contentId are still needed afterwards.
    const DemoItem item = requireItemOnProject(db, idVariable(variables, QLatin1String("projectId")),
                                               idVariable(variables, QLatin1String("itemId")));
    std::erase_if(db.items, [&](const DemoItem &i) { return i.id == item.id; });
    // A draft lives only on its board, so it goes with its item; issues stay in their repository.
    std::erase_if(db.contents, [&](const DemoContent &c) { return c.id == item.contentId && isDraft(c); });
    return {{QStringLiteral("deleteProjectV2Item"), QJsonObject{{QStringLiteral("deletedItemId"), item.id}}}};
}

QJsonObject deleteIssue(DemoDatabase &db, const QJsonObject &variables)
{
    const DemoContent *content = db.content(idVariable(variables, QLatin1String("issueId")));
    if (!content)
        refuse(404, noNodeText());
    if (content->kind != QLatin1String("Issue"))
        refuse(422, QStringLiteral("Only issues can be deleted."));
    // The id and repository id are taken before erasing, since content points into db.contents and
    // can't be used once that vector changes.
    const QString id = content->id;
    const DemoRepo *repo = content->repo ? db.repoByFullName(*content->repo) : nullptr;
    const QJsonValue repoId = repo ? QJsonValue(repo->nodeId) : QJsonValue(QJsonValue::Null);

    // Deleting an issue also removes its items from every project and all of its comments.
    std::erase_if(db.items, [&](const DemoItem &i) { return i.contentId == id; });
    std::erase_if(db.comments, [&](const DemoComment &c) { return c.contentId == id; });
    std::erase_if(db.contents, [&](const DemoContent &c) { return c.id == id; });
    return {{QStringLiteral("deleteIssue"),
             QJsonObject{{QStringLiteral("repository"), QJsonObject{{QStringLiteral("id"), repoId}}}}}};
}

QJsonObject changeLabels(DemoDatabase &db, const QJsonObject &variables, const QString &now, bool add)
{
    DemoContent *content = db.content(idVariable(variables, QLatin1String("labelableId")));
    if (!content)
        refuse(404, noNodeText());
    QStringList ids;
    for (const QJsonValue &id : variables.value(QLatin1String("labelIds")).toArray())
        ids.append(id.toString());

    // Every id is checked before any is added, so one unknown label refuses the whole request and
    // adds none. A content without a repository, such as a draft, has no labels to match, so
    // adding any label to it is refused.
    if (add) {
        const DemoRepo *repo = content->repo ? db.repoByFullName(*content->repo) : nullptr;
        for (const QString &id : ids) {
            const bool known = repo && std::any_of(repo->labels.begin(), repo->labels.end(),
                                                   [&](const DemoLabel &l) { return l.id == id; });
            if (!known)
                refuse(404, QStringLiteral("Could not resolve to a Label."));
        }
        // Labels already present are not added twice; new ones go at the end in the order given.
        for (const QString &id : ids) {
            if (!content->labelIds.contains(id))
                content->labelIds.append(id);
        }
    } else {
        // Removing never refuses; ids the content doesn't carry are ignored.
        content->labelIds.removeIf([&](const QString &id) { return ids.contains(id); });
    }
    content->updatedAt = now;

    const QJsonObject labelable{
        {QStringLiteral("id"), content->id},
        {QStringLiteral("labels"), QJsonObject{{QStringLiteral("nodes"), labelNodes(db, *content)}}}};
    const QString root =
        add ? QStringLiteral("addLabelsToLabelable") : QStringLiteral("removeLabelsFromLabelable");
    return {{root, QJsonObject{{QStringLiteral("labelable"), labelable}}}};
}

} // namespace

std::optional<QJsonObject> runDemoMutation(DemoDatabase &db, const QString &op, const QJsonObject &variables,
                                           const QString &now)
{
    // Gives none for a name it doesn't handle, and answerDemoGraphql then refuses the request with
    // 400.
    if (op == QLatin1String("UpdateItemStatus"))
        return updateItemStatus(db, variables, now);
    if (op == QLatin1String("UpdateIssue")) {
        return updateContent(db, variables, now,
                             {QLatin1String("issueId"), QLatin1String("updateIssue"), QLatin1String("issue"),
                              true, true, false});
    }
    if (op == QLatin1String("UpdatePullRequest")) {
        return updateContent(db, variables, now,
                             {QLatin1String("pullRequestId"), QLatin1String("updatePullRequest"),
                              QLatin1String("pullRequest"), false, true, false});
    }
    if (op == QLatin1String("UpdateDraftIssue")) {
        return updateContent(db, variables, now,
                             {QLatin1String("draftIssueId"), QLatin1String("updateProjectV2DraftIssue"),
                              QLatin1String("draftIssue"), false, false, true});
    }
    if (op == QLatin1String("AddDraftIssue"))
        return addDraftIssue(db, variables, now);
    if (op == QLatin1String("ConvertDraftIssue"))
        return convertDraftIssue(db, variables, now);
    if (op == QLatin1String("DeleteProjectItem"))
        return deleteProjectItem(db, variables);
    if (op == QLatin1String("DeleteIssue"))
        return deleteIssue(db, variables);
    if (op == QLatin1String("AddLabels"))
        return changeLabels(db, variables, now, true);
    if (op == QLatin1String("RemoveLabels"))
        return changeLabels(db, variables, now, false);
    return std::nullopt;
}

} // namespace quorvel::demo_detail
