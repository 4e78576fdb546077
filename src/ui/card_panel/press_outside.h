#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace quorvel {

// Whether a press at `scenePoint` lands on none of `items` (hidden items do not count).
[[nodiscard]] bool pressIsOutside(const QList<QQuickItem *> &items, QPointF scenePoint);

// Tells when a press lands anywhere in the window outside a set of items, before any item sees
// the press: a picker closes at a press on the sidebar just as on the board, whatever takes the
// press there. The press itself goes on to where it landed.
class PressOutside : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // The items a press may land on without counting as outside (the picker and its toggle).
    Q_PROPERTY(QVariantList inside READ inside WRITE setInside NOTIFY insideChanged)
public:
    explicit PressOutside(QObject *parent = nullptr);
    ~PressOutside() override;

    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] QVariantList inside() const { return m_inside; }
    void setInside(const QVariantList &items);

Q_SIGNALS:
    void activeChanged();
    void insideChanged();
    void pressedOutside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] QList<QQuickItem *> items() const;
    void rewatch();

    bool m_active = false;
    QVariantList m_inside;
    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_windowWatch;
};

} // namespace quorvel
