#pragma once

#include "changes/change.h"
#include "ui/review/change_row.h"
#include "ui/review/review_actions.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace quorvel {

class ChangeQueue;

// The board's strips of what has not reached GitHub: the changes waiting to sync, the ones that
// could not (with the review actions shared with the card panel), the change queue's file, and a
// notice from an edit whose card panel has since closed.
class ReviewStrip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board view")
    Q_PROPERTY(int waitingCount READ waitingCount NOTIFY waitingCountChanged)
    Q_PROPERTY(int problemCount READ problemCount NOTIFY problemsChanged)
    // The Changes of this board that could not sync, with the titles of their cards.
    Q_PROPERTY(quorvel::ChangeRowList *problems READ problems CONSTANT)
    Q_PROPERTY(quorvel::ReviewActions *review READ review CONSTANT)
    // The change queue, for the state of its file.
    Q_PROPERTY(quorvel::ChangeQueue *queue READ queue CONSTANT)
    Q_MOC_INCLUDE("changes/change_queue.h")
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    ReviewStrip(ChangeQueue *queue, ReviewActions *review, QObject *parent = nullptr);

    // The board's Changes now: how many wait, and those that stopped (`busyId` is being acted on).
    void show(int waitingCount, const ChangeList &problems, const std::optional<QString> &busyId);

    [[nodiscard]] int waitingCount() const { return m_waitingCount; }
    [[nodiscard]] int problemCount() const { return m_problems->count(); }
    [[nodiscard]] ChangeRowList *problems() const { return m_problems; }
    [[nodiscard]] ReviewActions *review() const { return m_review; }
    [[nodiscard]] ChangeQueue *queue() const { return m_queue; }
    [[nodiscard]] QString notice() const { return m_notice; }
    // Something to say on the board until dismissed or replaced.
    void showNotice(const QString &text);
    Q_INVOKABLE void dismissNotice();

Q_SIGNALS:
    void waitingCountChanged();
    void problemsChanged();
    void noticeChanged();

private:
    ChangeQueue *m_queue; // the program's, outlives the board
    ReviewActions *m_review;
    int m_waitingCount = 0;
    ChangeRowList *m_problems;
    QString m_notice;
};

} // namespace quorvel
