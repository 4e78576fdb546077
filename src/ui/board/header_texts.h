#pragma once

#include "board/board_rules.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace quorvel {

class RateLimits;

// What the board's header and its filter strip say, as plain facts the board view gathers.
struct HeaderFacts {
    QString boardTitle;
    std::optional<QString> homeRepo;
    bool showAllRepos = false;
    int thisRepoCount = 0;
    int allReposCount = 0;
    std::optional<int> matchCount; // while searching
    bool online = true;
    bool fetching = false;
    qint64 itemsUpdatedAt = 0;
    QString refreshError;    // GitHub's message of a failed refresh of a board on screen
    int hiddenCount = 0;     // cards of other repositories left out
    QList<RepoCount> hidden; // the same, by repository
    int activeLabelCount = 0;
};

// The board header's texts: the title and repository, the repo scope's counts, the search's match
// count, the sync line, the rate-limit line, and the strip of what the filters hide. Each property
// says when it changes, and only then.
class HeaderTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board view")
    Q_PROPERTY(QString boardTitle READ boardTitle NOTIFY boardTitleChanged)
    Q_PROPERTY(QString homeRepo READ homeRepo NOTIFY homeRepoChanged)
    Q_PROPERTY(bool hasHomeRepo READ hasHomeRepo NOTIFY homeRepoChanged)
    Q_PROPERTY(bool showAllRepos READ showAllRepos NOTIFY showAllReposChanged)
    Q_PROPERTY(int thisRepoCount READ thisRepoCount NOTIFY repoCountsChanged)
    Q_PROPERTY(int allReposCount READ allReposCount NOTIFY repoCountsChanged)
    Q_PROPERTY(QString matchCountText READ matchCountText NOTIFY matchCountTextChanged)
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
    Q_PROPERTY(bool fetching READ fetching NOTIFY fetchingChanged)
    Q_PROPERTY(qint64 itemsUpdatedAt READ itemsUpdatedAt NOTIFY itemsUpdatedAtChanged)
    // "Waiting for GitHub's rate limit — resumes at 14:05" while replay waits for a limit; else empty.
    Q_PROPERTY(QString rateLimitText READ rateLimitText NOTIFY rateLimitTextChanged)
    Q_PROPERTY(QString refreshErrorText READ refreshErrorText NOTIFY refreshErrorChanged)
    Q_PROPERTY(QString refreshErrorToolTip READ refreshErrorToolTip NOTIFY refreshErrorChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY hiddenChanged)
    Q_PROPERTY(QString hiddenText READ hiddenText NOTIFY hiddenChanged)
    Q_PROPERTY(QString hiddenBreakdown READ hiddenBreakdown NOTIFY hiddenChanged)
    Q_PROPERTY(QString hiddenToolTip READ hiddenToolTip NOTIFY hiddenChanged)
    Q_PROPERTY(int activeLabelCount READ activeLabelCount NOTIFY activeLabelCountChanged)

public:
    // `limits` may be null (no rate limits known: no line).
    explicit HeaderTexts(RateLimits *limits, QObject *parent = nullptr);

    // Takes what the board shows now; says what changed.
    void show(const HeaderFacts &facts);

    [[nodiscard]] QString boardTitle() const { return m_boardTitle; }
    [[nodiscard]] QString homeRepo() const { return m_homeRepo.value_or(QString()); }
    [[nodiscard]] bool hasHomeRepo() const { return m_homeRepo.has_value(); }
    [[nodiscard]] bool showAllRepos() const { return m_showAllRepos; }
    [[nodiscard]] int thisRepoCount() const { return m_thisRepoCount; }
    [[nodiscard]] int allReposCount() const { return m_allReposCount; }
    [[nodiscard]] QString matchCountText() const { return m_matchCountText; }
    [[nodiscard]] bool online() const { return m_online; }
    [[nodiscard]] bool fetching() const { return m_fetching; }
    [[nodiscard]] qint64 itemsUpdatedAt() const { return m_itemsUpdatedAt; }
    [[nodiscard]] QString rateLimitText() const { return m_rateLimitText; }
    [[nodiscard]] QString refreshErrorText() const;
    [[nodiscard]] QString refreshErrorToolTip() const { return m_refreshError; }
    [[nodiscard]] int hiddenCount() const { return m_hiddenCount; }
    [[nodiscard]] QString hiddenText() const;
    [[nodiscard]] QString hiddenBreakdown() const;
    [[nodiscard]] QString hiddenToolTip() const;
    [[nodiscard]] int activeLabelCount() const { return m_activeLabelCount; }

Q_SIGNALS:
    void boardTitleChanged();
    void homeRepoChanged();
    void showAllReposChanged();
    void repoCountsChanged();
    void matchCountTextChanged();
    void onlineChanged();
    void fetchingChanged();
    void itemsUpdatedAtChanged();
    void rateLimitTextChanged();
    void refreshErrorChanged();
    void hiddenChanged();
    void activeLabelCountChanged();

private:
    void readRateLimit();

    RateLimits *m_limits;
    QString m_boardTitle;
    std::optional<QString> m_homeRepo;
    bool m_showAllRepos = false;
    int m_thisRepoCount = 0;
    int m_allReposCount = 0;
    QString m_matchCountText;
    bool m_online = true;
    bool m_fetching = false;
    qint64 m_itemsUpdatedAt = 0;
    QString m_rateLimitText;
    QString m_refreshError;
    int m_hiddenCount = 0;
    QList<RepoCount> m_hidden;
    int m_activeLabelCount = 0;
};

} // namespace quorvel
