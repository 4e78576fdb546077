#pragma once

#include "model/board_types.h"
#include "ui/stats/board_stats.h"
#include "ui/stats/stats_rows_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace quorvel {

// All the inputs of the stats view at once, as its owner reads them from the board and the selection.
struct StatsInputs {
    std::optional<CardList> cards;
    std::optional<ProjectField> statusField;
    QString boardTitle;
    QString homeRepo;
    bool showAllRepos = false;
    bool loading = false;
};

// Everything the stats view shows, worked out from the board's cards as GitHub has them (the query
// cache's cards, never the pending changes laid over them), its Status field and the repository scope.
// The owner feeds the inputs; the view only binds to the outputs and reports the user's actions.
class StatsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Inputs.
    Q_PROPERTY(QString boardTitle READ boardTitle WRITE setBoardTitle NOTIFY statsChanged)
    Q_PROPERTY(QString homeRepo READ homeRepo WRITE setHomeRepo NOTIFY statsChanged)
    Q_PROPERTY(bool showAllRepos READ showAllRepos WRITE setShowAllRepos NOTIFY statsChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY statsChanged)

    // Outputs.
    Q_PROPERTY(QString headerText READ headerText NOTIFY statsChanged)
    Q_PROPERTY(quorvel::StatsViewModel::ViewState viewState READ viewState NOTIFY statsChanged)
    Q_PROPERTY(int total READ total NOTIFY statsChanged)
    Q_PROPERTY(int openIssues READ openIssues NOTIFY statsChanged)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY statsChanged)
    Q_PROPERTY(int donePercent READ donePercent NOTIFY statsChanged)
    Q_PROPERTY(QString donePercentAccent READ donePercentAccent NOTIFY statsChanged)
    Q_PROPERTY(quorvel::StatsRowsModel *statusSlices READ statusSlices CONSTANT)
    Q_PROPERTY(quorvel::StatsRowsModel *prioritySlices READ prioritySlices CONSTANT)
    Q_PROPERTY(quorvel::StatsRowsModel *topLabels READ topLabels CONSTANT)
    Q_PROPERTY(quorvel::StatsRowsModel *itemTypes READ itemTypes CONSTANT)
    Q_PROPERTY(quorvel::StatsRowsModel *criticalItems READ criticalItems CONSTANT)
    Q_PROPERTY(quorvel::StatsRowsModel *blockedItems READ blockedItems CONSTANT)
    Q_PROPERTY(int criticalCount READ criticalCount NOTIFY statsChanged)
    Q_PROPERTY(int blockedCount READ blockedCount NOTIFY statsChanged)
    Q_PROPERTY(QString criticalMoreText READ criticalMoreText NOTIFY statsChanged)
    Q_PROPERTY(QString blockedMoreText READ blockedMoreText NOTIFY statsChanged)
    Q_PROPERTY(bool repoNoticeVisible READ repoNoticeVisible NOTIFY statsChanged)
    Q_PROPERTY(QString hiddenText READ hiddenText NOTIFY statsChanged)
    Q_PROPERTY(QString hiddenBreakdown READ hiddenBreakdown NOTIFY statsChanged)
    Q_PROPERTY(QString hiddenToolTip READ hiddenToolTip NOTIFY statsChanged)
    Q_PROPERTY(QString homeRepoName READ homeRepoName NOTIFY statsChanged)

public:
    // What the view shows: a spinner, the empty notice (the cards or the Status field are
    // missing), or the stats.
    enum class ViewState { Loading, Empty, Ready };
    Q_ENUM(ViewState)

    explicit StatsViewModel(QObject *parent = nullptr);

    // Every input in one go: the figures are worked out once, and not at all when the cards (the
    // same shared list), the Status field and the scope are what they were.
    void setInputs(const StatsInputs &inputs);
    // The board's cards; nullopt while they have never loaded.
    void setCards(const std::optional<CardList> &cards);
    // The board's fields; the Status field among them decides the slices and the done option.
    void setProjectColumns(const std::optional<ProjectColumns> &columns);
    void setStatusField(const std::optional<ProjectField> &statusField);

    [[nodiscard]] QString boardTitle() const { return m_inputs.boardTitle; }
    void setBoardTitle(const QString &title);
    // The full name ("owner/repo") of the board's home repository; empty when there is none.
    [[nodiscard]] QString homeRepo() const { return m_inputs.homeRepo; }
    void setHomeRepo(const QString &fullName);
    [[nodiscard]] bool showAllRepos() const { return m_inputs.showAllRepos; }
    void setShowAllRepos(bool showAll);
    // True while the fields or the cards load for the first time.
    [[nodiscard]] bool loading() const { return m_inputs.loading; }
    void setLoading(bool loading);

    [[nodiscard]] const std::optional<BoardStats> &stats() const { return m_stats; }
    [[nodiscard]] QString headerText() const;
    [[nodiscard]] ViewState viewState() const;
    [[nodiscard]] int total() const { return m_stats ? m_stats->total : 0; }
    [[nodiscard]] int openIssues() const { return m_stats ? m_stats->openIssues : 0; }
    [[nodiscard]] int doneCount() const { return m_stats ? m_stats->doneCount : 0; }
    [[nodiscard]] int donePercent() const { return m_stats ? m_stats->donePercent : 0; }
    // The colour the "Done %" figure is drawn in, or empty for the ordinary text colour.
    [[nodiscard]] QString donePercentAccent() const;
    [[nodiscard]] StatsRowsModel *statusSlices() { return &m_statusSlices; }
    [[nodiscard]] StatsRowsModel *prioritySlices() { return &m_prioritySlices; }
    [[nodiscard]] StatsRowsModel *topLabels() { return &m_topLabels; }
    [[nodiscard]] StatsRowsModel *itemTypes() { return &m_itemTypes; }
    [[nodiscard]] StatsRowsModel *criticalItems() { return &m_criticalItems; }
    [[nodiscard]] StatsRowsModel *blockedItems() { return &m_blockedItems; }
    [[nodiscard]] int criticalCount() const { return m_stats ? int(m_stats->criticalCards.size()) : 0; }
    [[nodiscard]] int blockedCount() const { return m_stats ? int(m_stats->blockedCards.size()) : 0; }
    [[nodiscard]] QString criticalMoreText() const;
    [[nodiscard]] QString blockedMoreText() const;
    [[nodiscard]] bool repoNoticeVisible() const;
    [[nodiscard]] QString hiddenText() const;
    [[nodiscard]] QString hiddenBreakdown() const;
    [[nodiscard]] QString hiddenToolTip() const;
    // The home repository's name without its owner, for "Only <name>".
    [[nodiscard]] QString homeRepoName() const;

    // "Refresh stats": the owner refetches the board's cards.
    Q_INVOKABLE void refresh();
    // "Show all" (true) and "Only <repo>" (false): the owner changes the selection's setting.
    Q_INVOKABLE void requestShowAllRepos(bool showAll);

Q_SIGNALS:
    void statsChanged();
    void refreshRequested();
    void showAllReposRequested(bool showAll);

private:
    void recompute();

    StatsInputs m_inputs;
    std::optional<BoardStats> m_stats;
    StatsRowsModel m_statusSlices;
    StatsRowsModel m_prioritySlices;
    StatsRowsModel m_topLabels;
    StatsRowsModel m_itemTypes;
    StatsRowsModel m_criticalItems;
    StatsRowsModel m_blockedItems;
};

// The line a highlighted card is listed with: "#<number> <title>", or the title alone.
[[nodiscard]] QString highlightText(const Card &card);
// "+<n> more" for the cards a highlight group leaves out, or empty.
[[nodiscard]] QString moreText(qsizetype listed, qsizetype total);

inline constexpr int kHighlightLimit = 5;

} // namespace quorvel
