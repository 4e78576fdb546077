#include "ui/board/review_strip.h"

#include "changes/change_queue.h"
#include "changes/change_rules.h"

namespace quorvel {

ReviewStrip::ReviewStrip(ChangeQueue *queue, ReviewActions *review, QObject *parent)
    : QObject(parent), m_queue(queue), m_review(review)
{}

void ReviewStrip::show(int waitingCount, const ChangeList &problems, const std::optional<QString> &busyId)
{
    if (waitingCount != m_waitingCount) {
        m_waitingCount = waitingCount;
        Q_EMIT waitingCountChanged();
    }
    QVariantList rows;
    rows.reserve(problems.size());
    for (const Change &change : problems) {
        const bool busy = busyId && *busyId == change.id;
        rows << QVariantMap{
            {QStringLiteral("id"), change.id},
            {QStringLiteral("kind"), changeKindName(change.kind)},
            {QStringLiteral("text"), describeChange(change)},
            {QStringLiteral("cardTitle"), change.cardTitle},
            {QStringLiteral("state"), changeStateName(change.state)},
            {QStringLiteral("pending"), change.isPending()},
            {QStringLiteral("actions"), busy ? QStringLiteral("busy") : changeStateName(change.state)},
            {QStringLiteral("message"), change.message.value_or(QString())},
            {QStringLiteral("body"), change.body}};
    }
    if (rows != m_problems) {
        m_problems = rows;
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
