#pragma once

#include "ui/board/lane_layout.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The lanes row's own state on touch platforms: the lane the column navigation highlights, the
// lane to return to after a layout change, and the fold layout's lane width. The row reports
// its scrolls and sizes; lane places come in as a list of rectangles (x and width count).
class LaneTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentLane READ currentLane NOTIFY currentLaneChanged)
    Q_PROPERTY(int rememberedLane READ rememberedLane NOTIFY rememberedLaneChanged)
    // Whole pixels, or -1 until the fold layout has measured its row.
    Q_PROPERTY(int foldWidth READ foldWidth NOTIFY foldWidthChanged)
    Q_PROPERTY(bool realigning READ realigning NOTIFY realigningChanged)

public:
    explicit LaneTracker(QObject *parent = nullptr);

    [[nodiscard]] int currentLane() const { return m_current; }
    [[nodiscard]] int rememberedLane() const { return m_remembered; }
    [[nodiscard]] int foldWidth() const { return m_foldWidth.value_or(-1); }
    [[nodiscard]] bool realigning() const { return m_realigning || m_held; }

    Q_INVOKABLE qreal expandedWidth(bool touch, bool singleLane, bool fold, qreal rowWidth, qreal windowWidth,
                                    qreal insetLeft, qreal insetRight, int laneCount, int collapsedCount,
                                    int foldWidth) const;
    Q_INVOKABLE qreal collapsedWidth(bool touch) const { return collapsedLaneWidth(touch); }

    // The row changed size in the fold layout; the width is stored only when it changes.
    Q_INVOKABLE void rowResized(qreal innerWidth, int expandedCount, qreal otherWidth, int childCount);
    // The user scrolled the row.
    Q_INVOKABLE void rowScrolled(const QVariantList &lanes, qreal contentX, qreal viewWidth, bool singleLane);
    // The layout mode changed: scrolls are the layout settling, not the user, until realigned.
    Q_INVOKABLE void holdTracking();
    // Where the row goes after single-lane mode switched (`openCardLane` -1 with no card open).
    // Tracking stays off until `realigned()`.
    Q_INVOKABLE qreal realign(const QVariantList &lanes, int openCardLane, qreal viewWidth, bool singleLane,
                              qreal maxContentX, qreal leftPadding);
    Q_INVOKABLE void realigned();
    // A pill of the column navigation: that lane becomes current; returns where to scroll.
    Q_INVOKABLE qreal showLane(const QVariantList &lanes, int lane, qreal viewWidth, qreal maxContentX);
    // Where the row settles after the user lets go, or undefined to stay.
    Q_INVOKABLE QVariant snapTo(const QVariantList &lanes, bool singleLane, bool fold, qreal contentX,
                                qreal viewWidth, qreal maxContentX, int direction, int startLane) const;
    Q_INVOKABLE int centredLaneAt(const QVariantList &lanes, qreal contentX, qreal viewWidth) const;

Q_SIGNALS:
    void currentLaneChanged();
    void rememberedLaneChanged();
    void foldWidthChanged();
    void realigningChanged();

private:
    void setCurrent(int lane);
    void setRemembered(int lane);

    int m_current = 0;
    int m_remembered = 0;
    std::optional<int> m_foldWidth;
    bool m_held = false;
    bool m_realigning = false;
};

} // namespace quorvel
