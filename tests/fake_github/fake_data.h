#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The in-memory world of the fake GitHub: one viewer, their projects and repositories. Tests read
// and change it directly to play the part of someone editing on GitHub.
namespace fakegithub {

struct User {
    QString login;
    QString avatarUrl;
};

struct Label {
    QString nodeId;
    qint64 restId = 0;
    QString name;
    QString color;
    QString description;
};

struct Comment {
    qint64 id = 0;
    QString body;
    User user;
    QString createdAt;
    QString updatedAt;
};

// An issue or a pull request.
struct Issue {
    QString nodeId;
    int number = 0;
    bool pullRequest = false;
    QString title;
    QString body;
    QString state = QStringLiteral("OPEN"); // OPEN, CLOSED (and MERGED for pull requests)
    QString createdAt;
    QString updatedAt;
    User author;
    QStringList labelIds; // node ids of the repository's labels
    QList<User> assignees;
    QList<Comment> comments;
};

struct Repo {
    qint64 id = 0;
    QString nodeId;
    QString owner;
    QString name;
    bool isPrivate = false;
    QString updatedAt;
    QList<Label> labels;
    QList<Issue> issues;
    [[nodiscard]] QString fullName() const { return owner + u'/' + name; }
};

struct FieldOption {
    QString id;
    QString name;
    QString color = QStringLiteral("GRAY");
};

struct Field {
    QString id;
    QString name;
    QString dataType; // TITLE, TEXT, NUMBER, DATE, SINGLE_SELECT, ITERATION, ...
    QList<FieldOption> options;
};

struct Draft {
    QString nodeId;
    QString title;
    QString body;
    QString createdAt;
    QString updatedAt;
    User creator;
};

struct Item {
    QString id;
    QString type;      // ISSUE, PULL_REQUEST, DRAFT_ISSUE
    QString contentId; // the issue's, pull request's or draft's node id
    std::optional<Draft> draft;
    QString updatedAt;
    // Field id to value: the option id of a single-select field, else text, number or date.
    QMap<QString, QJsonValue> values;
};

struct Project {
    QString id;
    int number = 0;
    QString title;
    QString url;
    bool closed = false;
    QString owner; // an organisation's login (or another user's); empty = the viewer's own board
    bool ownerIsOrganization = false;
    QStringList repositories; // owner/name of the linked repositories
    QList<Field> fields;
    QList<Item> items;
};

// An organisation as GitHub's GraphQL API shows it to the token.
struct Organization {
    QString login;
    bool member = true; // listed in viewer.organizations
    // GitHub's FORBIDDEN message when the organisation refuses the token (SAML enforcement, an OAuth
    // app restriction, a fine-grained token of another owner); empty = its boards can be read.
    QString refusal;
    QString ssoUrl; // sent as `x-github-sso: required; url=<ssoUrl>` with the refusal
};

struct Data {
    User viewer{QStringLiteral("octocat"), QStringLiteral("https://avatars.githubusercontent.com/u/1")};
    QJsonValue viewerName = QStringLiteral("The Octocat");
    QStringList orgs;       // every organisation the viewer belongs to
    QStringList publicOrgs; // the memberships that are public
    // The x-oauth-scopes header of every answer; empty optional = the header is left out.
    std::optional<QByteArray> scopes = QByteArray("repo, project, read:org");
    // Tokens GitHub accepts; empty = any non-empty token.
    QStringList acceptedTokens;
    QList<Project> projects;
    QList<Repo> repos;
    QList<Organization> organizations;
    qint64 nextId = 1000;

    // Lookups; null when there is no such thing.
    Project *project(const QString &id);
    Item *item(Project &project, const QString &itemId);
    Repo *repo(const QString &owner, const QString &name);
    Repo *repoByFullName(const QString &fullName);
    Repo *repoByNodeId(const QString &nodeId);
    Issue *issueByNodeId(const QString &nodeId, Repo **repo = nullptr);
    Item *itemByContent(const QString &contentId, Project **project = nullptr);

    // Builders for tests; every id is generated.
    Repo &addRepo(const QString &owner, const QString &name);
    Label &addLabel(Repo &repo, const QString &name, const QString &color = QStringLiteral("ededed"));
    Issue &addIssue(Repo &repo, const QString &title, bool pullRequest = false);
    Project &addProject(const QString &title, const QStringList &optionNames = {QStringLiteral("Todo"),
                                                                                QStringLiteral("In Progress"),
                                                                                QStringLiteral("Done")});
    // A board of an organisation (added to `organizations` as a member one when new), numbered
    // among that organisation's boards.
    Project &addOrganizationProject(const QString &organization, const QString &title);
    Organization *organization(const QString &login);
    // A member organisation; change what it refuses or whether the viewer is in it on the result.
    Organization &addOrganization(const QString &login);
    Item &addIssueItem(Project &project, const Issue &issue, const QString &optionId = {});
    Item &addDraftItem(Project &project, const QString &title, const QString &body = {},
                       const QString &optionId = {});
    // The Status field of a project made by addProject.
    static Field *statusField(Project &project);

    QString newNodeId(const QString &prefix);
    qint64 newId() { return nextId++; }

    // Loads the JSON form (see fixtures/sample.json); unknown members are ignored.
    static Data fromJson(const QJsonObject &json);
};

// The current time as GitHub writes it.
QString timestamp();

} // namespace fakegithub
