/*
 * Watches the window that holds a set of QML items and reports each mouse or touch press landing
 * on none of them, while letting the press go on to its target. setActive and setInside both call
 * rewatch, which reads the items out of the QVariantList, follows each one's windowChanged, and
 * keeps the event filter on that window only while active. eventFilter takes the press point in
 * scene coordinates and hands it to pressIsOutside.
 */
#include "ui/card_panel/press_outside.h"

#include <QEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTouchEvent>

namespace quorvel {

bool pressIsOutside(const QList<QQuickItem *> &items, QPointF scenePoint)
{
    // Null and hidden items are skipped, so a press over a hidden picker counts as outside, and an
    // empty list always gives true.
    for (QQuickItem *item : items) {
        if (item && item->isVisible() && item->contains(item->mapFromScene(scenePoint)))
            return false;
    }
    return true;
}

PressOutside::PressOutside(QObject *parent) : QObject(parent) {}

PressOutside::~PressOutside()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void PressOutside::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    rewatch();
    Q_EMIT activeChanged();
}

void PressOutside::setInside(const QVariantList &items)
{
    m_inside = items;
    rewatch();
    Q_EMIT insideChanged();
}

QList<QQuickItem *> PressOutside::items() const
{
    QList<QQuickItem *> out;
    for (const QVariant &value : m_inside) {
        if (auto *item = qobject_cast<QQuickItem *>(value.value<QObject *>()))
            out.append(item);
    }
    return out;
}

void PressOutside::rewatch()
{
    // Old connections are dropped first so that repeated calls do not pile up windowChanged
    // connections.
    for (const auto &connection : std::as_const(m_windowWatch))
        disconnect(connection);
    m_windowWatch.clear();
    QQuickWindow *window = nullptr;
    for (QQuickItem *item : items()) {
        // An item put into a window later (a panel loaded after the filter) is followed.
        m_windowWatch.append(connect(item, &QQuickItem::windowChanged, this, &PressOutside::rewatch));
        // Only the first item that already has a window chooses it; items in any other window are
        // not filtered.
        if (!window)
            window = item->window();
    }
    if (!m_active)
        window = nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool PressOutside::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_active || watched != m_window)
        return false;
    QPointF point;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        point = static_cast<QMouseEvent *>(event)->position(); // the window's own coordinates: the scene
        break;
    case QEvent::TouchBegin: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        // A touch with no points is let through; otherwise only its first point is tested.
        if (touch->points().isEmpty())
            return false;
        point = touch->points().first().position();
        break;
    }
    default:
        return false;
    }
    if (pressIsOutside(items(), point))
        Q_EMIT pressedOutside();
    // Always false: the filter only watches and never takes the press away from the item under it.
    return false;
}

} // namespace quorvel
