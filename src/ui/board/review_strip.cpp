/*
 * Holds what the board's strips show: the waiting count, rows for the changes that failed to sync,
 * and a notice. show rebuilds the rows on every call but passes them to the list model only when
 * they differ.
 */
#include "ui/board/review_strip.h"

#include "changes/change_queue.h"

namespace quorvel {

ReviewStrip::ReviewStrip(ChangeQueue *queue, ReviewActions *review, QObject *parent)
    : QObject(parent), m_queue(queue), m_review(review), m_problems(new ChangeRowList(this))
{}

void ReviewStrip::show(int waitingCount, const ChangeList &problems, const std::optional<QString> &busyId)
{
    if (waitingCount != m_waitingCount) {
        m_waitingCount = waitingCount;
        Q_EMIT waitingCountChanged();
    }
    QList<ChangeRowData> rows;
    rows.reserve(problems.size());
    for (const Change &change : problems)
        rows << changeRowData(change, busyId);
    // Unchanged rows leave the model alone, so views are not reset by a refresh that brought
    // nothing new.
    if (rows != m_problems->rows()) {
        m_problems->setRows(rows);
        Q_EMIT problemsChanged();
    }
}

void ReviewStrip::showNotice(const QString &text)
{
    if (text == m_notice)
        return;
    m_notice = text;
    Q_EMIT noticeChanged();
}

void ReviewStrip::dismissNotice()
{
    showNotice(QString());
}

} // namespace quorvel
