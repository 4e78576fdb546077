/*
 * Answers the demo's REST calls. answerDemoRest matches the method and the path segments, and the
 * rest* helpers build GitHub-shaped JSON from the database. Reads return changed false, while
 * posting, editing and deleting a comment change the database and return changed true. An
 * unmatched path or method, or a missing repository, issue or comment, is refused with 404 through
 * notFound, and a blank comment body is refused with 422. Every list answer goes through
 * listAnswer, which puts the whole list on page 1.
 */
#include "demo/demo_answers_p.h"
#include "demo/demo_markdown.h"
#include "demo/demo_operations.h"

#include <algorithm>

namespace quorvel {

using namespace demo_detail;

namespace {

QJsonObject restUser(const QString &login)
{
    // The avatar is an empty string, not null.
    return {{QStringLiteral("login"), login}, {QStringLiteral("avatar_url"), QString()}};
}

QJsonObject restRepo(const DemoRepo &r)
{
    // Every repository is reported as public and not a fork.
    return {{QStringLiteral("id"), r.id},
            {QStringLiteral("node_id"), r.nodeId},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("full_name"), r.fullName()},
            {QStringLiteral("private"), false},
            {QStringLiteral("fork"), false},
            {QStringLiteral("description"), r.description},
            {QStringLiteral("owner"), restUser(r.owner)}};
}

QJsonArray restLabels(const DemoRepo &r)
{
    QJsonArray labels;
    qint64 position = 0;
    for (const DemoLabel &l : r.labels) {
        labels.append(QJsonObject{
            {QStringLiteral("id"), r.id * 100 + position++},
            {QStringLiteral("name"), l.name},
            {QStringLiteral("color"), l.color},
            {QStringLiteral("description"), l.description ? QJsonValue(*l.description) : QJsonValue::Null}});
    }
    return labels;
}

QJsonObject restComment(const DemoComment &c)
{
    return {{QStringLiteral("id"), c.id},
            {QStringLiteral("body"), c.body},
            {QStringLiteral("body_html"), renderDemoMarkdown(c.body)},
            {QStringLiteral("html_url"), QString()},
            {QStringLiteral("created_at"), c.createdAt},
            {QStringLiteral("updated_at"), c.updatedAt},
            {QStringLiteral("user"), restUser(c.author)}};
}

[[noreturn]] void notFound()
{
    refuse(404, notFoundText());
}

QString commentBody(const QJsonValue &body)
{
    // A body that is not an object, or has no string "body", reads as empty and is refused with
    // 422.
    const QString text = body.toObject().value(QLatin1String("body")).toString();
    if (text.trimmed().isEmpty())
        refuse(422, QStringLiteral("Body cannot be blank."));
    return text;
}

// Everything in one page: a later page is empty.
DemoOutcome listAnswer(const QMap<QString, QString> &params, const QJsonArray &list)
{
    // A missing or non-numeric page reads as 0, so it gets the full list just like page 1.
    // Answering a list never changes the database.
    if (params.value(QStringLiteral("page")).toInt() > 1)
        return {QJsonArray(), false};
    return {list, false};
}

QStringList pathSegments(const QString &path)
{
    QString clean = path;
    // The query part is cut off and empty segments are skipped, so trailing or doubled slashes do
    // not matter.
    const qsizetype query = clean.indexOf(QLatin1Char('?'));
    if (query >= 0)
        clean.truncate(query);
    return clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

DemoOutcome issueComments(DemoDatabase &db, const QString &method, const QString &repoName,
                          const QString &number, const QMap<QString, QString> &params, const QJsonValue &body,
                          const QString &now)
{
    bool isNumber = false;
    // A non-numeric issue number is not found, and neither is a number with no content in that
    // repository.
    const int n = number.toInt(&isNumber);
    DemoContent *content = isNumber ? db.contentByNumber(repoName, n) : nullptr;
    if (!content)
        notFound();

    if (method == QLatin1String("GET")) {
        std::vector<DemoComment> comments;
        // Collects the issue's comments and sorts them by ascending id.
        std::copy_if(db.comments.begin(), db.comments.end(), std::back_inserter(comments),
                     [&](const DemoComment &c) { return c.contentId == content->id; });
        std::stable_sort(comments.begin(), comments.end(),
                         [](const DemoComment &a, const DemoComment &b) { return a.id < b.id; });
        QJsonArray list;
        for (const DemoComment &c : comments)
            list.append(restComment(c));
        return listAnswer(params, list);
    }

    const QString text = commentBody(body);
    // The new comment's author is the viewer, and both of its timestamps are now. The issue's
    // updatedAt moves to now as well.
    const DemoComment comment{db.nextId++, content->id, text, db.viewer, now, now};
    db.comments.push_back(comment);
    content->updatedAt = now;
    return {restComment(comment), true};
}

DemoOutcome oneComment(DemoDatabase &db, const QString &method, const QString &id, const QJsonValue &body,
                       const QString &now)
{
    bool isNumber = false;
    const qint64 commentId = id.toLongLong(&isNumber);
    DemoComment *comment = isNumber ? db.comment(commentId) : nullptr;
    if (!comment)
        notFound();
    if (method == QLatin1String("DELETE")) {
        // The answer is undefined, which stands for an empty 204 reply.
        std::erase_if(db.comments, [&](const DemoComment &c) { return c.id == commentId; });
        return {QJsonValue(QJsonValue::Undefined), true};
    }
    comment->body = commentBody(body);
    comment->updatedAt = now;
    return {restComment(*comment), true};
}

} // namespace

DemoOutcome answerDemoRest(DemoDatabase &db, const QString &methodIn, const QString &path,
                           const QMap<QString, QString> &params, const QJsonValue &body, qint64 nowMs)
{
    // The method is compared in upper case, so 'get' is accepted as well as 'GET'.
    const QString method = methodIn.toUpper();
    const QStringList s = pathSegments(path);
    const QString now = demoTimeText(nowMs);
    // is(i, word) is false when segment i does not exist, so the checks below never index past the
    // end.
    const auto is = [&](qsizetype i, const char *word) {
        return s.size() > i && s.at(i) == QLatin1String(word);
    };
    const bool get = method == QLatin1String("GET");

    // POST /markdown renders the body's "text" field and answers with the HTML string.
    if (s.size() == 1 && is(0, "markdown") && method == QLatin1String("POST"))
        return {renderDemoMarkdown(body.toObject().value(QLatin1String("text")).toString()), false};

    if (is(0, "user") && get) {
        if (s.size() == 1) {
            // A fixed profile for the viewer, with id 1 and no email.
            return {QJsonObject{{QStringLiteral("login"), db.viewer},
                                {QStringLiteral("id"), 1},
                                {QStringLiteral("avatar_url"), QString()},
                                {QStringLiteral("name"), QStringLiteral("Demo")},
                                {QStringLiteral("email"), QJsonValue::Null}},
                    false};
        }
        if (s.size() == 2 && is(1, "repos")) {
            QJsonArray repos;
            for (const DemoRepo &r : db.repos)
                repos.append(restRepo(r));
            return listAnswer(params, repos);
        }
        // The demo has no organizations, so this is always an empty list.
        if (s.size() == 2 && is(1, "orgs"))
            return listAnswer(params, QJsonArray());
    }

    if (is(0, "repos") && s.size() >= 3) {
        // The owner and name come from segments 1 and 2, so /repos/o/r/labels gives 'o/r'.
        const QString repoName = s.at(1) + QLatin1Char('/') + s.at(2);
        if (s.size() == 3 && get) {
            const DemoRepo *repo = db.repoByFullName(repoName);
            if (!repo)
                notFound();
            return {restRepo(*repo), false};
        }
        if (s.size() == 4 && is(3, "labels") && get) {
            const DemoRepo *repo = db.repoByFullName(repoName);
            if (!repo)
                notFound();
            return listAnswer(params, restLabels(*repo));
        }
        // /repos/o/r/issues/5/comments lists the comments of issue 5 (GET) or adds one (POST).
        if (s.size() == 6 && is(3, "issues") && is(5, "comments") && (get || method == QLatin1String("POST")))
            return issueComments(db, method, repoName, s.at(4), params, body, now);
        // /repos/o/r/issues/comments/9 edits or deletes comment 9. The repository in the path is
        // not checked against the comment.
        if (s.size() == 6 && is(3, "issues") && is(4, "comments") &&
            (method == QLatin1String("PATCH") || method == QLatin1String("DELETE")))
            return oneComment(db, method, s.at(5), body, now);
    }

    // Everything else is refused with 404, including a known path called with another method.
    notFound();
}

} // namespace quorvel
