// REST answers of the fake, with GitHub's field names and paging.
#include "fake_github.h"

#include <QJsonDocument>

namespace fakegithub {

namespace {

// The avatar URL is built from the login, so each owner gets one without stored data.
QJsonObject ownerJson(const QString &login)
{
    return {{QStringLiteral("login"), login},
            {QStringLiteral("avatar_url"),
             QStringLiteral("https://avatars.githubusercontent.com/%1").arg(login)}};
}

QJsonObject repoJson(const Repo &r)
{
    return {{QStringLiteral("id"), r.id},
            {QStringLiteral("node_id"), r.nodeId},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("full_name"), r.fullName()},
            {QStringLiteral("private"), r.isPrivate},
            {QStringLiteral("owner"), ownerJson(r.owner)},
            {QStringLiteral("html_url"), QStringLiteral("https://github.com/") + r.fullName()},
            {QStringLiteral("updated_at"), r.updatedAt}};
}

// An empty description is sent as JSON null, not an empty string, and default is always false.
QJsonObject labelJson(const Label &l)
{
    return {
        {QStringLiteral("id"), l.restId},
        {QStringLiteral("node_id"), l.nodeId},
        {QStringLiteral("name"), l.name},
        {QStringLiteral("color"), l.color},
        {QStringLiteral("description"), l.description.isEmpty() ? QJsonValue() : QJsonValue(l.description)},
        {QStringLiteral("default"), false}};
}

QString escapeHtml(const QString &text)
{
    return text.toHtmlEscaped();
}

// Markdown is not parsed: the whole text is HTML-escaped into one paragraph, e.g. "<b>x" gives
// "<p>&lt;b&gt;x</p>".
QString renderHtml(const QString &markdown)
{
    return QStringLiteral("<p>") + escapeHtml(markdown) + QStringLiteral("</p>");
}

// node_id and html_url come from the numeric id; comment 7 on issue 3 gets "IC_7" and an html_url
// ending "/issues/3#issuecomment-7". full adds body_text and body_html.
QJsonObject commentJson(const Repo &repo, const Issue &issue, const Comment &c, bool full)
{
    QJsonObject o{
        {QStringLiteral("id"), c.id},
        {QStringLiteral("node_id"), QStringLiteral("IC_%1").arg(c.id)},
        {QStringLiteral("html_url"), QStringLiteral("https://github.com/%1/issues/%2#issuecomment-%3")
                                         .arg(repo.fullName())
                                         .arg(issue.number)
                                         .arg(c.id)},
        {QStringLiteral("body"), c.body},
        {QStringLiteral("created_at"), c.createdAt},
        {QStringLiteral("updated_at"), c.updatedAt},
        {QStringLiteral("user"), QJsonObject{{QStringLiteral("login"), c.user.login},
                                             {QStringLiteral("avatar_url"), c.user.avatarUrl}}}};
    if (full) {
        o.insert(QLatin1String("body_text"), c.body);
        o.insert(QLatin1String("body_html"), renderHtml(c.body));
    }
    return o;
}

// per_page defaults to 30 and is clamped to 1..100; a non-numeric value parses as 0 and becomes 1.
// page is at least 1. E.g. 75 items, per_page=30, page=3 gives indexes 60..74, 15 items; a page
// past the end gives an empty array.
QJsonArray page(const QJsonArray &all, const QUrlQuery &query)
{
    const int perPage = std::clamp(query.hasQueryItem(QStringLiteral("per_page"))
                                       ? query.queryItemValue(QStringLiteral("per_page")).toInt()
                                       : 30,
                                   1, 100);
    const int pageNumber = std::max(1, query.hasQueryItem(QStringLiteral("page"))
                                           ? query.queryItemValue(QStringLiteral("page")).toInt()
                                           : 1);
    QJsonArray slice;
    // The start index is computed in qsizetype, so a large page number times perPage does not
    // overflow int.
    for (qsizetype i = qsizetype(pageNumber - 1) * perPage; i < all.size() && slice.size() < perPage; ++i)
        slice.append(all.at(i));
    return slice;
}

} // namespace

// args hold the captured path segments in order: owner or login, then repo, then issue number or
// comment id. Every answer starts as JSON, and mutating routes change m_data in place.
FakeGitHub::Answer FakeGitHub::answerRest(const RecordedRequest &request, const QStringList &args)
{
    Data &d = m_data;
    Answer a;
    a.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    // Arrays and objects are written compactly; any other value turns into an empty object.
    auto json = [&a](const QJsonValue &value, int status = 200) {
        a.status = status;
        a.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    };
    auto error = [&json](int status, const QString &message) {
        json(QJsonObject{{QStringLiteral("message"), message},
                         {QStringLiteral("documentation_url"),
                          QStringLiteral("https://docs.github.com/rest")}},
             status);
    };
    const QString route = restRoute(request.method, request.path);
    // Full comment bodies are returned only when the Accept header contains "full+json".
    const bool full = request.header("Accept").contains("full+json");
    // An empty or invalid body gives an empty object, so lookups in payload yield undefined values
    // instead of failing.
    const QJsonObject payload = QJsonDocument::fromJson(request.body).object();

    // repo stays null when fewer than two segments were captured or no such repository exists.
    Repo *repo = args.size() >= 2 ? d.repo(args.at(0), args.at(1)) : nullptr;
    Issue *issue = nullptr;
    // The issue is looked up only for routes with :number; if numbers repeat, the last match wins.
    if (repo && args.size() >= 3 && route.contains(u":number")) {
        for (Issue &i : repo->issues) {
            if (i.number == args.at(2).toInt())
                issue = &i;
        }
    }
    Comment *comment = nullptr;
    Issue *commentIssue = nullptr;
    // The comment is searched across every issue of the repo, and its owning issue is kept for the
    // PATCH and DELETE branches.
    if (repo && args.size() >= 3 && route.contains(u":id")) {
        for (Issue &i : repo->issues) {
            for (Comment &c : i.comments) {
                if (c.id == args.at(2).toLongLong()) {
                    comment = &c;
                    commentIssue = &i;
                }
            }
        }
    }

    // The rate_limit reply is built from literals and does not change between calls; the same
    // object appears under resources.core and rate.
    if (route == u"GET /rate_limit") {
        const QJsonObject core{{QStringLiteral("limit"), 5000},
                               {QStringLiteral("remaining"), 4999},
                               {QStringLiteral("reset"), 1700000000},
                               {QStringLiteral("used"), 1}};
        json(QJsonObject{{QStringLiteral("resources"), QJsonObject{{QStringLiteral("core"), core}}},
                         {QStringLiteral("rate"), core}});
    } else if (route == u"GET /user") {
        json(QJsonObject{{QStringLiteral("login"), d.viewer.login},
                         {QStringLiteral("id"), 1},
                         {QStringLiteral("name"), d.viewerName},
                         {QStringLiteral("avatar_url"), d.viewer.avatarUrl}});
    } else if (route == u"GET /user/orgs") {
        // A classic token may list memberships only with read:org (or a stronger org scope) or user.
        if (d.scopes) {
            const QByteArray scopes = *d.scopes;
            bool allowed = false;
            // Scopes are comma separated and trimmed, e.g. "repo, read:org" is allowed. When no
            // scopes are set, the check is skipped.
            for (const QByteArray &part : scopes.split(',')) {
                const QByteArray s = part.trimmed();
                allowed = allowed || s == "read:org" || s == "admin:org" || s == "write:org" || s == "user";
            }
            if (!allowed) {
                error(403, QStringLiteral(
                               "You need at least read:org scope or user scope to list your organizations."));
                return a;
            }
        }
        QJsonArray orgs;
        for (const QString &org : d.orgs)
            orgs.append(QJsonObject{{QStringLiteral("login"), org}});
        json(page(orgs, request.query));
    } else if (route == u"GET /users/:login/orgs") {
        // Only the viewer's own login answers, compared case-insensitively, and it lists
        // publicOrgs rather than orgs.
        if (args.value(0).compare(d.viewer.login, Qt::CaseInsensitive) != 0) {
            error(404, QStringLiteral("Not Found"));
            return a;
        }
        QJsonArray orgs;
        for (const QString &org : d.publicOrgs)
            orgs.append(QJsonObject{{QStringLiteral("login"), org}});
        json(page(orgs, request.query));
    } else if (route == u"GET /user/repos") {
        QJsonArray repos;
        for (const Repo &r : d.repos)
            repos.append(repoJson(r));
        json(page(repos, request.query));
    } else if (!repo && route.contains(u":owner")) {
        error(404, QStringLiteral("Not Found"));
    } else if (route == u"GET /repos/:owner/:repo") {
        json(repoJson(*repo));
    } else if (route == u"GET /repos/:owner/:repo/labels") {
        QJsonArray labels;
        for (const Label &l : repo->labels)
            labels.append(labelJson(l));
        json(page(labels, request.query));
    } else if (route == u"GET /repos/:owner/:repo/issues/:number/comments") {
        if (!issue) {
            error(404, QStringLiteral("Not Found"));
            return a;
        }
        QJsonArray comments;
        for (const Comment &c : issue->comments)
            comments.append(commentJson(*repo, *issue, c, full));
        json(page(comments, request.query));
    } else if (route == u"POST /repos/:owner/:repo/issues/:number/comments") {
        if (!issue) {
            error(404, QStringLiteral("Not Found"));
            return a;
        }
        // A missing or non-string body gives 422. A new comment gets a fresh id, the viewer as
        // author and equal created and updated times, and is answered with 201.
        if (!payload.value(QLatin1String("body")).isString()) {
            error(422, QStringLiteral("Invalid request.\n\n\"body\" wasn't supplied."));
            return a;
        }
        Comment c;
        c.id = d.newId();
        c.body = payload.value(QLatin1String("body")).toString();
        c.user = d.viewer;
        c.createdAt = c.updatedAt = timestamp();
        issue->comments.append(c);
        json(commentJson(*repo, *issue, c, full), 201);
    } else if (route == u"PATCH /repos/:owner/:repo/issues/comments/:id") {
        if (!comment) {
            error(404, QStringLiteral("Not Found"));
            return a;
        }
        // A missing body field becomes an empty string.
        comment->body = payload.value(QLatin1String("body")).toString();
        comment->updatedAt = timestamp();
        json(commentJson(*repo, *commentIssue, *comment, full));
    } else if (route == u"DELETE /repos/:owner/:repo/issues/comments/:id") {
        if (!comment) {
            error(404, QStringLiteral("Not Found"));
            return a;
        }
        const qint64 id = comment->id;
        // Removes by id from the owning issue, then answers 204 with no headers and no body.
        commentIssue->comments.removeIf([id](const Comment &c) { return c.id == id; });
        a.status = 204;
        a.headers.clear();
        a.body.clear();
    } else if (route == u"POST /markdown") {
        // The JSON content type is replaced: this route returns HTML rendered from the "text"
        // field.
        a.headers = {{"Content-Type", "text/html;charset=utf-8"}};
        a.body = renderHtml(payload.value(QLatin1String("text")).toString()).toUtf8();
    } else {
        // Any route not matched above gets 404.
        error(404, QStringLiteral("Not Found"));
    }
    return a;
}

} // namespace fakegithub
