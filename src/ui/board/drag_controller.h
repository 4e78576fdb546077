#pragma once

#include "model/board_types.h"
#include "ui/board/drop_target.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace quorvel {

class BoardMutations;
class BoardViewModel;
class RefreshGate;

// Dragging a card and putting it down: the preview of the board while a card is dragged (the
// card in the lane and at the place it would land), the drop rules, the drag-over reports
// coalesced to one per frame, and the send of where the card was put (its lane, then its place),
// recorded as one step for undo.
class DragController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board view")
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(QString draggedId READ draggedId NOTIFY draggedIdChanged)
    Q_PROPERTY(QString overLaneId READ overLaneId NOTIFY overLaneIdChanged)
    // True from a drag's start until just after its release, which must not open a card.
    Q_PROPERTY(bool clickGuard READ clickGuard NOTIFY clickGuardChanged)
    // Where a card was put is on its way to GitHub.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool moveFailed READ moveFailed NOTIFY moveFailedChanged)

public:
    struct Deps {
        BoardMutations *mutations = nullptr;
        RefreshGate *gate = nullptr;
        std::function<QString()> token;
        int frameMs = 16;
    };
    DragController(BoardViewModel *board, Deps deps);
    ~DragController() override;

    [[nodiscard]] bool dragging() const { return m_dragging; }
    [[nodiscard]] QString draggedId() const { return m_draggedId; }
    [[nodiscard]] QString overLaneId() const { return m_overLaneId; }
    [[nodiscard]] bool clickGuard() const { return m_clickGuard; }
    [[nodiscard]] bool saving() const { return m_saving > 0; }
    [[nodiscard]] bool moveFailed() const { return m_moveFailed; }

    // The board as the drag shows it; nothing while no preview is shown.
    [[nodiscard]] const std::optional<CardList> &preview() const { return m_preview; }
    [[nodiscard]] bool hasPreview() const { return m_preview.has_value(); }
    // The dragged card as it was when the drag started (it counts for "No status" as it was).
    [[nodiscard]] std::optional<Card> draggedAtStart() const;

    // The board shows new data while no drag runs: GitHub's order and lanes come back.
    void forgetPreview() { m_preview.reset(); }
    // Another board: the preview and the last move's failure belong to the old one.
    void boardChanged();
    // The preview goes and the board is shown as it is.
    void discardPreview();

    // The view reports each pointer move with the targets it can see; the controller picks the
    // target and rearranges the preview.
    Q_INVOKABLE void startDrag(const QString &itemId);
    // `targets`: list of {kind: "lane"|"card", id, x, y, width, height} in one coordinate space.
    Q_INVOKABLE void dragMove(const QVariantList &targets, const QRectF &dragged, qreal pointerX);
    Q_INVOKABLE void drop();
    Q_INVOKABLE void cancelDrag();

    // The pure steps, usable without rectangles.
    void dragOver(std::optional<DropTarget> target);
    // During a drag, puts the dragged card where `targetId` is in the preview, as a drop on that
    // card inside its own lane does (a keyboard move shows the new place at once).
    void reorderPreview(const QString &targetId);
    // Sends where a card was put: its lane (a move when that changes) and, when `afterId` is given,
    // its place in the board's order right after that card (empty: first). A drop ends here, and
    // so does any other way of putting a card somewhere.
    void placeCard(const QString &itemId, const QString &optionId, std::optional<QString> afterId);

Q_SIGNALS:
    void draggingChanged();
    void draggedIdChanged();
    void overLaneIdChanged();
    void clickGuardChanged();
    void savingChanged();
    void moveFailedChanged();
    // The preview changed: the board view shows it.
    void previewChanged();
    // A move settled: sent, queued or failed (tests, screen readers).
    void moveSettled(bool ok);

private:
    void setDragging(bool dragging);
    void setDraggedId(const QString &id);
    void setOverLaneId(const QString &id);
    void setClickGuard(bool guard);
    void setMoveFailed(bool failed);
    void applyDragOver(const DropTarget &target);
    [[nodiscard]] std::optional<QString> targetOption(const DropTarget &target) const;
    void endDrag();
    void releaseClickGuardLater();
    bool placeInPreview(const QString &draggedId, const QString &targetId);
    // The card before `itemId` in its lane of the preview, or empty when it is the first.
    [[nodiscard]] QString previewPredecessor(const QString &itemId, const QString &optionId) const;
    QCoro::Task<> runMove(QString itemId, QString optionId, QString optionName,
                          std::optional<QString> afterId = std::nullopt);

    BoardViewModel *m_board;
    Deps m_deps;
    quint64 m_generation = 0;
    std::optional<CardList> m_preview;
    CardList m_dragStartList;
    QString m_draggedId;
    bool m_dragging = false;
    bool m_clickGuard = false;
    std::optional<DropTarget> m_target;
    QString m_overLaneId;
    std::optional<DropTarget> m_pendingOver;
    QTimer m_frame;
    std::function<void()> m_releaseHold;
    int m_saving = 0;
    bool m_moveFailed = false;
};

} // namespace quorvel
