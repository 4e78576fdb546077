#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The demo board's made-up GitHub: plain records kept in memory while the demo runs and stored
// whole as JSON text under "demo:db" in "demo-board.json".
namespace quorvel {

inline constexpr int kDemoDatabaseVersion = 1;
inline constexpr auto kDemoStoreFile = "demo-board.json";
inline constexpr auto kDemoStoreKey = "demo:db";

struct DemoOption {
    QString id;
    QString name;
    QString color;
    bool operator==(const DemoOption &) const = default;
};

struct DemoProject {
    QString id;
    QString title;
    int number = 0;
    QStringList repos; // linked repositories, "owner/name"
    QString statusFieldId;
    std::vector<DemoOption> options;
    bool operator==(const DemoProject &) const = default;
};

struct DemoLabel {
    QString id;
    QString name;
    QString color; // six hex digits
    std::optional<QString> description;
    bool operator==(const DemoLabel &) const = default;
};

struct DemoRepo {
    qint64 id = 0;
    QString nodeId;
    QString owner;
    QString name;
    QString description;
    std::vector<DemoLabel> labels;
    int nextNumber = 1; // the number the next converted draft gets
    [[nodiscard]] QString fullName() const { return owner + QLatin1Char('/') + name; }
    bool operator==(const DemoRepo &) const = default;
};

struct DemoContent {
    QString id;
    QString kind;                // "Issue", "PullRequest" or "DraftIssue"
    std::optional<QString> repo; // "owner/name"; none for drafts
    std::optional<int> number;   // none for drafts
    QString title;
    QString body;
    std::optional<QString> state; // "OPEN" or "CLOSED"; none for drafts
    QString author;
    QStringList labelIds;
    QStringList assignees;
    QString createdAt;
    QString updatedAt;
    bool operator==(const DemoContent &) const = default;
};

struct DemoItem {
    QString id;
    QString projectId;
    QString contentId;
    std::optional<QString> statusOptionId;
    QString updatedAt;
    bool operator==(const DemoItem &) const = default;
};

struct DemoComment {
    qint64 id = 0;
    QString contentId;
    QString body;
    QString author;
    QString createdAt;
    QString updatedAt;
    bool operator==(const DemoComment &) const = default;
};

// The whole demo. Lists keep their order: the order of items is the order of the cards.
struct DemoDatabase {
    int v = kDemoDatabaseVersion;
    QString viewer;
    std::vector<DemoProject> projects;
    std::vector<DemoRepo> repos;
    std::vector<DemoContent> contents;
    std::vector<DemoItem> items;
    std::vector<DemoComment> comments;
    qint64 nextId = 5000; // next free number for new drafts, comments and converted issues
    bool operator==(const DemoDatabase &) const = default;

    // Lookups; null when there is no such record. Repositories match their name without regard
    // to letter case, as GitHub does.
    [[nodiscard]] DemoProject *project(const QString &id);
    [[nodiscard]] DemoRepo *repoByFullName(const QString &fullName);
    [[nodiscard]] DemoRepo *repoByNodeId(const QString &nodeId);
    [[nodiscard]] DemoContent *content(const QString &id);
    [[nodiscard]] DemoContent *contentByNumber(const QString &repoFullName, int number);
    [[nodiscard]] DemoItem *item(const QString &id);
    [[nodiscard]] DemoComment *comment(qint64 id);
    [[nodiscard]] const DemoContent *content(const QString &id) const
    {
        return const_cast<DemoDatabase *>(this)->content(id);
    }
    [[nodiscard]] const DemoItem *item(const QString &id) const
    {
        return const_cast<DemoDatabase *>(this)->item(id);
    }
    [[nodiscard]] int commentCount(const QString &contentId) const;
};

// ISO 8601 UTC text with milliseconds ("2024-05-01T09:30:00.000Z") of a time in ms since the epoch.
[[nodiscard]] QString demoTimeText(qint64 msSinceEpoch);

[[nodiscard]] QJsonObject demoDatabaseToJson(const DemoDatabase &db);
[[nodiscard]] QString demoDatabaseToText(const DemoDatabase &db);
// A stored text counts only when it is JSON with `v` 1 and a list of `items`; anything else is
// none, and the caller starts a fresh demo.
[[nodiscard]] std::optional<DemoDatabase> demoDatabaseFromText(const QString &text);

} // namespace quorvel
