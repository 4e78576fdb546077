/*
 * Turns StatsInputs into everything the stats QML view binds to. Inputs arrive through setInputs
 * or the single setters. A change that affects the figures runs recompute, which calls boardStats
 * and rebuilds all six row models. A change of title or loading only emits statsChanged. Scalar
 * outputs are read from the cached m_stats on demand and fall back to zero or empty while it is
 * nullopt. The refresh and scope actions are only re-emitted as signals for the owner to carry
 * out.
 */
#include "stats_view_model.h"

#include <QStringList>

namespace quorvel {
namespace {

// Each row's offset is the sum of the counts before it. Counts 3, 5 and 2 give offsets 0, 3 and 8.
QList<StatsRow> sliceRows(const QList<StatsSlice> &slices)
{
    QList<StatsRow> rows;
    int offset = 0;
    for (const StatsSlice &slice : slices) {
        rows.append({QString(), slice.name, slice.count, slice.color, QString(), 0, offset});
        offset += slice.count;
    }
    return rows;
}

// Bars are scaled to the first label, which is the most used because topLabels sorts by count.
// Counts 8 and 4 give 100 and 50; an empty list skips the loop.
QList<StatsRow> labelRows(const QList<LabelUse> &labels)
{
    QList<StatsRow> rows;
    const int first = labels.isEmpty() ? 0 : labels.first().count;
    for (const LabelUse &label : labels) {
        rows.append(
            {QString(), label.name, label.count, QColor(), label.color, wholePercent(label.count, first), 0});
    }
    return rows;
}

// Each share is of all counted cards, so the three percents need not add up to 100 when other
// types exist or rounding intervenes.
QList<StatsRow> itemTypeRows(const BoardStats &stats)
{
    return {
        {QStringLiteral("issue"), StatsViewModel::tr("Issues"), stats.issues, QColor(), QString(),
         wholePercent(stats.issues, stats.total), 0},
        {QStringLiteral("pull-request"), StatsViewModel::tr("Pull Requests"), stats.pullRequests, QColor(),
         QString(), wholePercent(stats.pullRequests, stats.total), 0},
        {QStringLiteral("draft"), StatsViewModel::tr("Draft Issues"), stats.drafts, QColor(), QString(),
         wholePercent(stats.drafts, stats.total), 0},
    };
}

// Lists at most kHighlightLimit cards, keyed by item id; the rest appear only through moreText.
QList<StatsRow> highlightRows(const CardList &cards)
{
    QList<StatsRow> rows;
    for (qsizetype i = 0; i < cards.size() && i < kHighlightLimit; ++i) {
        rows.append({cards.at(i).itemId, highlightText(cards.at(i)), 0, QColor(), QString(), 0, 0});
    }
    return rows;
}

// "owner/repo" gives "repo"; a name without a slash is returned whole.
QString repoName(const QString &fullName)
{
    const qsizetype slash = fullName.indexOf(QLatin1Char('/'));
    return slash < 0 ? fullName : fullName.mid(slash + 1);
}

} // namespace

QString highlightText(const Card &card)
{
    if (card.issueNumber) {
        return QStringLiteral("#%1 %2").arg(*card.issueNumber).arg(card.title);
    }
    return card.title;
}

QString moreText(qsizetype listed, qsizetype total)
{
    // With 5 listed out of 8, the result is "+3 more"; with 8 listed out of 8, it is empty.
    return total > listed ? StatsViewModel::tr("+%1 more").arg(total - listed) : QString();
}

StatsViewModel::StatsViewModel(QObject *parent)
    : QObject(parent), m_statusSlices(this), m_prioritySlices(this), m_topLabels(this), m_itemTypes(this),
      m_criticalItems(this), m_blockedItems(this)
{}

void StatsViewModel::setInputs(const StatsInputs &inputs)
{
    // A list the cache still shares with us is the same list: its cards cannot have changed.
    const bool sameCards = inputs.cards.has_value() == m_inputs.cards.has_value() &&
                           (!m_inputs.cards || (inputs.cards->constData() == m_inputs.cards->constData() &&
                                                inputs.cards->size() == m_inputs.cards->size()));
    // Cards count as unchanged when both are missing, or when they share the same data pointer and
    // size. Title and loading never trigger recompute.
    const bool figuresChange = !sameCards || inputs.statusField != m_inputs.statusField ||
                               inputs.homeRepo != m_inputs.homeRepo ||
                               inputs.showAllRepos != m_inputs.showAllRepos;
    const bool textChanges = inputs.boardTitle != m_inputs.boardTitle || inputs.loading != m_inputs.loading;
    // Stored before recompute runs, because recompute reads m_inputs.
    m_inputs = inputs;
    if (figuresChange)
        recompute();
    else if (textChanges)
        Q_EMIT statsChanged();
}

// Unlike setInputs, this setter and setStatusField recompute on every call, even when the value is
// unchanged.
void StatsViewModel::setCards(const std::optional<CardList> &cards)
{
    m_inputs.cards = cards;
    recompute();
}

void StatsViewModel::setProjectColumns(const std::optional<ProjectColumns> &columns)
{
    setStatusField(columns ? columns->statusField : std::nullopt);
}

void StatsViewModel::setStatusField(const std::optional<ProjectField> &statusField)
{
    m_inputs.statusField = statusField;
    recompute();
}

void StatsViewModel::setBoardTitle(const QString &title)
{
    if (title == m_inputs.boardTitle) {
        return;
    }
    m_inputs.boardTitle = title;
    Q_EMIT statsChanged();
}

void StatsViewModel::setHomeRepo(const QString &fullName)
{
    if (fullName == m_inputs.homeRepo) {
        return;
    }
    m_inputs.homeRepo = fullName;
    recompute();
}

void StatsViewModel::setShowAllRepos(bool showAll)
{
    if (showAll == m_inputs.showAllRepos) {
        return;
    }
    m_inputs.showAllRepos = showAll;
    recompute();
}

void StatsViewModel::setLoading(bool loading)
{
    if (loading == m_inputs.loading) {
        return;
    }
    m_inputs.loading = loading;
    Q_EMIT statsChanged();
}

QString StatsViewModel::headerText() const
{
    return tr("%1 — Stats").arg(m_inputs.boardTitle);
}

// Loading takes precedence, so old figures are hidden behind the spinner.
StatsViewModel::ViewState StatsViewModel::viewState() const
{
    if (m_inputs.loading)
        return ViewState::Loading;
    return m_stats ? ViewState::Ready : ViewState::Empty;
}

QString StatsViewModel::donePercentAccent() const
{
    const int percent = donePercent();
    // Below 40 percent, or without stats, the figure gets no accent. From 40 to 74 it takes the
    // second colour, and from 75 up the first.
    if (!m_stats || percent < 40) {
        return {};
    }
    return percent >= 75 ? QStringLiteral("#22c55e") : QStringLiteral("#f97316");
}

QString StatsViewModel::criticalMoreText() const
{
    return moreText(m_criticalItems.rows().size(), criticalCount());
}

QString StatsViewModel::blockedMoreText() const
{
    return moreText(m_blockedItems.rows().size(), blockedCount());
}

bool StatsViewModel::repoNoticeVisible() const
{
    // Without a home repository the notice never shows. With one, it shows when showing every repo
    // or when the filter hid any card.
    if (m_inputs.homeRepo.isEmpty() || !m_stats) {
        return false;
    }
    return m_inputs.showAllRepos || m_stats->repoFilter.hiddenCount > 0;
}

QString StatsViewModel::hiddenText() const
{
    const int hidden = m_stats ? m_stats->repoFilter.hiddenCount : 0;
    if (hidden == 0) {
        return {};
    }
    // The count of one has its own string; larger counts go through %n with plural forms.
    return hidden == 1 ? tr("1 item from other repos hidden")
                       : tr("%n items from other repos hidden", nullptr, hidden);
}

QString StatsViewModel::hiddenBreakdown() const
{
    QStringList parts;
    if (m_stats) {
        for (const RepoCount &entry : m_stats->repoFilter.hiddenByRepo) {
            // An entry for "owner/web" with 3 hidden cards becomes "web 3", and entries are joined
            // with " · ".
            parts << QStringLiteral("%1 %2").arg(repoName(entry.repo)).arg(entry.count);
        }
    }
    return parts.join(QStringLiteral(" · "));
}

QString StatsViewModel::hiddenToolTip() const
{
    QStringList lines;
    if (m_stats) {
        for (const RepoCount &entry : m_stats->repoFilter.hiddenByRepo) {
            lines << QStringLiteral("%1: %2").arg(entry.repo).arg(entry.count);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString StatsViewModel::homeRepoName() const
{
    return repoName(m_inputs.homeRepo);
}

void StatsViewModel::refresh()
{
    // No refreshRequested is emitted during loading, so the feeder starts no second fetch.
    if (m_inputs.loading) {
        return; // the first load is already on its way
    }
    Q_EMIT refreshRequested();
}

void StatsViewModel::requestShowAllRepos(bool showAll)
{
    Q_EMIT showAllReposRequested(showAll);
}

void StatsViewModel::recompute()
{
    // An empty home repository is passed as nullopt.
    const std::optional<QString> home =
        m_inputs.homeRepo.isEmpty() ? std::nullopt : std::optional<QString>(m_inputs.homeRepo);
    m_stats = boardStats(m_inputs.cards, m_inputs.statusField, home, m_inputs.showAllRepos);
    if (m_stats) {
        m_statusSlices.setRows(sliceRows(m_stats->statusSlices));
        m_prioritySlices.setRows(sliceRows(m_stats->prioritySlices));
        m_topLabels.setRows(labelRows(m_stats->topLabels));
        m_itemTypes.setRows(itemTypeRows(*m_stats));
        m_criticalItems.setRows(highlightRows(m_stats->criticalCards));
        m_blockedItems.setRows(highlightRows(m_stats->blockedCards));
    } else {
        // With no stats, all six lists are emptied so none keeps the previous figures.
        for (StatsRowsModel *model : {&m_statusSlices, &m_prioritySlices, &m_topLabels, &m_itemTypes,
                                      &m_criticalItems, &m_blockedItems}) {
            model->setRows({});
        }
    }
    // Emitted after every recompute, even when the figures came out the same.
    Q_EMIT statsChanged();
}

} // namespace quorvel
