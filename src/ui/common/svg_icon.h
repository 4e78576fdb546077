#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// One icon of the interface's own set, drawn in a colour. The SVGs stroke with "currentColor",
// which is replaced by `color` before rendering, so one file serves every theme and state.
// Icons are decorative for screen readers unless a screen gives them a name.
// Each picture (icon, colour, size) is drawn from its SVG once and shown as a texture: a board
// shows the same few icons on every card, and a painted item per icon would paint each one again.
class SvgIcon : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(Icon)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY nameChanged)

public:
    explicit SvgIcon(QQuickItem *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] bool valid() const;

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

public:
    // The raw SVG text of an icon, or empty when the set has no such icon.
    [[nodiscard]] static QByteArray iconSource(const QString &name);

Q_SIGNALS:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
    QString m_shownKey; // the picture the node shows
};

} // namespace quorvel
