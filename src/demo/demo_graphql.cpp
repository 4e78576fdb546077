/*
 * Answers the demo board's GraphQL requests from the in-memory DemoDatabase. answerDemoGraphql
 * reads the operation name from the document and builds read-only answers for the known queries
 * here. Any other named operation goes to runDemoMutation, and a name neither knows is refused
 * with status 400. The demo_detail helpers turn contents into the node shapes the answers use and
 * are shared with the mutations. Every list is returned whole as a single page, and failed lookups
 * call refuse with a status and message.
 */
#include "demo/demo_answers_p.h"
#include "demo/demo_operations.h"

#include <QHash>
#include <QRegularExpression>

namespace quorvel {

using namespace demo_detail;

namespace demo_detail {

// Labels come out in the content's labelIds order, each resolved against its repository's label
// list, and ids with no matching label are skipped. A content without a repository, such as a
// draft, or whose repository is not found, gets an empty list.
QJsonArray labelNodes(DemoDatabase &db, const DemoContent &content)
{
    QJsonArray nodes;
    const DemoRepo *repo = content.repo ? db.repoByFullName(*content.repo) : nullptr;
    if (!repo)
        return nodes;
    for (const QString &id : content.labelIds) {
        for (const DemoLabel &label : repo->labels) {
            if (label.id == id) {
                nodes.append(QJsonObject{{QStringLiteral("id"), label.id},
                                         {QStringLiteral("name"), label.name},
                                         {QStringLiteral("color"), label.color}});
                break;
            }
        }
    }
    return nodes;
}

QJsonObject contentNode(DemoDatabase &db, const DemoContent &c, PrStateKey prKey)
{
    // Drafts get a reduced node with creator in place of author and no number, state, labels,
    // comments or repository.
    if (isDraft(c)) {
        return {{QStringLiteral("__typename"), QStringLiteral("DraftIssue")},
                {QStringLiteral("id"), c.id},
                {QStringLiteral("title"), c.title},
                {QStringLiteral("body"), c.body},
                {QStringLiteral("createdAt"), c.createdAt},
                {QStringLiteral("updatedAt"), c.updatedAt},
                {QStringLiteral("creator"), actorNode(c.author)}};
    }
    QJsonArray assignees;
    for (const QString &login : c.assignees)
        assignees.append(actorNode(login));
    const bool pullRequest = c.kind == QLatin1String("PullRequest");
    // The state goes under "prState" only for a pull request asked with PrStateKey::PrState, e.g.
    // an open pull request gives "prState":"OPEN"; issues always use "state".
    const QString stateKey =
        pullRequest && prKey == PrStateKey::PrState ? QStringLiteral("prState") : QStringLiteral("state");
    QJsonObject node{
        {QStringLiteral("__typename"), c.kind},
        {QStringLiteral("id"), c.id},
        {QStringLiteral("number"), c.number ? QJsonValue(*c.number) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("title"), c.title},
        {QStringLiteral("body"), c.body},
        {stateKey, c.state ? QJsonValue(*c.state) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("url"), QString()},
        {QStringLiteral("createdAt"), c.createdAt},
        {QStringLiteral("updatedAt"), c.updatedAt},
        {QStringLiteral("author"), actorNode(c.author)},
        {QStringLiteral("labels"), QJsonObject{{QStringLiteral("nodes"), labelNodes(db, c)}}},
        {QStringLiteral("assignees"), QJsonObject{{QStringLiteral("nodes"), assignees}}},
        {QStringLiteral("comments"), QJsonObject{{QStringLiteral("totalCount"), db.commentCount(c.id)}}},
    };
    // A missing repository becomes JSON null rather than an absent key.
    node.insert(QStringLiteral("repository"),
                c.repo ? QJsonValue(repositoryNode(*c.repo)) : QJsonValue(QJsonValue::Null));
    return node;
}

// Anything that is neither a pull request nor a draft counts as an issue.
QString itemType(const DemoContent &content)
{
    if (content.kind == QLatin1String("PullRequest"))
        return QStringLiteral("PULL_REQUEST");
    if (isDraft(content))
        return QStringLiteral("DRAFT_ISSUE");
    return QStringLiteral("ISSUE");
}

// Stamps the content and every item showing it, on any project, with the same time, so each
// board's item times follow edits to the content.
void touchContent(DemoDatabase &db, DemoContent &content, const QString &time)
{
    content.updatedAt = time;
    for (DemoItem &item : db.items) {
        if (item.contentId == content.id)
            item.updatedAt = time;
    }
}

} // namespace demo_detail

namespace {

// Every list of the demo comes in one page.
QJsonObject onePage(const QJsonArray &nodes)
{
    return {{QStringLiteral("nodes"), nodes},
            {QStringLiteral("pageInfo"), QJsonObject{{QStringLiteral("hasNextPage"), false},
                                                     {QStringLiteral("endCursor"), QJsonValue::Null}}}};
}

QJsonObject projectSummary(const DemoProject &p)
{
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("title"), p.title},
            {QStringLiteral("number"), p.number},
            {QStringLiteral("url"), QString()},
            {QStringLiteral("closed"), false}};
}

DemoProject &requireProjectNode(DemoDatabase &db, const QJsonObject &variables)
{
    // Returning the dereferenced pointer relies on refuse not returning when the project is
    // unknown.
    DemoProject *project = db.project(idVariable(variables, QLatin1String("projectId")));
    if (!project)
        refuse(404, noNodeText());
    return *project;
}

QJsonObject getViewer(const DemoDatabase &db)
{
    // The viewer's display name is always "Demo" and the avatar empty.
    return {{QStringLiteral("viewer"), QJsonObject{{QStringLiteral("login"), db.viewer},
                                                   {QStringLiteral("avatarUrl"), QString()},
                                                   {QStringLiteral("name"), QStringLiteral("Demo")}}}};
}

QJsonObject listViewerBoards(DemoDatabase &db)
{
    QJsonArray projects;
    // Each project carries its linked repositories and samples of at most 50 of its items in board
    // order. A sample holds only the content's type and repository, and stays an empty object when
    // the content record is missing.
    for (const DemoProject &p : db.projects) {
        QJsonObject node = projectSummary(p);
        QJsonArray repos;
        for (const QString &fullName : p.repos)
            repos.append(repositoryNode(fullName));
        node.insert(QStringLiteral("repositories"), QJsonObject{{QStringLiteral("nodes"), repos}});

        QJsonArray items;
        for (const DemoItem &item : db.items) {
            if (item.projectId != p.id)
                continue;
            // The check runs before appending, so the loop stops at the 51st matching item.
            if (items.size() == 50)
                break;
            const DemoContent *content = db.content(item.contentId);
            QJsonObject sample;
            if (content) {
                sample.insert(QStringLiteral("__typename"), content->kind);
                if (content->repo)
                    sample.insert(QStringLiteral("repository"), repositoryNode(*content->repo));
            }
            items.append(QJsonObject{{QStringLiteral("content"), sample}});
        }
        node.insert(QStringLiteral("items"), QJsonObject{{QStringLiteral("nodes"), items}});
        projects.append(node);
    }
    return {{QStringLiteral("viewer"), QJsonObject{{QStringLiteral("login"), db.viewer},
                                                   {QStringLiteral("projectsV2"), onePage(projects)}}}};
}

// A null linkedRepo, the default, lists every project; otherwise only projects linking that
// repository, compared ignoring case. Joined owner and repo text is never null, so even empty
// variables filter: "/" matches no project.
QJsonArray projectSummaries(const DemoDatabase &db, const QString &linkedRepo = {})
{
    QJsonArray nodes;
    for (const DemoProject &p : db.projects) {
        if (!linkedRepo.isNull() && std::none_of(p.repos.begin(), p.repos.end(), [&](const QString &r) {
                return r.compare(linkedRepo, Qt::CaseInsensitive) == 0;
            }))
            continue;
        nodes.append(projectSummary(p));
    }
    return nodes;
}

QJsonObject getProjectFields(DemoDatabase &db, const QJsonObject &variables)
{
    // Fields come in the fixed order Title, Assignees, Status, Labels. Only Status, a single
    // select with the project's options, has a stored id. The others derive theirs from the
    // project id, e.g. "PVT_a" gives "PVT_a_title".
    const DemoProject &p = requireProjectNode(db, variables);
    QJsonArray options;
    for (const DemoOption &o : p.options) {
        options.append(QJsonObject{{QStringLiteral("id"), o.id},
                                   {QStringLiteral("name"), o.name},
                                   {QStringLiteral("color"), o.color}});
    }
    const auto field = [](const QString &id, const QString &name, const QString &type) {
        return QJsonObject{
            {QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("dataType"), type}};
    };
    QJsonObject status = field(p.statusFieldId, QStringLiteral("Status"), QStringLiteral("SINGLE_SELECT"));
    status.insert(QStringLiteral("options"), options);
    const QJsonArray fields{
        field(p.id + QStringLiteral("_title"), QStringLiteral("Title"), QStringLiteral("TITLE")),
        field(p.id + QStringLiteral("_assignees"), QStringLiteral("Assignees"), QStringLiteral("ASSIGNEES")),
        status,
        field(p.id + QStringLiteral("_labels"), QStringLiteral("Labels"), QStringLiteral("LABELS")),
    };
    return {{QStringLiteral("node"),
             QJsonObject{{QStringLiteral("fields"), QJsonObject{{QStringLiteral("nodes"), fields}}}}}};
}

QJsonObject getProjectItems(DemoDatabase &db, const QJsonObject &variables)
{
    const DemoProject project = requireProjectNode(db, variables);
    // The board is refetched after every change; one index keeps that linear in the board's size.
    QHash<QString, const DemoContent *> contents;
    // The stored pointers stay valid because db.contents is not changed while this answer is
    // built.
    contents.reserve(qsizetype(db.contents.size()));
    for (const DemoContent &c : db.contents)
        contents.insert(c.id, &c);
    QJsonArray nodes;
    for (const DemoItem &item : db.items) {
        if (item.projectId != project.id)
            continue;
        const DemoContent *content = contents.value(item.contentId);
        QJsonArray values;
        // Each item has at most one status value: the option whose id equals its statusOptionId.
        // An item with no status, or with an option the project lacks, gets an empty list.
        for (const DemoOption &o : project.options) {
            if (item.statusOptionId != o.id)
                continue;
            values.append(QJsonObject{
                {QStringLiteral("__typename"), QStringLiteral("ProjectV2ItemFieldSingleSelectValue")},
                {QStringLiteral("optionId"), o.id},
                {QStringLiteral("name"), o.name},
                {QStringLiteral("field"), QJsonObject{{QStringLiteral("id"), project.statusFieldId},
                                                      {QStringLiteral("name"), QStringLiteral("Status")}}}});
            break;
        }
        // An item whose content record is gone is kept, with type "REDACTED" and null content.
        nodes.append(QJsonObject{
            {QStringLiteral("id"), item.id},
            {QStringLiteral("type"), content ? itemType(*content) : QStringLiteral("REDACTED")},
            {QStringLiteral("updatedAt"), item.updatedAt},
            {QStringLiteral("content"),
             content ? QJsonValue(contentNode(db, *content, PrStateKey::PrState)) : QJsonValue::Null},
            {QStringLiteral("fieldValues"), QJsonObject{{QStringLiteral("nodes"), values}}}});
    }
    return {{QStringLiteral("node"), QJsonObject{{QStringLiteral("items"), onePage(nodes)}}}};
}

QJsonObject listRepoLabels(DemoDatabase &db, const QJsonObject &variables)
{
    // The repository is found by joining the owner and repo variables, e.g. "cafe" and "site" give
    // "cafe/site", matched ignoring case.
    const QString fullName = idVariable(variables, QLatin1String("owner")) + QLatin1Char('/') +
                             idVariable(variables, QLatin1String("repo"));
    const DemoRepo *repo = db.repoByFullName(fullName);
    if (!repo)
        refuse(404, notFoundText());
    QJsonArray labels;
    for (const DemoLabel &l : repo->labels) {
        labels.append(QJsonObject{{QStringLiteral("id"), l.id},
                                  {QStringLiteral("name"), l.name},
                                  {QStringLiteral("color"), l.color}});
    }
    return {{QStringLiteral("repository"), QJsonObject{{QStringLiteral("labels"), onePage(labels)}}}};
}

} // namespace

QString demoOperationName(const QString &document)
{
    // Captures the name after the first "query" or "mutation" keyword, e.g. "mutation
    // AddDraftIssue($p: ID!)" gives "AddDraftIssue". An anonymous "query {", or a document with
    // neither keyword, gives empty text. The expression is compiled once and reused.
    static const QRegularExpression head(
        QStringLiteral(R"(\b(?:query|mutation)\b\s*([A-Za-z_][A-Za-z0-9_]*)?)"));
    const QRegularExpressionMatch m = head.match(document);
    return m.hasMatch() ? m.captured(1) : QString();
}

DemoOutcome answerDemoGraphql(DemoDatabase &db, const QString &document, const QJsonObject &variables,
                              qint64 now)
{
    const QString op = demoOperationName(document);
    // Query answers carry false as the second value; only answers from runDemoMutation carry true.
    if (op == QLatin1String("GetViewer"))
        return {getViewer(db), false};
    if (op == QLatin1String("ListViewerBoards"))
        return {listViewerBoards(db), false};
    // The demo's viewer belongs to no organisation.
    if (op == QLatin1String("ListViewerOrganizations")) {
        return {QJsonObject{{QStringLiteral("viewer"),
                             QJsonObject{{QStringLiteral("organizations"), onePage(QJsonArray())}}}},
                false};
    }
    if (op == QLatin1String("ListUserProjects")) {
        return {QJsonObject{{QStringLiteral("user"),
                             QJsonObject{{QStringLiteral("projectsV2"), onePage(projectSummaries(db))}}}},
                false};
    }
    if (op == QLatin1String("ListRepoProjects")) {
        const QString fullName = idVariable(variables, QLatin1String("owner")) + QLatin1Char('/') +
                                 idVariable(variables, QLatin1String("repo"));
        return {QJsonObject{
                    {QStringLiteral("repository"),
                     QJsonObject{{QStringLiteral("projectsV2"), onePage(projectSummaries(db, fullName))}}}},
                false};
    }
    if (op == QLatin1String("GetProjectFields"))
        return {getProjectFields(db, variables), false};
    if (op == QLatin1String("GetProjectItems"))
        return {getProjectItems(db, variables), false};
    if (op == QLatin1String("ListRepoLabels"))
        return {listRepoLabels(db, variables), false};

    // An empty name skips the mutations and is refused. now becomes ISO text once, so every record
    // one mutation touches gets the same time.
    if (!op.isEmpty()) {
        std::optional<QJsonObject> answer = runDemoMutation(db, op, variables, demoTimeText(now));
        if (answer)
            return {*answer, true};
    }
    // Reached for unknown names and for names runDemoMutation doesn't handle.
    refuse(400, QStringLiteral("This isn't available on the demo board."));
}

} // namespace quorvel
