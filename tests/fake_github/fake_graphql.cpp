// GraphQL answers of the fake, by operation name, in the shapes GitHub gives them.
#include "fake_github.h"

#include <QJsonDocument>

namespace fakegithub {

namespace {

// Gives a user in the short form GraphQL nests it, with only login and avatarUrl; issue authors,
// assignees and draft creators all use this same shape.
QJsonObject userJson(const User &u)
{
    return {{QStringLiteral("login"), u.login}, {QStringLiteral("avatarUrl"), u.avatarUrl}};
}

// Builds the repository reference with the owner nested as an object holding its login, the shape
// read under content, board repositories and the ListOrganizationBoards nodes.
QJsonObject repoRef(const QString &owner, const QString &name)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("owner"), QJsonObject{{QStringLiteral("login"), owner}}}};
}

// Follows the issue's labelIds in their own order and looks each one up in the repository's
// labels, so an id with no matching label is silently dropped. At most 10 nodes come out: with 12
// known ids only the first 10 appear.
QJsonObject labelsJson(const Repo &repo, const Issue &issue)
{
    QJsonArray nodes;
    for (const QString &id : issue.labelIds) {
        for (const Label &l : repo.labels) {
            // The size check runs before every append, so once ten nodes exist every later match
            // is skipped, even one that shares a node id with a label already listed.
            if (l.nodeId == id && nodes.size() < 10)
                nodes.append(QJsonObject{{QStringLiteral("id"), l.nodeId},
                                         {QStringLiteral("name"), l.name},
                                         {QStringLiteral("color"), l.color}});
        }
    }
    return {{QStringLiteral("nodes"), nodes}};
}

// One builder serves both issues and pull requests; item listings ask for the repository and
// __typename, while the ConvertDraftIssue answer asks for neither.
QJsonObject issueContent(const Repo &repo, const Issue &issue, bool withRepository, bool withTypename)
{
    QJsonObject c;
    if (withTypename)
        c.insert(QLatin1String("__typename"),
                 issue.pullRequest ? QStringLiteral("PullRequest") : QStringLiteral("Issue"));
    c.insert(QLatin1String("id"), issue.nodeId);
    c.insert(QLatin1String("number"), issue.number);
    c.insert(QLatin1String("title"), issue.title);
    c.insert(QLatin1String("body"), issue.body);
    // A pull request's state is asked for under its alias.
    c.insert(issue.pullRequest ? QLatin1String("prState") : QLatin1String("state"), issue.state);
    c.insert(
        QLatin1String("url"),
        QStringLiteral("https://github.com/%1/%2/%3/%4")
            .arg(repo.owner, repo.name, issue.pullRequest ? QStringLiteral("pull") : QStringLiteral("issues"))
            .arg(issue.number));
    c.insert(QLatin1String("createdAt"), issue.createdAt);
    c.insert(QLatin1String("updatedAt"), issue.updatedAt);
    c.insert(QLatin1String("author"), userJson(issue.author));
    if (withRepository)
        c.insert(QLatin1String("repository"), repoRef(repo.owner, repo.name));
    c.insert(QLatin1String("labels"), labelsJson(repo, issue));
    QJsonArray assignees;
    // Only the first five assignees are listed; mid on a shorter list simply returns all of them.
    for (const User &u : issue.assignees.mid(0, 5))
        assignees.append(userJson(u));
    c.insert(QLatin1String("assignees"), QJsonObject{{QStringLiteral("nodes"), assignees}});
    // Comments are reported only as a count, the size of the issue's comments list, never as
    // nodes.
    c.insert(QLatin1String("comments"),
             QJsonObject{{QStringLiteral("totalCount"), int(issue.comments.size())}});
    return c;
}

// A draft has no number, url, labels or repository, and names its creator rather than an author.
QJsonObject draftContent(const Draft &d, bool withTypename)
{
    QJsonObject c;
    if (withTypename)
        c.insert(QLatin1String("__typename"), QStringLiteral("DraftIssue"));
    c.insert(QLatin1String("id"), d.nodeId);
    c.insert(QLatin1String("title"), d.title);
    c.insert(QLatin1String("body"), d.body);
    c.insert(QLatin1String("createdAt"), d.createdAt);
    c.insert(QLatin1String("updatedAt"), d.updatedAt);
    c.insert(QLatin1String("creator"), userJson(d.creator));
    return c;
}

// A page of a connection: `first` entries after the cursor, with GitHub's pageInfo.
template <typename Make> QJsonObject connection(int total, int first, const QJsonValue &after, Make make)
{
    // Pages start at the position the cursor carries; a missing or null `after`, or any value that
    // is not a string, starts at 0, and a negative position is clamped to 0.
    int start = 0;
    if (after.isString())
        start = std::max(0, positionOf(after.toString()));
    // The handed-out cursor is cursorFor(end), so passing it back resumes exactly where this page
    // stopped. With total 45, first 20 and after cursorFor(20): start 20, end 40, hasNextPage
    // true; the next call gives 40..45 with hasNextPage false. An empty page gets a null
    // endCursor.
    const int end = std::min(total, start + first);
    QJsonArray nodes;
    for (int i = start; i < end; ++i)
        nodes.append(make(i));
    return {
        {QStringLiteral("nodes"), nodes},
        {QStringLiteral("pageInfo"), QJsonObject{{QStringLiteral("hasNextPage"), end < total},
                                                 {QStringLiteral("endCursor"),
                                                  end > start ? QJsonValue(cursorFor(end)) : QJsonValue()}}}};
}

// Builds GitHub's NOT_FOUND error, whose path holds the single top-level field that could not be
// resolved.
QJsonObject notFound(const QString &message, const QString &path)
{
    return {{QStringLiteral("type"), QStringLiteral("NOT_FOUND")},
            {QStringLiteral("path"), QJsonArray{path}},
            {QStringLiteral("message"), message}};
}

} // namespace

// Dispatches on the operation name recorded as the route, fills `data` and `errors`, and turns
// them into one JSON answer. Queries only read m_data, while mutations change it in place, so
// later requests see their effects.
FakeGitHub::Answer FakeGitHub::answerGraphql(const RecordedRequest &request)
{
    const QString op = request.route;
    const QJsonObject vars = request.variables;
    // Missing or non-string variables read as an empty text here, so numeric variables such as
    // `number` are read separately with toInt.
    auto var = [&vars](const char *name) { return vars.value(QLatin1String(name)).toString(); };
    QJsonObject data;
    QJsonArray errors;
    // A reference rather than a copy, which is why the mutations below persist across requests.
    Data &d = m_data;

    // Renders one board item. A draft carries its own content; otherwise the content is looked up
    // by contentId, and when no issue matches, the item becomes REDACTED with null content. A type
    // already stored on the item is kept, and is only derived from the issue when it is empty.
    auto itemJson = [&d](const Project &project, const Item &item) {
        QJsonObject node{{QStringLiteral("id"), item.id}, {QStringLiteral("updatedAt"), item.updatedAt}};
        QString type = item.type;
        QJsonValue content = QJsonValue::Null;
        if (item.draft) {
            content = draftContent(*item.draft, true);
        } else {
            Repo *repo = nullptr;
            if (Issue *issue = d.issueByNodeId(item.contentId, &repo)) {
                content = issueContent(*repo, *issue, true, true);
                if (type.isEmpty())
                    type = issue->pullRequest ? QStringLiteral("PULL_REQUEST") : QStringLiteral("ISSUE");
            } else {
                type = QStringLiteral("REDACTED");
            }
        }
        node.insert(QLatin1String("type"), type);
        node.insert(QLatin1String("content"), content);
        QJsonArray values;
        // Values follow the project's field order, not the order they were stored in on the item.
        // Fields without a value are skipped, and at most 20 values are listed.
        for (const Field &field : project.fields) {
            if (!item.values.contains(field.id) || values.size() >= 20)
                continue;
            const QJsonValue value = item.values.value(field.id);
            const QJsonObject fieldRef{{QStringLiteral("id"), field.id},
                                       {QStringLiteral("name"), field.name}};
            // A single-select value is stored as an option id; its name is looked up among the
            // field's options, and an unknown id yields an empty name.
            if (field.dataType == u"SINGLE_SELECT") {
                QString optionName;
                for (const FieldOption &o : field.options) {
                    if (o.id == value.toString())
                        optionName = o.name;
                }
                values.append(QJsonObject{
                    {QStringLiteral("__typename"), QStringLiteral("ProjectV2ItemFieldSingleSelectValue")},
                    {QStringLiteral("optionId"), value},
                    {QStringLiteral("name"), optionName},
                    {QStringLiteral("field"), fieldRef}});
            } else if (field.dataType == u"NUMBER") {
                values.append(QJsonObject{
                    {QStringLiteral("__typename"), QStringLiteral("ProjectV2ItemFieldNumberValue")},
                    {QStringLiteral("number"), value},
                    {QStringLiteral("field"), fieldRef}});
            } else if (field.dataType == u"DATE") {
                values.append(
                    QJsonObject{{QStringLiteral("__typename"), QStringLiteral("ProjectV2ItemFieldDateValue")},
                                {QStringLiteral("date"), value},
                                {QStringLiteral("field"), fieldRef}});
            } else {
                // Every data type other than SINGLE_SELECT, NUMBER and DATE, including unknown
                // ones, is reported as a text value.
                values.append(
                    QJsonObject{{QStringLiteral("__typename"), QStringLiteral("ProjectV2ItemFieldTextValue")},
                                {QStringLiteral("text"), value},
                                {QStringLiteral("field"), fieldRef}});
            }
        }
        node.insert(QLatin1String("fieldValues"), QJsonObject{{QStringLiteral("nodes"), values}});
        return node;
    };

    // Gives the labelable shape both label mutations answer with: the node id and its current
    // labels.
    auto labelableJson = [](const Repo &repo, const Issue &issue) {
        return QJsonObject{{QStringLiteral("id"), issue.nodeId},
                           {QStringLiteral("labels"), labelsJson(repo, issue)}};
    };

    // A board as the board list's documents read it.
    auto boardNode = [&d](const Project &p) {
        // Repositories are stored as "owner/name" texts and split at the first slash; only the
        // first ten are listed. A text with no slash gives the whole text as both the owner and
        // the name, because of how left and mid treat -1.
        QJsonArray repos;
        for (const QString &full : p.repositories.mid(0, 10)) {
            const qsizetype slash = full.indexOf(u'/');
            repos.append(repoRef(full.left(slash), full.mid(slash + 1)));
        }
        // Only the first 50 items are listed, and each carries just its __typename and, for issues
        // and pull requests, its repository. An item whose content cannot be found gets an empty
        // content object.
        QJsonArray items;
        for (const Item &item : p.items.mid(0, 50)) {
            QJsonObject content;
            Repo *repo = nullptr;
            if (item.draft) {
                content.insert(QLatin1String("__typename"), QStringLiteral("DraftIssue"));
            } else if (Issue *issue = d.issueByNodeId(item.contentId, &repo)) {
                content.insert(QLatin1String("__typename"),
                               issue->pullRequest ? QStringLiteral("PullRequest") : QStringLiteral("Issue"));
                content.insert(QLatin1String("repository"), repoRef(repo->owner, repo->name));
            }
            items.append(QJsonObject{{QStringLiteral("content"), content}});
        }
        // This node is used both in board lists and for the single board that GetOrganizationBoard
        // and GetUserBoard return.
        return QJsonObject{{QStringLiteral("id"), p.id},
                           {QStringLiteral("title"), p.title},
                           {QStringLiteral("number"), p.number},
                           {QStringLiteral("url"), p.url},
                           {QStringLiteral("closed"), p.closed},
                           {QStringLiteral("repositories"), QJsonObject{{QStringLiteral("nodes"), repos}}},
                           {QStringLiteral("items"), QJsonObject{{QStringLiteral("nodes"), items}}}};
    };
    // The boards of one owner (empty: the viewer's own), in the order they were made.
    auto boardsOf = [&d](const QString &owner, bool organization) {
        QList<const Project *> owned;
        // An empty owner matches only boards with an empty owner. Otherwise the owner must match
        // without regard to case, and the organization flag must match too, so a user and an
        // organization with the same login keep separate boards.
        for (const Project &p : d.projects) {
            const bool mine = owner.isEmpty() ? p.owner.isEmpty()
                                              : p.owner.compare(owner, Qt::CaseInsensitive) == 0 &&
                                                    p.ownerIsOrganization == organization;
            if (mine)
                owned.append(&p);
        }
        return owned;
    };
    // Board lists are paged 20 at a time, in the order boardsOf returns them.
    auto boardsPage = [&boardNode](const QList<const Project *> &owned, const QJsonValue &after) {
        return connection(int(owned.size()), 20, after, [&](int i) { return boardNode(*owned.at(i)); });
    };
    // saml_failure is set only when the refusal text mentions SAML; the path passed in places the
    // error on the refused field.
    auto forbidden = [](const QString &message, const QJsonArray &path) {
        return QJsonObject{
            {QStringLiteral("type"), QStringLiteral("FORBIDDEN")},
            {QStringLiteral("path"), path},
            {QStringLiteral("extensions"),
             QJsonObject{{QStringLiteral("saml_failure"), message.contains(u"SAML")}}},
            {QStringLiteral("locations"),
             QJsonArray{QJsonObject{{QStringLiteral("line"), 7}, {QStringLiteral("column"), 9}}}},
            {QStringLiteral("message"), message}};
    };
    // Only the last refused organization that has an ssoUrl sets this, because each later one
    // overwrites the value.
    QByteArray sso; // GitHub's single sign-on header, when a refusal is SAML's

    // The viewer's own boards are the ones stored with an empty owner.
    if (op == u"ListViewerBoards") {
        const QJsonObject page = boardsPage(boardsOf({}, false), vars.value(QLatin1String("after")));
        data.insert(QLatin1String("viewer"), QJsonObject{{QStringLiteral("login"), d.viewer.login},
                                                         {QStringLiteral("projectsV2"), page}});
    } else if (op == u"ListViewerOrganizations" && d.scopes && !d.scopes->contains("read:org")) {
        // A classic token without read:org may not list organisations.
        data.insert(QLatin1String("viewer"),
                    QJsonObject{{QStringLiteral("organizations"), QJsonValue::Null}});
        // The viewer object with null organizations stays in data, so this answer carries both
        // data and the error, as a partial answer does. The branch is taken only when a scope list
        // is set and lacks read:org.
        errors.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("INSUFFICIENT_SCOPES")},
            {QStringLiteral("path"), QJsonArray{QStringLiteral("viewer"), QStringLiteral("organizations")}},
            {QStringLiteral("message"),
             QStringLiteral(
                 "Your token has not been granted the required scopes to execute this query. The "
                 "'organizations' field requires one of the following scopes: ['read:org'], but your "
                 "token has only been granted the: ['project', 'repo'] scopes.")}});
    } else if (op == u"ListViewerOrganizations") {
        // Lists only the organizations marked as member, in their stored order, ten per page.
        QList<const Organization *> members;
        for (const Organization &o : d.organizations)
            if (o.member)
                members.append(&o);
        const QJsonObject page =
            connection(int(members.size()), 10, vars.value(QLatin1String("after")), [&](int i) {
                const Organization &o = *members.at(i);
                if (!o.refusal.isEmpty()) {
                    // Its place in this page, as GitHub's path gives it.
                    const int start =
                        vars.value(QLatin1String("after")).isString()
                            ? std::max(0, positionOf(vars.value(QLatin1String("after")).toString()))
                            : 0;
                    // The path index is counted from the start of this page: with after =
                    // cursorFor(10), the organization at i = 12 is reported at index 2.
                    errors.append(forbidden(o.refusal, QJsonArray{QStringLiteral("viewer"),
                                                                  QStringLiteral("organizations"),
                                                                  QStringLiteral("nodes"), i - start,
                                                                  QStringLiteral("projectsV2")}));
                    if (!o.ssoUrl.isEmpty())
                        sso = "required; url=" + o.ssoUrl.toUtf8();
                    // A refused organization still appears, with null projectsV2, so the boards of
                    // the other organizations on the page still come through.
                    return QJsonObject{{QStringLiteral("login"), o.login},
                                       {QStringLiteral("projectsV2"), QJsonValue::Null}};
                }
                // Each organization shows only its first page of boards; the empty `after` passed
                // here is not a string, so paging starts at 0.
                return QJsonObject{{QStringLiteral("login"), o.login},
                                   {QStringLiteral("projectsV2"), boardsPage(boardsOf(o.login, true), {})}};
            });
        data.insert(QLatin1String("viewer"), QJsonObject{{QStringLiteral("organizations"), page}});
    } else if (op == u"ListOrganizationBoards" || op == u"GetOrganizationBoard" || op == u"GetUserBoard") {
        // GetUserBoard is the only user lookup among the three, and it also decides whether the
        // answer sits under "user" or "organization".
        const bool organization = op != u"GetUserBoard";
        const QString field = organization ? QStringLiteral("organization") : QStringLiteral("user");
        const QString login = var("login");
        const Organization *o = d.organization(login);
        // An organization counts as known only if d.organization finds it. A user counts as known
        // if it is the viewer, compared without regard to case, or if it owns at least one
        // non-organization board.
        const bool ownerKnown = organization ? o != nullptr
                                             : login.compare(d.viewer.login, Qt::CaseInsensitive) == 0 ||
                                                   !boardsOf(login, false).isEmpty();
        if (!ownerKnown) {
            data.insert(field, QJsonValue::Null);
            errors.append(notFound(
                QStringLiteral("Could not resolve to %1 with the login of '%2'.")
                    .arg(organization ? QStringLiteral("an Organization") : QStringLiteral("a User"), login),
                field));
        } else if (o && organization && !o->refusal.isEmpty()) {
            // The null field is the plural connection for a list and the singular board for a
            // single lookup, as each document names it.
            const QString connectionField =
                op == u"ListOrganizationBoards" ? QStringLiteral("projectsV2") : QStringLiteral("projectV2");
            data.insert(field, QJsonObject{{connectionField, QJsonValue::Null}});
            errors.append(forbidden(o->refusal, QJsonArray{field, connectionField}));
            if (!o->ssoUrl.isEmpty())
                sso = "required; url=" + o->ssoUrl.toUtf8();
        } else {
            // When a user lookup names the viewer, the viewer's boards are the empty-owner ones,
            // not those stored under the viewer's login.
            const QList<const Project *> owned =
                login.compare(d.viewer.login, Qt::CaseInsensitive) == 0 && !organization
                    ? boardsOf({}, false)
                    : boardsOf(login, organization);
            if (op == u"ListOrganizationBoards") {
                data.insert(field, QJsonObject{{QStringLiteral("projectsV2"),
                                                boardsPage(owned, vars.value(QLatin1String("after")))}});
            } else {
                // A missing number reads as 0. The first owned board with a matching number is
                // returned; when none matches, the owner is still present with a null projectV2
                // beside a NOT_FOUND error.
                const int number = vars.value(QLatin1String("number")).toInt();
                const auto found = std::find_if(owned.cbegin(), owned.cend(),
                                                [number](const Project *p) { return p->number == number; });
                if (found == owned.cend()) {
                    data.insert(field, QJsonObject{{QStringLiteral("projectV2"), QJsonValue::Null}});
                    errors.append(notFound(
                        QStringLiteral("Could not resolve to a ProjectV2 with the number %1.").arg(number),
                        QStringLiteral("projectV2")));
                } else {
                    data.insert(field, QJsonObject{{QStringLiteral("projectV2"), boardNode(**found)}});
                }
            }
        }
    } else if (op == u"GetProjectFields" || op == u"GetProjectItems") {
        // Both operations resolve the board by global id first; an unknown id yields a null node
        // and a NOT_FOUND error at "node".
        Project *project = d.project(var("projectId"));
        if (!project) {
            data.insert(QLatin1String("node"), QJsonValue::Null);
            errors.append(notFound(QStringLiteral("Could not resolve to a node with the global id of '%1'")
                                       .arg(var("projectId")),
                                   QStringLiteral("node")));
        } else if (op == u"GetProjectFields") {
            QJsonArray fields;
            // Only the first 20 fields are listed, and options, with no cap, are attached only to
            // SINGLE_SELECT fields.
            for (const Field &f : project->fields.mid(0, 20)) {
                QJsonObject field{{QStringLiteral("id"), f.id},
                                  {QStringLiteral("name"), f.name},
                                  {QStringLiteral("dataType"), f.dataType}};
                if (f.dataType == u"SINGLE_SELECT") {
                    QJsonArray options;
                    for (const FieldOption &o : f.options)
                        options.append(QJsonObject{{QStringLiteral("id"), o.id},
                                                   {QStringLiteral("name"), o.name},
                                                   {QStringLiteral("color"), o.color}});
                    field.insert(QLatin1String("options"), options);
                }
                fields.append(field);
            }
            data.insert(QLatin1String("node"), QJsonObject{{QStringLiteral("fields"),
                                                            QJsonObject{{QStringLiteral("nodes"), fields}}}});
        } else {
            const Project &p = *project;
            // Items are paged 50 at a time, each rendered by itemJson with its content and field
            // values.
            const QJsonObject page = connection(int(p.items.size()), 50, vars.value(QLatin1String("after")),
                                                [&](int i) { return itemJson(p, p.items.at(i)); });
            data.insert(QLatin1String("node"), QJsonObject{{QStringLiteral("items"), page}});
        }
    } else if (op == u"ListRepoLabels") {
        // An unknown owner/repo pair yields a null repository; otherwise labels are paged 50 at a
        // time in their stored order.
        Repo *repo = d.repo(var("owner"), var("repo"));
        if (!repo) {
            data.insert(QLatin1String("repository"), QJsonValue::Null);
            errors.append(notFound(QStringLiteral("Could not resolve to a Repository with the name '%1/%2'.")
                                       .arg(var("owner"), var("repo")),
                                   QStringLiteral("repository")));
        } else {
            const QJsonObject page =
                connection(int(repo->labels.size()), 50, vars.value(QLatin1String("after")), [repo](int i) {
                    const Label &l = repo->labels.at(i);
                    return QJsonObject{{QStringLiteral("id"), l.nodeId},
                                       {QStringLiteral("name"), l.name},
                                       {QStringLiteral("color"), l.color}};
                });
            data.insert(QLatin1String("repository"), QJsonObject{{QStringLiteral("labels"), page}});
        }
    } else if (op == u"UpdateItemPosition") {
        // GitHub's order of the board's items: the item goes right after `afterId`, or first.
        Project *project = d.project(var("projectId"));
        // A missing or null afterId is not a string, which moves the item to the front.
        const QJsonValue after = request.variables.value(QLatin1String("afterId"));
        qsizetype from = -1;
        qsizetype anchor = -1;
        if (project) {
            // The scan records the last index whose id matches, both for the moved item and for
            // the anchor.
            for (qsizetype i = 0; i < project->items.size(); ++i) {
                if (project->items.at(i).id == var("itemId"))
                    from = i;
                if (after.isString() && project->items.at(i).id == after.toString())
                    anchor = i;
            }
        }
        // An unknown board leaves `from` at -1, so it is reported as the item id being unresolved;
        // an afterId that is given but not found is reported by its own id.
        if (from < 0 || (after.isString() && anchor < 0)) {
            errors.append(
                QJsonObject{{QStringLiteral("message"),
                             QStringLiteral("Could not resolve to a node with the global id of '%1'")
                                 .arg(from < 0 ? var("itemId") : after.toString())}});
        } else {
            // takeAt shifts every later entry left by one, which is why an anchor behind the item
            // drops by one. With [A,B,C,D], moving A after C: from 0, anchor 2 becomes 1, and the
            // insert at 2 gives [B,C,A,D]. Moving D after A: anchor 0 stays, giving [A,D,B,C].
            auto moved = project->items.takeAt(from);
            if (anchor > from)
                --anchor;
            project->items.insert(after.isString() ? anchor + 1 : 0, moved);
            data.insert(QLatin1String("updateProjectV2ItemPosition"),
                        QJsonObject{{QStringLiteral("clientMutationId"), QJsonValue()}});
        }
    } else if (op == u"UpdateItemStatus") {
        // The item, the field and the option must all resolve. The error names the item id when
        // the item is missing, and otherwise the field id, even when only the option is unknown.
        Project *project = d.project(var("projectId"));
        Item *item = project ? d.item(*project, var("itemId")) : nullptr;
        const Field *field = nullptr;
        if (project) {
            for (const Field &f : project->fields) {
                if (f.id == var("fieldId"))
                    field = &f;
            }
        }
        bool optionFound = false;
        if (field) {
            for (const FieldOption &o : field->options)
                optionFound = optionFound || o.id == var("optionId");
        }
        if (!item || !field || !optionFound) {
            errors.append(
                QJsonObject{{QStringLiteral("message"),
                             QStringLiteral("Could not resolve to a node with the global id of '%1'")
                                 .arg(!item ? var("itemId") : var("fieldId"))}});
        } else {
            // The option id is stored as the value; itemJson later turns it back into the option's
            // name.
            item->values.insert(field->id, var("optionId"));
            item->updatedAt = timestamp();
            data.insert(QLatin1String("updateProjectV2ItemFieldValue"),
                        QJsonObject{{QStringLiteral("projectV2Item"),
                                     QJsonObject{{QStringLiteral("id"), item->id}}}});
        }
    } else if (op == u"UpdateIssue") {
        // Only the variables present are applied, so an omitted title, body or state stays as it
        // was, while a present but non-string one becomes empty through var.
        Repo *repo = nullptr;
        Issue *issue = d.issueByNodeId(var("issueId"), &repo);
        if (!issue) {
            errors.append(notFound(
                QStringLiteral("Could not resolve to a node with the global id of '%1'").arg(var("issueId")),
                QStringLiteral("updateIssue")));
        } else {
            if (vars.contains(QLatin1String("title")))
                issue->title = var("title");
            if (vars.contains(QLatin1String("body")))
                issue->body = var("body");
            if (vars.contains(QLatin1String("state")))
                issue->state = var("state");
            issue->updatedAt = timestamp();
            data.insert(
                QLatin1String("updateIssue"),
                QJsonObject{{QStringLiteral("issue"), QJsonObject{{QStringLiteral("id"), issue->nodeId},
                                                                  {QStringLiteral("title"), issue->title},
                                                                  {QStringLiteral("body"), issue->body},
                                                                  {QStringLiteral("state"), issue->state}}}});
        }
    } else if (op == u"UpdateDraftIssue") {
        // The draft is found by its content id through itemByContent, and both the draft and its
        // item get the same new updatedAt.
        Project *project = nullptr;
        Item *item = d.itemByContent(var("draftIssueId"), &project);
        if (!item || !item->draft) {
            errors.append(
                QJsonObject{{QStringLiteral("message"),
                             QStringLiteral("Could not resolve to a node with the global id of '%1'")
                                 .arg(var("draftIssueId"))}});
        } else {
            if (vars.contains(QLatin1String("title")))
                item->draft->title = var("title");
            if (vars.contains(QLatin1String("body")))
                item->draft->body = var("body");
            item->draft->updatedAt = item->updatedAt = timestamp();
            data.insert(QLatin1String("updateProjectV2DraftIssue"),
                        QJsonObject{{QStringLiteral("draftIssue"),
                                     QJsonObject{{QStringLiteral("id"), item->draft->nodeId},
                                                 {QStringLiteral("title"), item->draft->title},
                                                 {QStringLiteral("body"), item->draft->body}}}});
        }
    } else if (op == u"AddDraftIssue") {
        // An unknown board takes precedence in the message; a title that is blank after trimming
        // is refused with GitHub's "can't be blank" text.
        Project *project = d.project(var("projectId"));
        if (!project || var("title").trimmed().isEmpty()) {
            errors.append(QJsonObject{
                {QStringLiteral("message"),
                 project ? QStringLiteral("Title can't be blank")
                         : QStringLiteral("Could not resolve to a node with the global id of '%1'")
                               .arg(var("projectId"))}});
        } else {
            // The answer's content omits __typename, unlike the content that item listings give.
            Item &item = d.addDraftItem(*project, var("title"), var("body"));
            data.insert(
                QLatin1String("addProjectV2DraftIssue"),
                QJsonObject{{QStringLiteral("projectItem"),
                             QJsonObject{{QStringLiteral("id"), item.id},
                                         {QStringLiteral("type"), item.type},
                                         {QStringLiteral("content"), draftContent(*item.draft, false)}}}});
        }
    } else if (op == u"DeleteProjectItem") {
        // Success is judged by the list shrinking. Every item with that id is removed, and an
        // unknown board starts with 0 so that it reports the error.
        Project *project = d.project(var("projectId"));
        const qsizetype before = project ? project->items.size() : 0;
        if (project)
            project->items.removeIf([&](const Item &i) { return i.id == var("itemId"); });
        if (!project || project->items.size() == before) {
            errors.append(
                QJsonObject{{QStringLiteral("message"),
                             QStringLiteral("Could not resolve to a node with the global id of '%1'")
                                 .arg(var("itemId"))}});
        } else {
            data.insert(QLatin1String("deleteProjectV2Item"),
                        QJsonObject{{QStringLiteral("deletedItemId"), var("itemId")}});
        }
    } else if (op == u"DeleteIssue") {
        // The issue is removed from its repository, and every board item pointing at it is removed
        // too.
        Repo *repo = nullptr;
        Issue *issue = d.issueByNodeId(var("issueId"), &repo);
        if (!issue) {
            errors.append(
                QJsonObject{{QStringLiteral("message"),
                             QStringLiteral("Could not resolve to a node with the global id of '%1'")
                                 .arg(var("issueId"))}});
        } else {
            // The id is copied first because `issue` points into repo->issues, which removeIf
            // rearranges.
            const QString id = issue->nodeId;
            repo->issues.removeIf([&](const Issue &i) { return i.nodeId == id; });
            for (Project &p : d.projects)
                p.items.removeIf([&](const Item &i) { return i.contentId == id; });
            data.insert(QLatin1String("deleteIssue"),
                        QJsonObject{{QStringLiteral("repository"),
                                     QJsonObject{{QStringLiteral("id"), repo->nodeId}}}});
        }
    } else if (op == u"AddLabels" || op == u"RemoveLabels") {
        // Label ids are not checked against the repository's labels, so an unknown id can be
        // stored, yet labelsJson never lists it. updatedAt is refreshed even when nothing changed.
        Repo *repo = nullptr;
        Issue *issue = d.issueByNodeId(var("labelableId"), &repo);
        if (!issue) {
            errors.append(
                QJsonObject{{QStringLiteral("message"),
                             QStringLiteral("Could not resolve to a node with the global id of '%1'")
                                 .arg(var("labelableId"))}});
        } else {
            for (const QJsonValue &id : vars.value(QLatin1String("labelIds")).toArray()) {
                // Adding skips ids already present, while removing drops every copy.
                if (op == u"AddLabels" && !issue->labelIds.contains(id.toString()))
                    issue->labelIds.append(id.toString());
                if (op == u"RemoveLabels")
                    issue->labelIds.removeAll(id.toString());
            }
            issue->updatedAt = timestamp();
            data.insert(op == u"AddLabels" ? QLatin1String("addLabelsToLabelable")
                                           : QLatin1String("removeLabelsFromLabelable"),
                        QJsonObject{{QStringLiteral("labelable"), labelableJson(*repo, *issue)}});
        }
    } else if (op == u"ConvertDraftIssue") {
        // The item is searched on every board, and a match on a later board wins.
        Item *item = nullptr;
        for (Project &p : d.projects) {
            if (Item *found = d.item(p, var("itemId")))
                item = found;
        }
        Repo *repo = d.repoByNodeId(var("repositoryId"));
        // A missing repository is named in the error before a missing or non-draft item.
        if (!item || !item->draft || !repo) {
            errors.append(
                QJsonObject{{QStringLiteral("message"),
                             QStringLiteral("Could not resolve to a node with the global id of '%1'")
                                 .arg(!repo ? var("repositoryId") : var("itemId"))}});
        } else {
            // The draft is copied before reset() destroys it, since its title and body feed the
            // new issue.
            const Draft draft = *item->draft;
            Issue &issue = d.addIssue(*repo, draft.title);
            issue.body = draft.body;
            // From here the item refers to the new issue by contentId, so itemJson renders it as
            // issue content.
            item->draft.reset();
            item->type = QStringLiteral("ISSUE");
            item->contentId = issue.nodeId;
            item->updatedAt = timestamp();
            data.insert(QLatin1String("convertProjectV2DraftIssueItemToIssue"),
                        QJsonObject{{QStringLiteral("item"),
                                     QJsonObject{{QStringLiteral("id"), item->id},
                                                 {QStringLiteral("type"), item->type},
                                                 {QStringLiteral("content"),
                                                  issueContent(*repo, issue, false, false)}}}});
        }
    } else {
        // An unknown operation gives only an error, with no data at all.
        errors.append(
            QJsonObject{{QStringLiteral("message"), QStringLiteral("Unknown operation '%1'").arg(op)}});
    }

    // With errors and no data, the data key is left out entirely; otherwise data is sent,
    // alongside errors when both exist.
    QJsonObject payload;
    if (!data.isEmpty() || errors.isEmpty())
        payload.insert(QLatin1String("data"),
                       errors.isEmpty() || !data.isEmpty() ? QJsonValue(data) : QJsonValue());
    if (!errors.isEmpty())
        payload.insert(QLatin1String("errors"), errors);
    // The status stays at Answer's default of 200 even when errors are present, because GraphQL
    // reports its errors inside the body.
    Answer a;
    a.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    // The x-github-sso header is sent only when a refused organization with an ssoUrl set `sso`
    // above.
    if (!sso.isEmpty())
        a.headers.append({"x-github-sso", sso});
    // The body is serialised as compact JSON.
    a.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    return a;
}

} // namespace fakegithub
