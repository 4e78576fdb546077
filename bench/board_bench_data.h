#pragma once

#include "model/board_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

// Made-up but GitHub-shaped data for the board benchmarks: a fixed seed, so every run measures the
// same work.
namespace board_bench {

inline const QStringList kRepos{QStringLiteral("acme/web"), QStringLiteral("acme/api"),
                                QStringLiteral("acme/docs"), QStringLiteral("partner/sdk")};
inline const QStringList kLabels{
    QStringLiteral("bug"),     QStringLiteral("enhancement"),    QStringLiteral("ui"),
    QStringLiteral("backend"), QStringLiteral("priority: high"), QStringLiteral("good first issue")};
inline const QStringList kWords{QStringLiteral("login"),  QStringLiteral("crash"),   QStringLiteral("board"),
                                QStringLiteral("search"), QStringLiteral("slow"),    QStringLiteral("card"),
                                QStringLiteral("sync"),   QStringLiteral("offline"), QStringLiteral("label"),
                                QStringLiteral("drag")};
inline const QStringList kOptions{QStringLiteral("o-todo"), QStringLiteral("o-doing"),
                                  QStringLiteral("o-review"), QStringLiteral("o-done"),
                                  QStringLiteral("o-closed")};

inline QString sentence(QRandomGenerator &rng, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out.append(kWords[rng.bounded(int(kWords.size()))]);
    return out.join(QLatin1Char(' '));
}

inline QJsonObject repoObject(const QString &fullName)
{
    const QStringList parts = fullName.split(QLatin1Char('/'));
    return QJsonObject{{QStringLiteral("name"), parts.value(1)},
                       {QStringLiteral("owner"), QJsonObject{{QStringLiteral("login"), parts.value(0)}}}};
}

// One GetProjectItems item node as GitHub sends it.
inline QJsonObject itemNode(QRandomGenerator &rng, int i)
{
    const int kind = rng.bounded(10); // 0: draft, 1-2: pull request, else issue
    QJsonObject content;
    if (kind == 0) {
        content = QJsonObject{
            {QStringLiteral("__typename"), QStringLiteral("DraftIssue")},
            {QStringLiteral("id"), QStringLiteral("DI_%1").arg(i)},
            {QStringLiteral("title"), sentence(rng, 5)},
            {QStringLiteral("body"), sentence(rng, 40)},
            {QStringLiteral("createdAt"), QStringLiteral("2024-03-01T10:00:00Z")},
            {QStringLiteral("updatedAt"), QStringLiteral("2024-03-02T10:00:00Z")},
            {QStringLiteral("creator"),
             QJsonObject{{QStringLiteral("login"), QStringLiteral("ann")},
                         {QStringLiteral("avatarUrl"), QStringLiteral("https://avatars.example/ann")}}}};
    } else {
        QJsonArray labels;
        for (int l = 0; l < 3; ++l) {
            const int which = rng.bounded(int(kLabels.size()));
            labels.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("LA_%1").arg(which)},
                                      {QStringLiteral("name"), kLabels[which]},
                                      {QStringLiteral("color"), QStringLiteral("d73a4a")}});
        }
        const bool pr = kind <= 2;
        content = QJsonObject{
            {QStringLiteral("__typename"), pr ? QStringLiteral("PullRequest") : QStringLiteral("Issue")},
            {QStringLiteral("id"), QStringLiteral("I_%1").arg(i)},
            {QStringLiteral("number"), i + 1},
            {QStringLiteral("title"), sentence(rng, 6)},
            {QStringLiteral("body"), sentence(rng, 60)},
            {pr ? QStringLiteral("prState") : QStringLiteral("state"), QStringLiteral("OPEN")},
            {QStringLiteral("url"), QStringLiteral("https://github.com/acme/web/issues/%1").arg(i + 1)},
            {QStringLiteral("createdAt"), QStringLiteral("2024-03-01T10:00:00Z")},
            {QStringLiteral("updatedAt"), QStringLiteral("2024-03-02T10:00:00Z")},
            {QStringLiteral("author"),
             QJsonObject{{QStringLiteral("login"), QStringLiteral("bob")},
                         {QStringLiteral("avatarUrl"), QStringLiteral("https://avatars.example/bob")}}},
            {QStringLiteral("repository"), repoObject(kRepos[rng.bounded(int(kRepos.size()))])},
            {QStringLiteral("labels"), QJsonObject{{QStringLiteral("nodes"), labels}}},
            {QStringLiteral("assignees"),
             QJsonObject{{QStringLiteral("nodes"),
                          QJsonArray{QJsonObject{{QStringLiteral("login"), QStringLiteral("cy")},
                                                 {QStringLiteral("avatarUrl"),
                                                  QStringLiteral("https://avatars.example/cy")}}}}}},
            {QStringLiteral("comments"), QJsonObject{{QStringLiteral("totalCount"), rng.bounded(20)}}}};
    }
    const QString option = kOptions[rng.bounded(int(kOptions.size()))];
    const QJsonArray values{
        QJsonObject{{QStringLiteral("__typename"), QStringLiteral("ProjectV2ItemFieldTextValue")},
                    {QStringLiteral("text"), QStringLiteral("x")},
                    {QStringLiteral("field"), QJsonObject{{QStringLiteral("id"), QStringLiteral("F_text")}}}},
        QJsonObject{
            {QStringLiteral("__typename"), QStringLiteral("ProjectV2ItemFieldSingleSelectValue")},
            {QStringLiteral("optionId"), option},
            {QStringLiteral("name"), option.mid(2)},
            {QStringLiteral("field"), QJsonObject{{QStringLiteral("id"), QStringLiteral("F_status")}}}}};
    // Updated within the last 30 days, so done lanes split their cards.
    const QString updated =
        QStringLiteral("2024-05-%1T12:00:00Z").arg(1 + rng.bounded(28), 2, 10, QLatin1Char('0'));
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("PVTI_%1").arg(i)},
                       {QStringLiteral("type"),
                        kind == 0 ? QStringLiteral("DRAFT_ISSUE")
                                  : (kind <= 2 ? QStringLiteral("PULL_REQUEST") : QStringLiteral("ISSUE"))},
                       {QStringLiteral("updatedAt"), updated},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("fieldValues"), QJsonObject{{QStringLiteral("nodes"), values}}}};
}

inline quorvel::ProjectField statusField()
{
    quorvel::ProjectField field;
    field.id = QStringLiteral("F_status");
    field.name = QStringLiteral("Status");
    field.dataType = QStringLiteral("SINGLE_SELECT");
    const QStringList names{QStringLiteral("Todo"), QStringLiteral("Doing"), QStringLiteral("Review"),
                            QStringLiteral("Done")};
    for (int i = 0; i < names.size(); ++i) // "o-closed" is no option: those cards go to "No status"
        field.options.append({kOptions[i], names[i], QStringLiteral("GRAY")});
    return field;
}

} // namespace board_bench
