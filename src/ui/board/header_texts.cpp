/*
 * Turns the board view's facts into the header's display strings, emitting each change signal only
 * when its stored value actually changed. show() compares every field through assign(). The
 * rate-limit line is refreshed separately, once at construction and again whenever the limits
 * object reports a change in waiting.
 */
#include "ui/board/header_texts.h"

#include "github/rate_limit.h"

#include <QDateTime>

namespace quorvel {

namespace {

QString repoName(const QString &fullName)
{
    // Drops the owner part, so "owner/app" gives "app"; without a slash indexOf returns -1 and the
    // whole name is kept.
    return fullName.mid(fullName.indexOf(QLatin1Char('/')) + 1);
}

// Sets `field` to `value`; true when that changed it.
template <typename T> bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

HeaderTexts::HeaderTexts(RateLimits *limits, QObject *parent) : QObject(parent), m_limits(limits)
{
    if (m_limits)
        connect(m_limits, &RateLimits::waitingChanged, this, &HeaderTexts::readRateLimit);
    // Fills the initial text, so the line is right before any change is reported.
    readRateLimit();
}

void HeaderTexts::readRateLimit()
{
    QString text;
    if (m_limits && m_limits->isWaiting()) {
        // resumeAt is milliseconds since the epoch, shown as local hours and minutes; while not
        // waiting the text stays empty.
        const QTime at = QDateTime::fromMSecsSinceEpoch(m_limits->resumeAt()).time();
        text =
            tr("Waiting for GitHub's rate limit — resumes at %1").arg(at.toString(QStringLiteral("HH:mm")));
    }
    if (assign(m_rateLimitText, text))
        Q_EMIT rateLimitTextChanged();
}

void HeaderTexts::show(const HeaderFacts &facts)
{
    if (assign(m_boardTitle, facts.boardTitle))
        Q_EMIT boardTitleChanged();
    if (assign(m_homeRepo, facts.homeRepo))
        Q_EMIT homeRepoChanged();
    if (assign(m_showAllRepos, facts.showAllRepos))
        Q_EMIT showAllReposChanged();
    // Both counts are stored before either result is tested, because a plain || between the two
    // assign calls would skip the second assignment once the first reported a change. The two
    // counts share one signal.
    const bool countsMoved = assign(m_thisRepoCount, facts.thisRepoCount);
    if (assign(m_allReposCount, facts.allReposCount) || countsMoved)
        Q_EMIT repoCountsChanged();
    QString matches;
    // Outside a search the text is empty; a count of zero still goes through the plural form.
    if (facts.matchCount)
        matches = *facts.matchCount == 1 ? tr("1 match") : tr("%n matches", nullptr, *facts.matchCount);
    if (assign(m_matchCountText, matches))
        Q_EMIT matchCountTextChanged();
    if (assign(m_online, facts.online))
        Q_EMIT onlineChanged();
    if (assign(m_fetching, facts.fetching))
        Q_EMIT fetchingChanged();
    if (assign(m_itemsUpdatedAt, facts.itemsUpdatedAt))
        Q_EMIT itemsUpdatedAtChanged();
    if (assign(m_refreshError, facts.refreshError))
        Q_EMIT refreshErrorChanged();
    const bool hiddenMoved = assign(m_hiddenCount, facts.hiddenCount);
    if (assign(m_hidden, facts.hidden) || hiddenMoved)
        Q_EMIT hiddenChanged();
    if (assign(m_activeLabelCount, facts.activeLabelCount))
        Q_EMIT activeLabelCountChanged();
}

QString HeaderTexts::refreshErrorText() const
{
    if (m_refreshError.isEmpty())
        return {};
    QString message = m_refreshError;
    // Strips one trailing period, so "Bad credentials." reads "Couldn't refresh: Bad credentials."
    // without a doubled stop.
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return tr("Couldn't refresh: %1.").arg(message);
}

QString HeaderTexts::hiddenText() const
{
    // Uses the reported count, not the length of the per-repository list.
    const int n = m_hiddenCount;
    if (n == 0)
        return {};
    return n == 1 ? tr("1 item from other repos hidden") : tr("%n items from other repos hidden", nullptr, n);
}

QString HeaderTexts::hiddenBreakdown() const
{
    QStringList parts;
    // Short repository names with their counts, for example "app 3 · site 1"; the tooltip below
    // keeps full names, one per line.
    for (const RepoCount &entry : m_hidden)
        parts.append(QStringLiteral("%1 %2").arg(repoName(entry.repo)).arg(entry.count));
    return parts.join(QStringLiteral(" · "));
}

QString HeaderTexts::hiddenToolTip() const
{
    QStringList lines;
    for (const RepoCount &entry : m_hidden)
        lines.append(QStringLiteral("%1: %2").arg(entry.repo).arg(entry.count));
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvel
