#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// One icon of the interface's own set, drawn in a colour. The SVGs stroke with "currentColor",
// which is replaced by `color` before rendering, so one file serves every theme and state.
// Icons are decorative for screen readers unless a screen gives them a name.
class SvgIcon : public QQuickPaintedItem {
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

    void paint(QPainter *painter) override;

    // The raw SVG text of an icon, or empty when the set has no such icon.
    [[nodiscard]] static QByteArray iconSource(const QString &name);

Q_SIGNALS:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
};

} // namespace quorvel
