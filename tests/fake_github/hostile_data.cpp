/*
 * Builds test data whose titles, bodies and comments carry HTML tags and escaped entities.
 * markers() returns a fixed list of such fragments. addBoard creates a "website" repository with a
 * labelled issue that has a markup-laden comment, adds three more issues, one with an img tag in
 * its title, and puts all four into a new board's first lane.
 */
#include "hostile_data.h"

namespace fakegithub::hostile {

QStringList markers()
{
    return {QStringLiteral("<h1>"), QStringLiteral("<h2>"), QStringLiteral("<b>"),  QStringLiteral("<i>"),
            QStringLiteral("<img"), QStringLiteral("&lt;"), QStringLiteral("&amp;")};
}

QString pictureTitle(const QString &base)
{
    // The title is an img tag whose src joins base and kPicturePath, followed by the word
    // "picture".
    return QStringLiteral("<img src=\"%1%2\" width=\"300\" height=\"200\"> picture").arg(base, kPicturePath);
}

Project &addBoard(Data &data, const QString &pictureBase)
{
    Repo &repo = data.addRepo(data.viewer.login, QStringLiteral("website"));
    Label &label = data.addLabel(repo, kLabel, QStringLiteral("d73a4a"));
    label.description = kLabelDescription;
    const QString labelId = label.nodeId;

    Project &project =
        data.addProject(kBoard, {kLane, QStringLiteral("In Progress"), QStringLiteral("Done")});
    project.repositories = {repo.fullName()};
    // The lane is the first option of the board's status field.
    const QString lane = Data::statusField(project)->options.first().id;

    Issue &titled = data.addIssue(repo, kTitle);
    titled.body = kBody;
    titled.labelIds = {labelId};
    Comment comment;
    comment.id = data.newId();
    comment.body = QStringLiteral("<h1>Shout</h1> &lt;i&gt; comment");
    comment.user = data.viewer;
    comment.createdAt = comment.updatedAt = timestamp();
    titled.comments.append(comment);
    const Issue first = titled;
    const Issue shortTitle = data.addIssue(repo, kShortTitle);
    const Issue ordinary = data.addIssue(repo, kOrdinaryTitle);
    const Issue picture = data.addIssue(repo, pictureTitle(pictureBase));
    for (const Issue &issue : {first, shortTitle, ordinary, picture})
        data.addIssueItem(project, issue, lane);
    return project;
}

} // namespace fakegithub::hostile
