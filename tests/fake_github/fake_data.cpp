/*
 * Holds and edits the fake GitHub's in-memory state. Lookups scan the Data lists in order and
 * return pointers into them. Builders append repos, labels, issues, projects and items, with every
 * generated id drawn from the one nextId counter, so generated ids never share a number. fromJson
 * builds a whole Data from a fixture object. Returned pointers and references aim into QLists, so
 * appending to the same list can move elements and leave an earlier result dangling; look things
 * up again after adding.
 */
#include "fake_data.h"

#include <QDateTime>
#include <QJsonArray>

namespace fakegithub {

QString timestamp()
{
    // A UTC time in Qt::ISODate form is whole seconds with a trailing Z. Two calls within the same
    // second give equal strings.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

Project *Data::project(const QString &id)
{
    // Ids match exactly and case-sensitively. The first project with that id wins.
    for (Project &p : projects) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

Item *Data::item(Project &project, const QString &itemId)
{
    for (Item &i : project.items) {
        if (i.id == itemId)
            return &i;
    }
    return nullptr;
}

Repo *Data::repo(const QString &owner, const QString &name)
{
    // Owner and name both compare case-insensitively, so repo("Foo", "BAR") finds foo/bar.
    for (Repo &r : repos) {
        if (r.owner.compare(owner, Qt::CaseInsensitive) == 0 &&
            r.name.compare(name, Qt::CaseInsensitive) == 0)
            return &r;
    }
    return nullptr;
}

Repo *Data::repoByFullName(const QString &fullName)
{
    // Splits at the first slash, so "a/b/c" looks up owner "a" and name "b/c". A name with no
    // slash gives null instead of a lookup with an empty owner.
    const qsizetype slash = fullName.indexOf(u'/');
    if (slash < 0)
        return nullptr;
    return repo(fullName.left(slash), fullName.mid(slash + 1));
}

Repo *Data::repoByNodeId(const QString &nodeId)
{
    for (Repo &r : repos) {
        if (r.nodeId == nodeId)
            return &r;
    }
    return nullptr;
}

Issue *Data::issueByNodeId(const QString &nodeId, Repo **repoOut)
{
    // Searches every repository's issues and pull requests in list order.
    for (Repo &r : repos) {
        for (Issue &i : r.issues) {
            if (i.nodeId == nodeId) {
                // repoOut is written only on a match and is left untouched on null, so callers
                // must initialise it themselves.
                if (repoOut)
                    *repoOut = &r;
                return &i;
            }
        }
    }
    return nullptr;
}

Item *Data::itemByContent(const QString &contentId, Project **projectOut)
{
    // The same issue can sit on several boards, but only the first project's item is returned.
    for (Project &p : projects) {
        for (Item &i : p.items) {
            if (i.contentId == contentId) {
                if (projectOut)
                    *projectOut = &p;
                return &i;
            }
        }
    }
    return nullptr;
}

QString Data::newNodeId(const QString &prefix)
{
    // Example: prefix "R" with nextId 1000 gives "R_1000" and leaves nextId at 1001.
    return prefix + u'_' + QString::number(newId());
}

Repo &Data::addRepo(const QString &owner, const QString &name)
{
    Repo r;
    // id and nodeId take successive counter values, for example 1000 and "R_1001".
    r.id = newId();
    r.nodeId = newNodeId(QStringLiteral("R"));
    r.owner = owner;
    r.name = name;
    r.updatedAt = timestamp();
    repos.append(r);
    return repos.last();
}

Label &Data::addLabel(Repo &repo, const QString &name, const QString &color)
{
    Label l;
    l.restId = newId();
    l.nodeId = newNodeId(QStringLiteral("LA"));
    l.name = name;
    l.color = color;
    repo.labels.append(l);
    return repo.labels.last();
}

Issue &Data::addIssue(Repo &repo, const QString &title, bool pullRequest)
{
    Issue i;
    // Pull requests get "PR" node ids and issues get "I" node ids, but both share one number
    // sequence below.
    i.nodeId = newNodeId(pullRequest ? QStringLiteral("PR") : QStringLiteral("I"));
    // The new number is one above the highest in the repository, not the count. With #1 and #5
    // present the result is #6, gaps are never filled, and an empty repository starts at #1.
    int number = 0;
    for (const Issue &other : std::as_const(repo.issues))
        number = std::max(number, other.number);
    i.number = number + 1;
    i.pullRequest = pullRequest;
    i.title = title;
    i.createdAt = i.updatedAt = timestamp();
    // Copies the viewer as it is now, so later edits to viewer do not reach this issue.
    i.author = viewer;
    repo.issues.append(i);
    return repo.issues.last();
}

Project &Data::addProject(const QString &title, const QStringList &optionNames)
{
    Project p;
    // Like issues, this is numbered one above the highest number among all projects, including
    // organisation boards.
    p.id = newNodeId(QStringLiteral("PVT"));
    int number = 0;
    for (const Project &other : std::as_const(projects))
        number = std::max(number, other.number);
    p.number = number + 1;
    p.title = title;
    p.url = QStringLiteral("https://github.com/users/%1/projects/%2").arg(viewer.login).arg(p.number);
    // Every built project starts with a Title field and then a single-select Status field.
    // statusField finds the Status field by that type and name.
    p.fields.append(
        {newNodeId(QStringLiteral("PVTF")), QStringLiteral("Title"), QStringLiteral("TITLE"), {}});
    Field status{
        newNodeId(QStringLiteral("PVTSSF")), QStringLiteral("Status"), QStringLiteral("SINGLE_SELECT"), {}};
    // Option ids are generated in the given order and every option is GRAY. An empty list still
    // yields a Status field, just with no options.
    for (const QString &name : optionNames)
        status.options.append({newNodeId(QStringLiteral("opt")), name, QStringLiteral("GRAY")});
    p.fields.append(status);
    projects.append(p);
    return projects.last();
}

Organization *Data::organization(const QString &login)
{
    for (Organization &o : organizations)
        if (o.login.compare(login, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

Organization &Data::addOrganization(const QString &login)
{
    Organization o;
    o.login = login;
    organizations.append(o);
    return organizations.last();
}

Project &Data::addOrganizationProject(const QString &organizationLogin, const QString &title)
{
    // A new organisation gets the struct defaults: member, with no refusal.
    if (!organization(organizationLogin))
        addOrganization(organizationLogin);
    // Counts only boards whose owner matches the login case-insensitively. If the organisation has
    // boards 1 and 2, the new one is 3 even when the viewer's own boards reach 7. This runs before
    // addProject, whose new board has an empty owner anyway.
    int number = 0;
    for (const Project &other : std::as_const(projects))
        if (other.owner.compare(organizationLogin, Qt::CaseInsensitive) == 0)
            number = std::max(number, other.number);
    // addProject assigns a global number and a user-style url. Both are overwritten below. Nothing
    // is appended after this, so p stays valid on return.
    Project &p = addProject(title);
    p.owner = organizationLogin;
    p.ownerIsOrganization = true;
    p.number = number + 1;
    p.url = QStringLiteral("https://github.com/orgs/%1/projects/%2").arg(organizationLogin).arg(p.number);
    return p;
}

Field *Data::statusField(Project &project)
{
    for (Field &f : project.fields) {
        // Returns the first single-select field named status in any case. Fixture projects without
        // one give null.
        if (f.dataType == u"SINGLE_SELECT" && f.name.compare(u"status", Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

Item &Data::addIssueItem(Project &project, const Issue &issue, const QString &optionId)
{
    Item item;
    item.id = newNodeId(QStringLiteral("PVTI"));
    item.type = issue.pullRequest ? QStringLiteral("PULL_REQUEST") : QStringLiteral("ISSUE");
    item.contentId = issue.nodeId;
    item.updatedAt = timestamp();
    // An empty optionId leaves the item without a Status value. A non-empty one is stored
    // unchecked against the field's options, and is silently dropped when the project has no
    // Status field.
    if (!optionId.isEmpty()) {
        if (Field *status = statusField(project))
            item.values.insert(status->id, optionId);
    }
    project.items.append(item);
    return project.items.last();
}

Item &Data::addDraftItem(Project &project, const QString &title, const QString &body, const QString &optionId)
{
    Item item;
    item.id = newNodeId(QStringLiteral("PVTI"));
    item.type = QStringLiteral("DRAFT_ISSUE");
    Draft draft;
    draft.nodeId = newNodeId(QStringLiteral("DI"));
    draft.title = title;
    draft.body = body;
    draft.createdAt = draft.updatedAt = timestamp();
    draft.creator = viewer;
    // contentId is the draft's own node id, so itemByContent finds draft items too.
    item.contentId = draft.nodeId;
    item.draft = draft;
    item.updatedAt = timestamp();
    if (!optionId.isEmpty()) {
        if (Field *status = statusField(project))
            item.values.insert(status->id, optionId);
    }
    project.items.append(item);
    return project.items.last();
}

namespace {

QString str(const QJsonObject &o, const char *key, const QString &fallback = {})
{
    // Numbers, null and missing keys all fall back. The fallback argument is evaluated before the
    // call, so a generated fallback id uses up a counter value even when the JSON supplies the id.
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

User userFrom(const QJsonValue &v)
{
    const QJsonObject o = v.toObject();
    // Accepts either avatarUrl or avatar_url. A value that is not an object gives an empty login
    // and avatar.
    return {str(o, "login"), str(o, "avatarUrl", str(o, "avatar_url"))};
}

} // namespace

Data Data::fromJson(const QJsonObject &json)
{
    Data d;
    // Without a viewer key the default viewer stays. viewerName changes only when name is present,
    // and then it takes any JSON value, including null.
    if (json.contains(QLatin1String("viewer"))) {
        const QJsonObject viewer = json.value(QLatin1String("viewer")).toObject();
        d.viewer = userFrom(viewer);
        if (viewer.contains(QLatin1String("name")))
            d.viewerName = viewer.value(QLatin1String("name"));
    }
    for (const QJsonValue &v : json.value(QLatin1String("orgs")).toArray())
        d.orgs.append(v.toString());
    for (const QJsonValue &v : json.value(QLatin1String("publicOrgs")).toArray())
        d.publicOrgs.append(v.toString());
    if (json.contains(QLatin1String("scopes"))) {
        const QJsonValue scopes = json.value(QLatin1String("scopes"));
        // A string sets the x-oauth-scopes header value. A present non-string such as null removes
        // the header. An absent key keeps the default.
        d.scopes = scopes.isString() ? std::optional<QByteArray>(scopes.toString().toUtf8()) : std::nullopt;
    }
    for (const QJsonValue &v : json.value(QLatin1String("acceptedTokens")).toArray())
        d.acceptedTokens.append(v.toString());

    for (const QJsonValue &rv : json.value(QLatin1String("repos")).toArray()) {
        const QJsonObject ro = rv.toObject();
        Repo r;
        // Explicit ids are not checked against generated ones, so a fixture id may equal a later
        // newId value.
        r.id = ro.value(QLatin1String("id")).toInteger(d.newId());
        // Repositories must be parsed after the viewer: issues, comments and drafts without a user
        // fall back to d.viewer.
        r.nodeId = str(ro, "nodeId", d.newNodeId(QStringLiteral("R")));
        r.owner = str(ro, "owner");
        r.name = str(ro, "name");
        r.isPrivate = ro.value(QLatin1String("private")).toBool();
        r.updatedAt = str(ro, "updatedAt", timestamp());
        for (const QJsonValue &lv : ro.value(QLatin1String("labels")).toArray()) {
            const QJsonObject lo = lv.toObject();
            r.labels.append({str(lo, "nodeId", d.newNodeId(QStringLiteral("LA"))),
                             lo.value(QLatin1String("id")).toInteger(d.newId()), str(lo, "name"),
                             str(lo, "color", QStringLiteral("ededed")), str(lo, "description")});
        }
        for (const QJsonValue &iv : ro.value(QLatin1String("issues")).toArray()) {
            const QJsonObject io = iv.toObject();
            Issue i;
            i.pullRequest = io.value(QLatin1String("pullRequest")).toBool();
            i.nodeId =
                str(io, "nodeId", d.newNodeId(i.pullRequest ? QStringLiteral("PR") : QStringLiteral("I")));
            // A missing number becomes the issue's position plus one. Duplicates with explicit
            // numbers are not checked.
            i.number = io.value(QLatin1String("number")).toInt(int(r.issues.size()) + 1);
            i.title = str(io, "title");
            i.body = str(io, "body");
            i.state = str(io, "state", QStringLiteral("OPEN"));
            i.createdAt = str(io, "createdAt", timestamp());
            i.updatedAt = str(io, "updatedAt", i.createdAt);
            i.author =
                io.contains(QLatin1String("author")) ? userFrom(io.value(QLatin1String("author"))) : d.viewer;
            // Label ids are stored as given, without checking them against the repository's
            // labels.
            for (const QJsonValue &lv : io.value(QLatin1String("labels")).toArray())
                i.labelIds.append(lv.toString());
            for (const QJsonValue &av : io.value(QLatin1String("assignees")).toArray())
                i.assignees.append(userFrom(av));
            for (const QJsonValue &cv : io.value(QLatin1String("comments")).toArray()) {
                const QJsonObject co = cv.toObject();
                Comment c;
                c.id = co.value(QLatin1String("id")).toInteger(d.newId());
                c.body = str(co, "body");
                c.user =
                    co.contains(QLatin1String("user")) ? userFrom(co.value(QLatin1String("user"))) : d.viewer;
                c.createdAt = str(co, "createdAt", timestamp());
                c.updatedAt = str(co, "updatedAt", c.createdAt);
                i.comments.append(c);
            }
            r.issues.append(i);
        }
        d.repos.append(r);
    }

    for (const QJsonValue &pv : json.value(QLatin1String("projects")).toArray()) {
        const QJsonObject po = pv.toObject();
        Project p;
        p.id = str(po, "id", d.newNodeId(QStringLiteral("PVT")));
        // Defaults to the position plus one, and the default url uses the viewer login parsed
        // above.
        p.number = po.value(QLatin1String("number")).toInt(int(d.projects.size()) + 1);
        p.title = str(po, "title");
        p.url =
            str(po, "url",
                QStringLiteral("https://github.com/users/%1/projects/%2").arg(d.viewer.login).arg(p.number));
        p.closed = po.value(QLatin1String("closed")).toBool();
        for (const QJsonValue &rv : po.value(QLatin1String("repositories")).toArray())
            p.repositories.append(rv.toString());
        for (const QJsonValue &fv : po.value(QLatin1String("fields")).toArray()) {
            const QJsonObject fo = fv.toObject();
            Field f{
                str(fo, "id", d.newNodeId(QStringLiteral("PVTF"))), str(fo, "name"), str(fo, "dataType"), {}};
            for (const QJsonValue &ov : fo.value(QLatin1String("options")).toArray()) {
                const QJsonObject oo = ov.toObject();
                // Option ids have no generated fallback, so a missing id stays empty.
                f.options.append({str(oo, "id"), str(oo, "name"), str(oo, "color", QStringLiteral("GRAY"))});
            }
            p.fields.append(f);
        }
        for (const QJsonValue &iv : po.value(QLatin1String("items")).toArray()) {
            const QJsonObject io = iv.toObject();
            Item item;
            item.id = str(io, "id", d.newNodeId(QStringLiteral("PVTI")));
            item.type = str(io, "type");
            item.contentId = str(io, "contentId");
            item.updatedAt = str(io, "updatedAt", timestamp());
            // A draft object overrides any contentId with the draft's node id. It sets type to
            // DRAFT_ISSUE only when no type was given.
            if (io.contains(QLatin1String("draft"))) {
                const QJsonObject dro = io.value(QLatin1String("draft")).toObject();
                Draft draft;
                draft.nodeId = str(dro, "nodeId", d.newNodeId(QStringLiteral("DI")));
                draft.title = str(dro, "title");
                draft.body = str(dro, "body");
                draft.createdAt = str(dro, "createdAt", timestamp());
                draft.updatedAt = str(dro, "updatedAt", draft.createdAt);
                draft.creator = dro.contains(QLatin1String("creator"))
                                    ? userFrom(dro.value(QLatin1String("creator")))
                                    : d.viewer;
                item.draft = draft;
                item.contentId = draft.nodeId;
                if (item.type.isEmpty())
                    item.type = QStringLiteral("DRAFT_ISSUE");
            }
            const QJsonObject values = io.value(QLatin1String("values")).toObject();
            // Values are copied raw: each key is a field id and each value any JSON value, with no
            // check against the fields.
            for (auto it = values.begin(); it != values.end(); ++it)
                item.values.insert(it.key(), it.value());
            p.items.append(item);
        }
        d.projects.append(p);
    }
    return d;
}

} // namespace fakegithub
