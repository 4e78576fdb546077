#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The records the whole interface works with. Plain data: value semantics, cheap to copy
// (QString and QList are implicitly shared), convertible to and from JSON without loss.
namespace quorvel {

struct Label {
    QString id;
    QString name;
    QString color; // six hex digits, no leading '#'
    bool operator==(const Label &) const = default;
};

struct User {
    QString login;
    QString avatarUrl;
    bool operator==(const User &) const = default;
};

} // namespace quorvel

// Plain values over implicitly shared Qt types: a list of them may move their bytes when it grows.
Q_DECLARE_TYPEINFO(quorvel::Label, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(quorvel::User, Q_RELOCATABLE_TYPE);

namespace quorvel {

struct Project {
    QString id;
    QString title;
    int number = 0;
    QString url;
    bool closed = false;
    bool operator==(const Project &) const = default;
};

struct Board {
    Project project;
    QList<QString> linkedRepos;
    QList<QString> sampleItemRepos;
    std::optional<QString> repoFullName;
    QString owner; // the login of the user or organisation the board belongs to
    bool ownerIsOrganization = false;
    bool operator==(const Board &) const = default;
};

// An organisation whose boards GitHub would not show to this token, with GitHub's reason and
// the page where that is put right (its single sign-on, or the organisation's app settings).
struct RefusedOwner {
    QString login;
    QString reason;
    QString fixUrl;
    bool operator==(const RefusedOwner &) const = default;
};

struct BoardList {
    QString viewerLogin;
    QList<Board> boards; // the viewer's own first, then each organisation's
    QList<RefusedOwner> refused;
    bool operator==(const BoardList &) const = default;
};

struct FieldOption {
    QString id;
    QString name;
    QString color; // GitHub's option colour name: "GRAY", "BLUE", ...
    bool operator==(const FieldOption &) const = default;
};

struct ProjectField {
    QString id;
    QString name;
    QString dataType;
    QList<FieldOption> options; // single-select fields only
    bool operator==(const ProjectField &) const = default;
};

struct ProjectColumns {
    QList<ProjectField> fields;
    std::optional<ProjectField> statusField;
    bool operator==(const ProjectColumns &) const = default;
};

inline constexpr auto kNoStatusColumnId = "__no_status__";

struct Column {
    QString id; // option id, or "__no_status__"
    QString name;
    QString color;
    int count = 0; // cards in the lane before the search is applied
    bool operator==(const Column &) const = default;
};

struct Card {
    QString itemId; // "local:..." for a card that exists only in the change queue
    std::optional<int> issueNumber;
    QString title;
    QString body;
    QString url;
    QList<Label> labels;
    QList<User> assignees;
    int commentCount = 0;
    std::optional<QString> statusOptionId;
    std::optional<QString> statusName;
    QString type; // "ISSUE", "PULL_REQUEST", "DRAFT_ISSUE" or another value
    QString author;
    QString authorAvatar;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> issueNodeId;
    std::optional<QString> state; // "OPEN", "CLOSED", "MERGED" (pull requests) or null
    std::optional<QString> sourceRepoFullName;
    bool operator==(const Card &) const = default;
};

} // namespace quorvel

Q_DECLARE_TYPEINFO(quorvel::Card, Q_RELOCATABLE_TYPE);

namespace quorvel {

using CardList = QList<Card>;

} // namespace quorvel
